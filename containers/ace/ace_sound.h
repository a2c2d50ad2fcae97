#pragma once
// The sound modes of the ACE 2.0 method (8-bit, 16-bit and two 32-bit
// layouts): each byte is predicted from the earlier bytes of its channel by
// an adaptive linear predictor, and the prediction error is sent under one
// of three prefix codes per channel (with runs of zero errors).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/ace/ace_bit_reader.h"
#include "containers/ace/ace_huffman.h"
#include "containers/ace/ace_lz77.h"

namespace folivant::ace {

class AceSound {
 public:
  enum class Stop { Reached, ModeSwitch, BadCode, Truncated };

  // Starts the mode (3-6) afresh.
  void Reset(std::uint8_t mode);

  // Appends to `out` until it holds `target` bytes (whole groups of four
  // only) or a mode switch is read into `mode_switch`.
  Stop Decode(AceBitReader& bits, std::vector<std::uint8_t>& out, std::size_t target, AceModeSwitch& mode_switch);

 private:
  struct Channel {
    int predicted_error_counts[2] = {0, 0};
    int last_predicted_error_counts[2] = {0, 0};
    int differences[4] = {0, 0, 0, 0};
    int coefficients[4] = {0, 0, 0, 0};
    unsigned error_sums[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    unsigned byte_count = 0;
    int last_byte = 0;
    int adapt_count = 0;
    int adapt_use = 0;
    int state = 0;   // 0 plain, 1 a value follows a run, 2 inside a run of zeros
    int code = 0;
  };

  int Predicted(const Channel& c) const;
  int Predict(const Channel& c) const;
  void Adjust(Channel& c, int value) const;

  std::uint8_t layout_ = 0;  // mode - 3
  Channel channels_[3];
  std::vector<AceCode> codes_;
  std::uint32_t block_left_ = 0;
};

}  // namespace folivant::ace
