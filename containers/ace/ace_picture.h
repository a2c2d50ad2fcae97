#pragma once
// The picture mode of the ACE 2.0 method: lines of interleaved colour
// planes, each byte predicted from its neighbours in this and the previous
// line (one of four predictors, chosen per context by their past errors)
// and the error sent as a Golomb-Rice code whose parameter adapts per
// context.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/ace/ace_bit_reader.h"
#include "containers/ace/ace_lz77.h"

namespace folivant::ace {

class AcePicture {
 public:
  enum class Stop { Reached, ModeSwitch, BadCode, Truncated };

  // Starts the mode afresh: reads the line width and plane count. False for
  // values no encoder sends (no planes, an empty or overlong line).
  bool Reset(AceBitReader& bits);

  // Appends whole lines to `out` (the last one cut at `target`) until it
  // holds `target` bytes or a mode switch is read into `mode_switch`.
  Stop Decode(AceBitReader& bits, std::vector<std::uint8_t>& out, std::size_t target, AceModeSwitch& mode_switch);

 private:
  struct Context {
    std::uint32_t used = 0;
    std::uint32_t predictor = 0;
    std::uint64_t average = 4;
    std::uint32_t errors[4] = {0, 0, 0, 0};
  };
  static constexpr int kContexts = 365;

  bool Line(AceBitReader& bits);
  int PredictWith(std::uint32_t predictor) const;
  bool PixelX(AceBitReader& bits, Context& context);

  std::size_t width_ = 0;
  std::size_t planes_ = 0;
  std::vector<std::uint8_t> last_line_;
  std::vector<std::uint8_t> line_;
  std::vector<Context> models_[2];
  int a_ = 0, b_ = 0, c_ = 0, d_ = 0, x_ = 0;
};

}  // namespace folivant::ace
