#include "app/text_scrambler.h"
#include "platform/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace folivant {
namespace {

// The per-position numbers of both variants. Texts scrambled with them are
// stored in the configuration file and the password list: these values must
// NEVER change, or every stored value reads back as other text.
//
// Position i (1-based) uses addend kAdd[(i - 1) % size] and multiplier
// kMul[(i - 1) % size]. The periods are coprime within a variant, so the
// pattern repeats only every 15 (A) or 28 (B) bytes.
constexpr std::array<int, 5> kAddA = {37, 4, 71, 19, 58};
constexpr std::array<int, 3> kMulA = {3, 2, 3};
constexpr std::array<int, 7> kAddB = {12, 45, 0, 29, 6, 51, 23};
constexpr std::array<int, 4> kMulB = {2, 3, 1, 2};

template <std::size_t NA, std::size_t NM>
constexpr bool EveryByteFitsThreeDigits(const std::array<int, NA>& add, const std::array<int, NM>& mul) {
  for (int a : add) {
    for (int m : mul) {
      if (a < 0 || m < 1 || (255 + a) * m > 999) return false;
    }
  }
  return true;
}
static_assert(EveryByteFitsThreeDigits(kAddA, kMulA));
static_assert(EveryByteFitsThreeDigits(kAddB, kMulB));

struct PositionNumbers {
  int add;
  int mul;
};

// `index` is 0-based (position i - 1).
PositionNumbers NumbersAt(ScrambleVariant variant, std::size_t index) {
  if (variant == ScrambleVariant::A) return {kAddA[index % kAddA.size()], kMulA[index % kMulA.size()]};
  return {kAddB[index % kAddB.size()], kMulB[index % kMulB.size()]};
}


}  // namespace

std::string ScrambleBytes(ScrambleVariant variant, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const PositionNumbers p = NumbersAt(variant, i);
    const int v = (static_cast<unsigned char>(bytes[i]) + p.add) * p.mul;  // 0..999 by the static_asserts
    out.push_back(static_cast<char>('0' + v / 100));
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
  }
  return out;
}

bool UnscrambleBytes(ScrambleVariant variant, std::string_view digits, std::string& bytes) {
  bytes.clear();
  if (digits.size() % 3 != 0) return false;
  bytes.reserve(digits.size() / 3);
  for (std::size_t k = 0; k < digits.size() / 3; ++k) {
    int t = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const char ch = digits[3 * k + j];
      if (ch < '0' || ch > '9') return false;
      t = t * 10 + (ch - '0');
    }
    const PositionNumbers p = NumbersAt(variant, k);
    // t / m rounded to the nearest whole number, halves to the even one; only
    // a hand-edited triplet is not an exact multiple of m.
    int q = t / p.mul;
    const int twice_rest = 2 * (t % p.mul);
    if (twice_rest > p.mul || (twice_rest == p.mul && q % 2 != 0)) ++q;
    const int c = q - p.add;
    if (c < 0 || c > 255) return false;
    bytes.push_back(static_cast<char>(c));
  }
  return true;
}

namespace {

// Reads back and applies the UTF-8 rule. On failure `plain` keeps the whole
// characters before the failure.
bool UnscrambleText(ScrambleVariant variant, std::string_view scrambled, std::string& plain) {
  const bool read_all = UnscrambleBytes(variant, scrambled, plain);
  const std::size_t valid = platform::ValidUtf8PrefixLength(plain);
  if (valid == plain.size()) return read_all;
  plain.resize(valid);
  return false;
}

}  // namespace

std::string ScrambleTextA(std::string_view plain) { return ScrambleBytes(ScrambleVariant::A, plain); }

bool UnscrambleTextA(std::string_view scrambled, std::string& plain) {
  return UnscrambleText(ScrambleVariant::A, scrambled, plain);
}

std::string UnscrambleTextAOrError(std::string_view scrambled) {
  std::string plain;
  if (!UnscrambleTextA(scrambled, plain)) return "ERROR";
  return plain;
}

std::string ScrambleTextB(std::string_view plain) { return ScrambleBytes(ScrambleVariant::B, plain); }

std::string UnscrambleTextB(std::string_view scrambled) {
  std::string plain;
  if (!UnscrambleText(ScrambleVariant::B, scrambled, plain)) return {};
  return plain;
}

}  // namespace folivant
