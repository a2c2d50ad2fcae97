#pragma once
// Reversible scrambling of short texts into decimal digits, so that a value
// stored in a settings or list file is not readable at a glance. There is no
// key: this hides, it does not protect.
//
// Every byte of the text (UTF-8, so any text round-trips) becomes exactly
// three digits: (byte + a(i)) x m(i) for the byte at position i, where the
// addend a and multiplier m repeat with short periods. Variants A and B use
// different numbers, and text scrambled by one reads back only with the same.
//
// Reading back fails when the length is not a multiple of three, when a
// triplet is not three digits, when it gives a value outside 0..255, or when
// the bytes read back are not valid UTF-8 (a hand-edited or foreign string;
// the program never scrambles invalid text, and nothing downstream expects
// it). Variant A reports failure as False / "ERROR", variant B as an empty
// result.
#include <optional>
#include <string>
#include <string_view>

namespace folivant {

enum class ScrambleVariant { A, B };

// Byte-level core shared by both variants; the text functions below add the
// UTF-8 rule. `ScrambleBytes` accepts any bytes.
std::string ScrambleBytes(ScrambleVariant variant, std::string_view bytes);

// Reads digits back into bytes. On failure returns false and leaves in
// `bytes` the bytes of the triplets before the failing one.
bool UnscrambleBytes(ScrambleVariant variant, std::string_view digits, std::string& bytes);

std::string ScrambleTextA(std::string_view plain);

// True when the whole text was read back into `plain`. On failure `plain`
// holds the whole characters read before the failing triplet (or before the
// first byte that does not start a valid UTF-8 character).
bool UnscrambleTextA(std::string_view scrambled, std::string& plain);

// The plain text, or "ERROR" when UnscrambleTextA fails.
std::string UnscrambleTextAOrError(std::string_view scrambled);

std::string ScrambleTextB(std::string_view plain);

// The plain text, or empty on any failure (no partial result).
std::string UnscrambleTextB(std::string_view scrambled);

}  // namespace folivant
