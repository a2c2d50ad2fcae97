#pragma once
// Whole-entry decoder for Deflate (RFC 1951, ZIP method 8) and Deflate64
// (ZIP method 9). See inflate.cpp for how it is fast.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace folivant::zip {

enum class InflateStatus : std::uint8_t {
  Ok,                      // the final block ended and every bit read was in the input
  StoredLengthMismatch,    // a stored block's LEN was not the complement of NLEN; decoding went on
  Truncated,               // the stream needs more input than there is
  OutputOverflow,          // the stream would produce more bytes than the output holds
  BadBlockType,            // block type 3
  BadCodeLengths,          // a code set is incomplete or over-subscribed, a repeat is misplaced,
                           // or the end-of-block code is missing
  BadSymbol,               // a literal/length code 286 or 287
  BadDistance,             // a distance that reaches before the first output byte
};

// The classic status byte of the decoder: 0 decoded, 254 stored length
// mismatch (decoding went on), 255 decoding stopped.
std::uint8_t InflateStatusByte(InflateStatus status);

// True when the output can be trusted as far as the decoder knows (Ok or
// StoredLengthMismatch); the CRC and size checks still decide.
inline bool InflateSucceeded(InflateStatus status) {
  return status == InflateStatus::Ok || status == InflateStatus::StoredLengthMismatch;
}

struct InflateResult {
  InflateStatus status = InflateStatus::Ok;
  std::size_t produced = 0;  // bytes written to the output
};

// Decodes the stream in `in` into `out`, which holds at most `out_capacity`
// bytes; the output itself is the window, so matches reach back into it.
// Never writes past out + out_capacity and never reads past in + in_size.
InflateResult Inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                      std::size_t out_capacity, bool deflate64);

// The reader's form: `bytes` (the entry's stored bytes) is replaced by the
// decoded bytes, cut to what was produced, when decoding ran to its end
// (Ok or StoredLengthMismatch); on any other status it is left as it was.
InflateStatus InflateData(std::vector<std::uint8_t>& bytes, std::size_t expected_size, bool deflate64);

}  // namespace folivant::zip
