// Deflate and Deflate64 decoding of one whole entry in memory.
//
// How it is fast:
// - The whole output buffer is the window, so matches are copied straight
//   from earlier output with no ring buffer and no flushing.
// - Bits come from a 64-bit buffer refilled eight bytes at a time with one
//   unaligned load and no loop ("branchless refill"); after a refill at
//   least 56 bits are ready, enough for a literal/length code with its extra
//   bits and, after one cheap check, a distance code with its extra bits.
// - Each code is decoded with one lookup in a table indexed by the next 11
//   (literal/length) or 8 (distance) bits; longer codes go through one
//   subtable. A table entry holds everything the decoder needs: the symbol
//   kind, the base value, and the bit count to drop, codeword and extra
//   bits together, so the extra bits are taken with one shift and one mask.
// - Up to three literals are decoded per refill, and matches are copied eight bytes
//   at a time when the distance allows it.
//
// Every input check is explicit: code sets must be complete (no free code
// space, no over-subscription), a repeat code cannot come first or run past
// the announced count, the end-of-block code must exist, codes 286 and 287
// and distances before the first output byte are refused, no byte is
// written past the output's end, and a stream that needs bits beyond its
// input is reported as truncated rather than silently padded.
#include "containers/zip/inflate.h"

#include <cstring>

namespace folivant::zip {
namespace {

// Table entry layout (32 bits):
//   bits 0-7   bits to drop: codeword + extra bits (subtable pointer: main-table bits)
//   bits 8-12  codeword length (subtable pointer: subtable bits)
//   bits 13-15 kind
//   bits 16-31 value: literal byte, length or distance base, or subtable start
enum Kind : std::uint32_t { kLiteral = 0, kMatch = 1, kEndOfBlock = 2, kSubtable = 3, kInvalid = 4 };

constexpr std::uint32_t Template(std::uint32_t kind, std::uint32_t extra, std::uint32_t value) {
  return extra | (kind << 13) | (value << 16);
}
inline std::uint32_t KindOf(std::uint32_t e) { return (e >> 13) & 7u; }
inline std::uint32_t DropOf(std::uint32_t e) { return e & 63u; }  // lets the shift use the entry as its count
inline std::uint32_t CodeLenOf(std::uint32_t e) { return (e >> 8) & 31u; }
inline std::uint32_t ValueOf(std::uint32_t e) { return e >> 16; }

constexpr unsigned kLitlenBits = 11;
constexpr unsigned kDistBits = 8;
constexpr unsigned kPrecodeBits = 7;
// Upper bounds of main table plus subtables for complete codes of 288
// symbols (11-bit root) and 32 symbols (8-bit root), with a little slack.
constexpr unsigned kLitlenCapacity = 2400;
constexpr unsigned kDistCapacity = 420;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The Deflate64 distance table, used in both modes: codes 30 and 31 reach
// 65536 bytes back.
constexpr std::uint16_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                         49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                         2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistExtra[32] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7, 7, 8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

struct SymbolTemplates {
  std::uint32_t litlen[288];
  std::uint32_t litlen64[288];
  std::uint32_t dist[32];
  std::uint32_t precode[19];
};

constexpr SymbolTemplates MakeTemplates() {
  SymbolTemplates t{};
  for (std::uint32_t s = 0; s < 256; ++s) t.litlen[s] = t.litlen64[s] = Template(kLiteral, 0, s);
  t.litlen[256] = t.litlen64[256] = Template(kEndOfBlock, 0, 0);
  for (std::uint32_t s = 257; s < 286; ++s) {
    t.litlen[s] = t.litlen64[s] = Template(kMatch, kLengthExtra[s - 257], kLengthBase[s - 257]);
  }
  // Deflate64: code 285 is a length of 3 plus 16 extra bits.
  t.litlen64[285] = Template(kMatch, 16, 3);
  t.litlen[286] = t.litlen[287] = t.litlen64[286] = t.litlen64[287] = Template(kInvalid, 0, 0);
  for (std::uint32_t s = 0; s < 32; ++s) t.dist[s] = Template(kMatch, kDistExtra[s], kDistBase[s]);
  for (std::uint32_t s = 0; s < 19; ++s) t.precode[s] = Template(kLiteral, 0, s);
  return t;
}

constexpr SymbolTemplates kTemplates = MakeTemplates();

inline unsigned ReverseBits(unsigned code, unsigned len) {
  unsigned r = 0;
  for (unsigned i = 0; i < len; ++i) {
    r = (r << 1) | (code & 1u);
    code >>= 1;
  }
  return r;
}

// Builds the decode table of a canonical Huffman code from its code lengths.
// False when the set is over-subscribed or leaves code space free (which
// includes a set of one code and a set of none), or when the table would
// not fit.
bool BuildTable(const std::uint8_t* lens, unsigned n, const std::uint32_t* templates, std::uint32_t* table,
                unsigned main_bits, unsigned capacity) {
  unsigned count[16] = {};
  for (unsigned i = 0; i < n; ++i) ++count[lens[i]];
  count[0] = 0;
  int left = 1;
  for (unsigned len = 1; len <= 15; ++len) {
    left <<= 1;
    left -= static_cast<int>(count[len]);
    if (left < 0) return false;  // over-subscribed
  }
  if (left != 0) return false;  // incomplete

  unsigned offsets[16];
  offsets[1] = 0;
  for (unsigned len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + count[len];
  std::uint16_t sorted[288];
  for (unsigned s = 0; s < n; ++s) {
    if (lens[s] != 0) sorted[offsets[lens[s]]++] = static_cast<std::uint16_t>(s);
  }
  unsigned max_len = 15;
  while (count[max_len] == 0) --max_len;

  unsigned remaining[16];
  std::memcpy(remaining, count, sizeof count);
  const unsigned main_size = 1u << main_bits;
  const unsigned main_mask = main_size - 1;
  unsigned next_free = main_size;
  unsigned current_prefix = ~0u;
  unsigned sub_start = 0;
  unsigned sub_bits = 0;
  unsigned code = 0;
  unsigned index = 0;
  for (unsigned len = 1; len <= max_len; ++len) {
    for (unsigned k = 0; k < count[len]; ++k) {
      const unsigned sym = sorted[index++];
      const unsigned rev = ReverseBits(code, len);
      if (len <= main_bits) {
        const std::uint32_t e = templates[sym] + len * 257u;
        for (unsigned i = rev; i < main_size; i += 1u << len) table[i] = e;
      } else {
        const unsigned prefix = rev & main_mask;
        if (prefix != current_prefix) {
          current_prefix = prefix;
          unsigned cur = len - main_bits;
          int room = 1 << cur;
          while (cur + main_bits < max_len) {
            room -= static_cast<int>(remaining[cur + main_bits]);
            if (room <= 0) break;
            ++cur;
            room <<= 1;
          }
          sub_bits = cur;
          sub_start = next_free;
          next_free += 1u << sub_bits;
          if (next_free > capacity) return false;
          table[prefix] = main_bits | (sub_bits << 8) | (kSubtable << 13) | (sub_start << 16);
        }
        const unsigned sub_len = len - main_bits;
        const std::uint32_t e = templates[sym] + sub_len * 257u;
        for (unsigned i = rev >> main_bits; i < (1u << sub_bits); i += 1u << sub_len) table[sub_start + i] = e;
      }
      --remaining[len];
      ++code;
    }
    code <<= 1;
  }
  return true;
}

struct FixedTables {
  std::uint32_t litlen[kLitlenCapacity];
  std::uint32_t litlen64[kLitlenCapacity];
  std::uint32_t dist[kDistCapacity];
  FixedTables() {
    std::uint8_t lens[288];
    for (int i = 0; i < 144; ++i) lens[i] = 8;
    for (int i = 144; i < 256; ++i) lens[i] = 9;
    for (int i = 256; i < 280; ++i) lens[i] = 7;
    for (int i = 280; i < 288; ++i) lens[i] = 8;
    BuildTable(lens, 288, kTemplates.litlen, litlen, kLitlenBits, kLitlenCapacity);
    BuildTable(lens, 288, kTemplates.litlen64, litlen64, kLitlenBits, kLitlenCapacity);
    std::uint8_t dlens[32];
    for (int i = 0; i < 32; ++i) dlens[i] = 5;
    BuildTable(dlens, 32, kTemplates.dist, dist, kDistBits, kDistCapacity);
  }
};

// Built the first time a fixed block is met, then kept for the process.
const FixedTables& GetFixedTables() {
  static const FixedTables tables;
  return tables;
}

constexpr unsigned kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline std::uint64_t LoadLe64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

}  // namespace

std::uint8_t InflateStatusByte(InflateStatus status) {
  switch (status) {
    case InflateStatus::Ok:
      return 0;
    case InflateStatus::StoredLengthMismatch:
      return 254;
    default:
      return 255;
  }
}

InflateResult Inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out, std::size_t out_capacity,
                      bool deflate64) {
  const std::uint8_t* ip = in;
  const std::uint8_t* const in_end = in + in_size;
  std::uint8_t* op = out;
  std::uint8_t* const out_end = out + out_capacity;
  std::uint64_t bitbuf = 0;
  unsigned bitsleft = 0;
  unsigned overread = 0;  // zero bytes appended past the input's end
  bool stored_mismatch = false;

  std::uint32_t litlen_dynamic[kLitlenCapacity];
  std::uint32_t dist_dynamic[kDistCapacity];
  std::uint32_t precode[1u << kPrecodeBits];

  auto fail = [&](InflateStatus s) { return InflateResult{s, static_cast<std::size_t>(op - out)}; };

  // Bits above `bitsleft` may hold copies of the next input bytes; a later
  // refill ORs the same bytes into the same places, so they do no harm.
#define FOLIVANT_REFILL()                                                              \
  do {                                                                                 \
    if (in_end - ip >= 8) {                                                            \
      bitbuf |= LoadLe64(ip) << bitsleft;                                              \
      ip += (63 - bitsleft) >> 3;                                                      \
      bitsleft |= 56;                                                                  \
    } else {                                                                           \
      while (bitsleft <= 56) {                                                         \
        if (ip < in_end) {                                                             \
          bitbuf |= static_cast<std::uint64_t>(*ip++) << bitsleft;                     \
        } else if (++overread > 8) {                                                   \
          /* More than a refill's worth of padding: padding bits were consumed. */     \
          return fail(InflateStatus::Truncated);                                       \
        }                                                                              \
        bitsleft += 8;                                                                 \
      }                                                                                \
    }                                                                                  \
  } while (0)
#define FOLIVANT_DROP(n)   \
  do {                     \
    bitbuf >>= (n);        \
    bitsleft -= (n);       \
  } while (0)
#define FOLIVANT_BITS(n) static_cast<unsigned>(bitbuf & ((std::uint64_t{1} << (n)) - 1))

  bool final_block = false;
  while (!final_block) {
    FOLIVANT_REFILL();
    final_block = (bitbuf & 1u) != 0;
    const unsigned type = static_cast<unsigned>((bitbuf >> 1) & 3u);
    FOLIVANT_DROP(3);

    if (type == 0) {
      // Stored block: go to a byte boundary and give back the whole bytes
      // still held in the bit buffer.
      FOLIVANT_DROP(bitsleft & 7u);
      const unsigned held = bitsleft >> 3;
      if (held < overread) return fail(InflateStatus::Truncated);
      ip -= held - overread;
      overread = 0;
      bitbuf = 0;
      bitsleft = 0;
      if (in_end - ip < 4) return fail(InflateStatus::Truncated);
      const unsigned len = ip[0] | (ip[1] << 8);
      const unsigned nlen = ip[2] | (ip[3] << 8);
      ip += 4;
      if (len != (~nlen & 0xFFFFu)) stored_mismatch = true;
      if (static_cast<std::size_t>(in_end - ip) < len) return fail(InflateStatus::Truncated);
      if (static_cast<std::size_t>(out_end - op) < len) return fail(InflateStatus::OutputOverflow);
      if (len != 0) std::memcpy(op, ip, len);  // `op` may be null for an empty output
      op += len;
      ip += len;
      continue;
    }
    if (type == 3) return fail(InflateStatus::BadBlockType);

    const std::uint32_t* litlen;
    const std::uint32_t* dist;
    if (type == 1) {
      const FixedTables& fixed = GetFixedTables();
      litlen = deflate64 ? fixed.litlen64 : fixed.litlen;
      dist = fixed.dist;
    } else {
      // Dynamic block: the code lengths, themselves coded with the precode.
      const unsigned hlit = FOLIVANT_BITS(5) + 257;
      const unsigned hdist = ((bitbuf >> 5) & 31u) + 1;
      const unsigned hclen = ((bitbuf >> 10) & 15u) + 4;
      FOLIVANT_DROP(14);
      if (hlit > 286) return fail(InflateStatus::BadCodeLengths);
      std::uint8_t pre_lens[19] = {};
      for (unsigned i = 0; i < hclen; ++i) {
        if (bitsleft < 3) FOLIVANT_REFILL();
        pre_lens[kPrecodeOrder[i]] = static_cast<std::uint8_t>(FOLIVANT_BITS(3));
        FOLIVANT_DROP(3);
      }
      if (!BuildTable(pre_lens, 19, kTemplates.precode, precode, kPrecodeBits, 1u << kPrecodeBits)) {
        return fail(InflateStatus::BadCodeLengths);
      }
      std::uint8_t lens[286 + 32];
      const unsigned total = hlit + hdist;
      unsigned i = 0;
      while (i < total) {
        if (bitsleft < 14) FOLIVANT_REFILL();
        const std::uint32_t e = precode[FOLIVANT_BITS(kPrecodeBits)];
        FOLIVANT_DROP(DropOf(e));
        const unsigned sym = ValueOf(e);
        if (sym < 16) {
          lens[i++] = static_cast<std::uint8_t>(sym);
          continue;
        }
        unsigned repeat;
        std::uint8_t value = 0;
        if (sym == 16) {
          if (i == 0) return fail(InflateStatus::BadCodeLengths);
          value = lens[i - 1];
          repeat = 3 + FOLIVANT_BITS(2);
          FOLIVANT_DROP(2);
        } else if (sym == 17) {
          repeat = 3 + FOLIVANT_BITS(3);
          FOLIVANT_DROP(3);
        } else {
          repeat = 11 + FOLIVANT_BITS(7);
          FOLIVANT_DROP(7);
        }
        if (repeat > total - i) return fail(InflateStatus::BadCodeLengths);
        std::memset(lens + i, value, repeat);
        i += repeat;
      }
      if (lens[256] == 0) return fail(InflateStatus::BadCodeLengths);
      if (!BuildTable(lens, hlit, deflate64 ? kTemplates.litlen64 : kTemplates.litlen, litlen_dynamic,
                      kLitlenBits, kLitlenCapacity) ||
          !BuildTable(lens + hlit, hdist, kTemplates.dist, dist_dynamic, kDistBits, kDistCapacity)) {
        return fail(InflateStatus::BadCodeLengths);
      }
      litlen = litlen_dynamic;
      dist = dist_dynamic;
    }

    // Huffman-coded data of the block.
    constexpr std::uint64_t kLitlenMask = (1u << kLitlenBits) - 1;
    constexpr std::uint64_t kDistMask = (1u << kDistBits) - 1;
    for (;;) {
      FOLIVANT_REFILL();
      std::uint32_t e = litlen[bitbuf & kLitlenMask];
      if (KindOf(e) == kSubtable) {
        FOLIVANT_DROP(DropOf(e));
        e = litlen[ValueOf(e) + FOLIVANT_BITS(CodeLenOf(e))];
      }
      std::uint64_t saved = bitbuf;
      FOLIVANT_DROP(DropOf(e));
      if (KindOf(e) == kLiteral) {
        if (op == out_end) return fail(InflateStatus::OutputOverflow);
        *op++ = static_cast<std::uint8_t>(ValueOf(e));
        // At least 41 bits remain: enough for two more literals of up to
        // 15 bits each before the next refill.
        e = litlen[bitbuf & kLitlenMask];
        if (KindOf(e) == kLiteral) {
          FOLIVANT_DROP(DropOf(e));
          if (op == out_end) return fail(InflateStatus::OutputOverflow);
          *op++ = static_cast<std::uint8_t>(ValueOf(e));
          e = litlen[bitbuf & kLitlenMask];
          if (KindOf(e) == kLiteral) {
            FOLIVANT_DROP(DropOf(e));
            if (op == out_end) return fail(InflateStatus::OutputOverflow);
            *op++ = static_cast<std::uint8_t>(ValueOf(e));
          }
        }
        continue;
      }
      if (KindOf(e) == kEndOfBlock) break;
      if (KindOf(e) != kMatch) return fail(InflateStatus::BadSymbol);
      const std::size_t length = ValueOf(e) + ((saved & ((std::uint64_t{1} << DropOf(e)) - 1)) >> CodeLenOf(e));

      if (bitsleft < 32) FOLIVANT_REFILL();
      e = dist[bitbuf & kDistMask];
      if (KindOf(e) == kSubtable) {
        FOLIVANT_DROP(DropOf(e));
        e = dist[ValueOf(e) + FOLIVANT_BITS(CodeLenOf(e))];
      }
      saved = bitbuf;
      FOLIVANT_DROP(DropOf(e));
      const std::size_t distance = ValueOf(e) + ((saved & ((std::uint64_t{1} << DropOf(e)) - 1)) >> CodeLenOf(e));

      if (distance > static_cast<std::size_t>(op - out)) return fail(InflateStatus::BadDistance);
      if (length > static_cast<std::size_t>(out_end - op)) return fail(InflateStatus::OutputOverflow);
      const std::uint8_t* src = op - distance;
      std::uint8_t* const dst_end = op + length;
      if (distance >= 8 && out_end - dst_end >= 8) {
        do {
          std::memcpy(op, src, 8);
          op += 8;
          src += 8;
        } while (op < dst_end);
        op = dst_end;
      } else if (distance == 1) {
        std::memset(op, *src, length);
        op = dst_end;
      } else {
        while (op < dst_end) *op++ = *src++;
      }
    }
  }
#undef FOLIVANT_REFILL
#undef FOLIVANT_DROP
#undef FOLIVANT_BITS

  // The padding appended past the input's end must not have been used.
  if (overread * 8 > bitsleft) return fail(InflateStatus::Truncated);
  return InflateResult{stored_mismatch ? InflateStatus::StoredLengthMismatch : InflateStatus::Ok,
                       static_cast<std::size_t>(op - out)};
}

InflateStatus InflateData(std::vector<std::uint8_t>& bytes, std::size_t expected_size, bool deflate64) {
  std::vector<std::uint8_t> output(expected_size);
  const InflateResult r = Inflate(bytes.data(), bytes.size(), output.data(), output.size(), deflate64);
  if (InflateSucceeded(r.status)) {
    output.resize(r.produced);
    bytes = std::move(output);
  }
  return r.status;
}

}  // namespace folivant::zip
