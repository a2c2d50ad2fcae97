/*
 * Shortens names to a byte limit without splitting a UTF-8 character, and keeps shortened names
 * apart by a hash of the full name. FitFileName joins a cut stem, the hash mark and the extension;
 * FittedPartialFileName fits first and then inserts its own marker.
 */
#include "app/file_name_fit.h"

#include <cstdint>

#include "app/value_helpers.h"

namespace folivant {
namespace {

// FNV-1a, 64 bits: cheap, and the same on every run and machine, so the
// viewer and the pre-extraction child agree on a fitted name.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    // Without the cast, bytes above 127 would be sign-extended where char is signed, and the hash
    // would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

constexpr std::size_t kHashDigits = 12;

}  // namespace

std::string FileNameHashMark(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t hash = NameHash(name);
  std::string mark(1 + kHashDigits, '~');
  // Fills from the right with the low 48 bits; index 0 keeps the "~".
  for (std::size_t i = kHashDigits; i > 0; --i) {
    mark[i] = kHex[hash & 15];
    hash >>= 4;
  }
  return mark;
}

// Empty parts, as in "/a//b", have length 0 and pass.
bool EveryPartFits(std::string_view path) {
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end - start > kFileNameMaxBytes) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string_view Utf8Prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = 0;
  // Ends before the text does, since the text is longer than max_bytes.
  for (;;) {
    const std::size_t next = Utf8CharacterEnd(text, end);
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string_view Utf8Suffix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // Character boundaries are only known walking from the start: a byte
  // that continues a character cannot tell where that character began.
  std::size_t start = 0;
  while (text.size() - start > max_bytes) start = Utf8CharacterEnd(text, start);
  return text.substr(start);
}

std::string FitFileName(std::string_view name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return std::string(name);
  std::string_view extension;
  const std::size_t dot = name.rfind('.');
  // The dot counts towards the limit, and a leading dot starts no extension.
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kFittedExtensionMaxBytes) {
    extension = name.substr(dot);
  }
  const std::string mark = FileNameHashMark(name);
  // The 1 leaves room for at least one stem byte.
  if (max_bytes < mark.size() + extension.size() + 1) return std::string(Utf8Prefix(name, max_bytes));
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  // A 300-byte name ending in ".jpg", fitted to 255, keeps at most 255 - 13 - 4 = 238 stem bytes.
  std::string fitted(Utf8Prefix(stem, max_bytes - mark.size() - extension.size()));
  fitted += mark;
  fitted += extension;
  return fitted;
}

std::string FittedPartialFileName(std::string_view name, std::size_t reserve) {
  static constexpr std::string_view kMark = ".fltmp.";
  // The comparison keeps the unsigned subtraction from wrapping when reserve is large. With
  // reserve 0 the room is 255 - 7 = 248.
  const std::size_t room = kFileNameMaxBytes > reserve + kMark.size() ? kFileNameMaxBytes - reserve - kMark.size() : 0;
  const std::string fitted = FitFileName(name, room);
  const std::size_t dot = fitted.rfind('.');
  if (dot == std::string::npos) return fitted + std::string(kMark);
  return fitted.substr(0, dot) + std::string(kMark) + fitted.substr(dot + 1);
}

}  // namespace folivant
