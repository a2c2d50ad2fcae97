#pragma once
// Reads the variable-length numbers of a RAR 5.0 header: seven bits a
// byte, low bits first, a set top bit meaning another byte follows. Every
// read is checked against the header's end; a number that does not end
// within it (or within ten bytes) fails and leaves the cursor at the end,
// so whatever is read after it fails too.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace folivant::rar {

class Rar5Cursor {
 public:
  Rar5Cursor(const std::uint8_t* p, std::size_t size) : p_(p), size_(size) {}

  std::optional<std::uint64_t> Number() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && at_ < size_; shift += 7) {
      const std::uint8_t byte = p_[at_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    at_ = size_;
    return std::nullopt;
  }
  // False, and nothing skipped, when fewer than `n` bytes are left.
  bool Skip(std::uint64_t n) {
    if (n > size_ - at_) return false;
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  const std::uint8_t* here() const { return p_ + at_; }
  std::size_t at() const { return at_; }
  std::size_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// True when the extra area of a 5.0 file header holds a record of `type`.
inline bool HasRar5ExtraRecord(const std::uint8_t* extra, std::size_t size, std::uint64_t type) {
  Rar5Cursor cursor(extra, size);
  while (cursor.left() > 0) {
    const std::optional<std::uint64_t> record_size = cursor.Number();
    if (!record_size || *record_size == 0 || *record_size > cursor.left()) return false;
    Rar5Cursor record(cursor.here(), static_cast<std::size_t>(*record_size));
    const std::optional<std::uint64_t> record_type = record.Number();
    if (record_type && *record_type == type) return true;
    cursor.Skip(*record_size);
  }
  return false;
}

}  // namespace folivant::rar
