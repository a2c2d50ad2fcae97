#pragma once
// Names the program makes for files of its own (work copies, temporaries,
// saved pages, new containers) are often a reader's name with something
// added. A reader's name may already be as long as a file name can be (255
// bytes on Linux's file systems: download tools cut names there, and 85 CJK
// characters take 255 bytes in UTF-8), so every such name goes through
// FitFileName before it is used.
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace folivant {

// The most bytes one file name may have.
inline constexpr std::size_t kFileNameMaxBytes = NAME_MAX;

// True when every part of `path` between "/" has at most
// kFileNameMaxBytes bytes: a name the file system can hold, as far as
// length goes.
bool EveryPartFits(std::string_view path);

// The longest start of `text` of at most `max_bytes` bytes that ends between
// two UTF-8 characters (a byte that starts no valid character counts as a
// character of its own).
std::string_view Utf8Prefix(std::string_view text, std::size_t max_bytes);

// The longest end of `text` of at most `max_bytes` bytes that starts
// between two UTF-8 characters, as Utf8Prefix counts them.
std::string_view Utf8Suffix(std::string_view text, std::size_t max_bytes);

// "~" and the twelve hexadecimal digits of the hash FitFileName adds for
// `name`: the same for the same bytes on every run and machine.
std::string FileNameHashMark(std::string_view name);

// `name` (one file name, no "/") itself when it has at most `max_bytes`
// bytes. A longer one keeps its extension (the last "." and what follows,
// when that is at most kFittedExtensionMaxBytes bytes and not the whole
// name) and has the rest cut at a character boundary, followed by "~" and
// twelve hexadecimal digits of a hash of the whole name, so that two long
// names that differ anywhere stay apart, and the same name always gives the
// same result. With less room than the hash needs, the result is the
// name's start cut to fit.
std::string FitFileName(std::string_view name, std::size_t max_bytes = kFileNameMaxBytes);

// The longest extension FitFileName keeps whole, its dot included.
inline constexpr std::size_t kFittedExtensionMaxBytes = 16;

// The name a file carries while it is being written: `name` (one file name)
// without its extension, ".fltmp.", the extension ("p 01.jpg" gives
// "p 01.fltmp.jpg", "cover" gives "cover.fltmp."). `name` is fitted first,
// so that the result with `reserve` more bytes (a prefix someone adds
// later) still fits in a file name.
std::string FittedPartialFileName(std::string_view name, std::size_t reserve = 0);

}  // namespace folivant
