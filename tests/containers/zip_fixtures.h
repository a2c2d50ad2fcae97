#pragma once
// Fixture makers for the ZIP reader's tests: running Debian's archivers,
// writing small archives byte by byte, and crafting Deflate and Reduce
// streams bit by bit.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "containers/zip/crc32.h"
#include "containers/zip/traditional_encryption.h"

namespace folivant::testing {

// Debian's own Python (its zipfile and zlib modules make fixtures).
inline const char* const kPython = "/usr/bin/python3";

// Runs a program with its arguments (no shell) in `cwd`; its exit code, or
// -1 when it could not be started. Output goes to /dev/null.
inline int RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "") {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    null = std::freopen("/dev/null", "w", stderr);
    (void)null;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveProgram(const std::string& name) {
  return RunProgram({"sh", "-c", "command -v " + name}) == 0;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
inline std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// Deterministic test content: text-like, with repeats at many distances.
inline std::string SampleText(std::size_t size, std::uint32_t seed = 1) {
  static const char* const kWords[] = {"page ", "comic ", "panel ", "the ", "reader ", "zoom ", "\n", "issue 12 ",
                                       "folio ", "ink ",  "colour ", "a ",   "spread ", ", ",   "lettering "};
  std::string s;
  std::uint32_t x = seed;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += kWords[(x >> 16) % 15];
  }
  s.resize(size);
  return s;
}

inline std::string RandomBytes(std::size_t size, std::uint32_t seed = 7) {
  std::string s(size, '\0');
  std::uint32_t x = seed;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Writes bits least significant first, and Huffman codes most significant
// bit first, as Deflate and Reduce store them.
class BitWriter {
 public:
  void Put(std::uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) PutBit((value >> i) & 1u);
  }
  void PutCode(std::uint32_t code, unsigned len) {
    for (unsigned i = len; i-- > 0;) PutBit((code >> i) & 1u);
  }
  void AlignToByte() {
    while (bits_ != 0) PutBit(0);
  }
  void PutByte(std::uint8_t b) { bytes_.push_back(b); }
  std::string Finish() {
    AlignToByte();
    return {bytes_.begin(), bytes_.end()};
  }

 private:
  void PutBit(unsigned b) {
    if (bits_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(b << bits_);
    bits_ = (bits_ + 1) & 7;
  }
  std::vector<std::uint8_t> bytes_;
  unsigned bits_ = 0;
};

// Canonical Huffman codes for a set of code lengths (0 = unused).
inline std::vector<std::uint32_t> CanonicalCodes(const std::vector<unsigned>& lens) {
  unsigned count[16] = {};
  for (unsigned l : lens) ++count[l];
  count[0] = 0;
  std::uint32_t next[16] = {};
  std::uint32_t code = 0;
  for (unsigned len = 1; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<std::uint32_t> codes(lens.size());
  for (std::size_t s = 0; s < lens.size(); ++s) {
    if (lens[s]) codes[s] = next[lens[s]]++;
  }
  return codes;
}

// A Huffman block writer: literal/length and distance code lengths given by
// the test; it writes the block header (fixed, or dynamic with a precode of
// its own), then symbols.
class DeflateBlockWriter {
 public:
  explicit DeflateBlockWriter(BitWriter& w) : w_(w) {}

  void BeginFixed(bool final_block) {
    w_.Put(final_block ? 1 : 0, 1);
    w_.Put(1, 2);
    lit_lens_.assign(288, 8);
    for (int i = 144; i < 256; ++i) lit_lens_[i] = 9;
    for (int i = 256; i < 280; ++i) lit_lens_[i] = 7;
    dist_lens_.assign(32, 5);
    Prepare();
  }

  // Writes a dynamic header listing every length literally (precode: 0..14
  // get 4 bits, 15 and 16 get 5 bits). `raw_lengths`, when given, replaces
  // the list of precode symbols written (for malformed headers).
  void BeginDynamic(bool final_block, std::vector<unsigned> lit_lens, std::vector<unsigned> dist_lens,
                    const std::vector<std::pair<unsigned, std::pair<unsigned, unsigned>>>* raw_symbols = nullptr) {
    lit_lens_ = std::move(lit_lens);
    dist_lens_ = std::move(dist_lens);
    w_.Put(final_block ? 1 : 0, 1);
    w_.Put(2, 2);
    w_.Put(static_cast<std::uint32_t>(lit_lens_.size() - 257), 5);
    w_.Put(static_cast<std::uint32_t>(dist_lens_.size() - 1), 5);
    static const unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<unsigned> pre(19, 0);
    for (int i = 0; i <= 14; ++i) pre[i] = 4;
    pre[15] = 5;
    pre[16] = 5;
    w_.Put(19 - 4, 4);
    for (unsigned i = 0; i < 19; ++i) w_.Put(pre[kOrder[i]], 3);
    const std::vector<std::uint32_t> pre_codes = CanonicalCodes(pre);
    if (raw_symbols) {
      // (symbol, (extra value, extra bits))
      for (const auto& [sym, extra] : *raw_symbols) {
        w_.PutCode(pre_codes[sym], pre[sym]);
        w_.Put(extra.first, extra.second);
      }
    } else {
      for (unsigned l : lit_lens_) w_.PutCode(pre_codes[l], pre[l]);
      for (unsigned l : dist_lens_) w_.PutCode(pre_codes[l], pre[l]);
    }
    Prepare();
  }

  void Literal(unsigned sym) { w_.PutCode(lit_codes_[sym], lit_lens_[sym]); }
  void EndOfBlock() { Literal(256); }
  // A length symbol with its extra bits, then a distance symbol with its.
  void Match(unsigned len_sym, std::uint32_t len_extra, unsigned len_extra_bits, unsigned dist_sym,
             std::uint32_t dist_extra, unsigned dist_extra_bits) {
    Literal(len_sym);
    w_.Put(len_extra, len_extra_bits);
    w_.PutCode(dist_codes_[dist_sym], dist_lens_[dist_sym]);
    w_.Put(dist_extra, dist_extra_bits);
  }

 private:
  void Prepare() {
    lit_codes_ = CanonicalCodes(lit_lens_);
    dist_codes_ = CanonicalCodes(dist_lens_);
  }
  BitWriter& w_;
  std::vector<unsigned> lit_lens_, dist_lens_;
  std::vector<std::uint32_t> lit_codes_, dist_codes_;
};

// A small Reduce encoder (methods 2 to 5): follower sets from the data's
// most frequent successors, greedy matches within the factor's reach.
inline std::string ReduceEncode(const std::string& data, int method, bool use_followers = true,
                                bool use_matches = true) {
  const unsigned factor = static_cast<unsigned>(method - 1);
  const unsigned length_mask = 0xFFu >> factor;
  const std::size_t max_distance = static_cast<std::size_t>(1u << factor) * 256;
  const std::size_t max_length = length_mask + 255 + 3;
  const unsigned char kDle = 144;

  // The symbols of the match layer.
  std::vector<std::uint8_t> symbols;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t best_len = 0, best_dist = 0;
    if (use_matches) {
      const std::size_t lo = i > max_distance ? i - max_distance : 0;
      for (std::size_t j = lo; j < i; ++j) {
        std::size_t l = 0;
        while (i + l < data.size() && l < max_length && data[j + l] == data[i + l]) ++l;
        const std::size_t d = i - j;
        // V would be 0 for length 3 at distances up to 256: not encodable.
        if (l == 3 && d <= 256) continue;
        if (l >= 3 && l >= best_len) {
          best_len = l;
          best_dist = d;
        }
      }
    }
    if (best_len >= 3) {
      const std::size_t l3 = best_len - 3;
      const unsigned low = static_cast<unsigned>(std::min<std::size_t>(l3, length_mask));
      const unsigned v = static_cast<unsigned>(((best_dist - 1) >> 8) << (8 - factor)) | low;
      symbols.push_back(kDle);
      symbols.push_back(static_cast<std::uint8_t>(v));
      if (low == length_mask) symbols.push_back(static_cast<std::uint8_t>(l3 - length_mask));
      symbols.push_back(static_cast<std::uint8_t>((best_dist - 1) & 0xFF));
      i += best_len;
    } else {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      symbols.push_back(c);
      if (c == kDle) symbols.push_back(0);
      ++i;
    }
  }

  // Follower sets: up to 32 most frequent successors of each byte.
  std::vector<std::vector<std::uint8_t>> followers(256);
  if (use_followers) {
    std::map<std::pair<int, int>, int> freq;
    int last = 0;
    for (std::uint8_t s : symbols) {
      ++freq[{last, s}];
      last = s;
    }
    std::vector<std::vector<std::pair<int, int>>> by(256);
    for (const auto& [k, n] : freq) by[k.first].push_back({-n, k.second});
    for (int c = 0; c < 256; ++c) {
      std::sort(by[c].begin(), by[c].end());
      for (std::size_t k = 0; k < by[c].size() && k < 32; ++k) followers[c].push_back(static_cast<std::uint8_t>(by[c][k].second));
    }
  }

  BitWriter w;
  for (int c = 255; c >= 0; --c) {
    w.Put(static_cast<std::uint32_t>(followers[c].size()), 6);
    for (std::uint8_t f : followers[c]) w.Put(f, 8);
  }
  int last = 0;
  for (std::uint8_t s : symbols) {
    const auto& set = followers[last];
    if (set.empty()) {
      w.Put(s, 8);
    } else {
      const auto it = std::find(set.begin(), set.end(), s);
      if (it == set.end()) {
        w.Put(1, 1);
        w.Put(s, 8);
      } else {
        unsigned bits = 1;
        while ((1u << bits) < set.size()) ++bits;
        w.Put(0, 1);
        w.Put(static_cast<std::uint32_t>(it - set.begin()), bits);
      }
    }
    last = s;
  }
  return w.Finish();
}

// Writes small ZIP archives entry by entry, with every field under the
// test's control.
struct RawZipEntry {
  std::string name;            // stored bytes
  std::string stored;          // the entry's data as stored (compressed, not yet encrypted)
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;      // uncompressed size
  std::uint16_t dos_time = 0x6000;  // 12:00:00
  std::uint16_t dos_date = 0x5A21;  // 2025-01-01
  std::uint16_t version_made_by = 20;
  std::string password;        // encrypt with the traditional method when not empty
  bool time_check_byte = false;  // the header's check byte is the time's high byte (data-descriptor style)
};

inline RawZipEntry StoredEntry(const std::string& name, const std::string& content) {
  RawZipEntry e;
  e.name = name;
  e.stored = content;
  e.crc = zip::Crc32(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  e.size = static_cast<std::uint32_t>(content.size());
  return e;
}

inline void PutLe16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& s, std::uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}

// The entry's data as written: its stored bytes behind a 12-byte encryption
// header, encrypted, when it has a password.
inline std::string EntryData(const RawZipEntry& e) {
  if (e.password.empty()) return e.stored;
  std::string header = RandomBytes(11, e.crc ^ 0x5A5A);
  header += static_cast<char>(e.time_check_byte ? e.dos_time >> 8 : e.crc >> 24);
  std::string plain = header + e.stored;
  zip::CEncrypt enc;
  enc.InitKeys(e.password);
  enc.ZipEncryptArray(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
  return plain;
}

inline std::uint16_t EntryFlags(const RawZipEntry& e) {
  return static_cast<std::uint16_t>(e.flags | (e.password.empty() ? 0 : 1));
}

// A local header for `e` with `data_size` bytes of data; `name` replaces the
// entry's name and `extra` is the extra field.
inline std::string LocalHeader(const RawZipEntry& e, std::size_t data_size, const std::string& name,
                               const std::string& extra = "") {
  std::string out;
  PutLe32(out, 0x04034B50);
  PutLe16(out, 20);
  PutLe16(out, EntryFlags(e));
  PutLe16(out, e.method);
  PutLe16(out, e.dos_time);
  PutLe16(out, e.dos_date);
  PutLe32(out, e.crc);
  PutLe32(out, static_cast<std::uint32_t>(data_size));
  PutLe32(out, e.size);
  PutLe16(out, static_cast<std::uint32_t>(name.size()));
  PutLe16(out, static_cast<std::uint32_t>(extra.size()));
  return out + name + extra;
}

inline void PutLe64(std::string& s, std::uint64_t v) {
  PutLe32(s, static_cast<std::uint32_t>(v));
  PutLe32(s, static_cast<std::uint32_t>(v >> 32));
}

// A central header for `e` with `data_size` bytes of data whose local header
// is at `offset`, and `extra` as its extra field.
inline std::string CentralHeader(const RawZipEntry& e, std::size_t data_size, std::uint32_t offset,
                                 const std::string& extra = "") {
  std::string out;
  PutLe32(out, 0x02014B50);
  PutLe16(out, e.version_made_by);
  PutLe16(out, 20);
  PutLe16(out, EntryFlags(e));
  PutLe16(out, e.method);
  PutLe16(out, e.dos_time);
  PutLe16(out, e.dos_date);
  PutLe32(out, e.crc);
  PutLe32(out, static_cast<std::uint32_t>(data_size));
  PutLe32(out, e.size);
  PutLe16(out, static_cast<std::uint32_t>(e.name.size()));
  PutLe16(out, static_cast<std::uint32_t>(extra.size()));
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe32(out, 0);
  PutLe32(out, offset);
  return out + e.name + extra;
}

// A ZIP64 extra block (id 1) holding `values`, 8 bytes each.
inline std::string Zip64Extra(const std::vector<std::uint64_t>& values) {
  std::string out;
  PutLe16(out, 1);
  PutLe16(out, static_cast<std::uint32_t>(8 * values.size()));
  for (std::uint64_t v : values) PutLe64(out, v);
  return out;
}

// The ZIP64 end record, written at `record_offset`, of a directory of
// `count` entries, `central_size` bytes long, starting at
// `directory_offset`; then its locator.
inline std::string Zip64EndRecords(std::uint64_t count, std::uint64_t central_size, std::uint64_t directory_offset,
                                   std::uint64_t record_offset) {
  std::string out;
  PutLe32(out, 0x06064B50);
  PutLe64(out, 44);  // the rest of the record
  PutLe16(out, 45);
  PutLe16(out, 45);
  PutLe32(out, 0);  // this disk
  PutLe32(out, 0);  // the directory's disk
  PutLe64(out, count);
  PutLe64(out, count);
  PutLe64(out, central_size);
  PutLe64(out, directory_offset);
  PutLe32(out, 0x07064B50);
  PutLe32(out, 0);  // the record's disk
  PutLe64(out, record_offset);
  PutLe32(out, 1);  // disks in all
  return out;
}

// The end record of a directory of `count` entries, `central_size` bytes
// long, starting at `directory_offset`.
inline std::string EndRecord(std::size_t count, std::size_t central_size, std::size_t directory_offset,
                             const std::string& comment = "") {
  std::string out;
  PutLe32(out, 0x06054B50);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<std::uint32_t>(count));
  PutLe16(out, static_cast<std::uint32_t>(count));
  PutLe32(out, static_cast<std::uint32_t>(central_size));
  PutLe32(out, static_cast<std::uint32_t>(directory_offset));
  PutLe16(out, static_cast<std::uint32_t>(comment.size()));
  return out + comment;
}

// The data descriptor that follows the data of an entry with flag bit 3,
// with its signature.
inline std::string DataDescriptor(const RawZipEntry& e, std::size_t data_size) {
  std::string out;
  PutLe32(out, 0x08074B50);
  PutLe32(out, e.crc);
  PutLe32(out, static_cast<std::uint32_t>(data_size));
  PutLe32(out, e.size);
  return out;
}

inline std::string BuildZip(const std::vector<RawZipEntry>& entries, const std::string& comment = "") {
  std::string out, central;
  for (const RawZipEntry& e : entries) {
    const std::string data = EntryData(e);
    central += CentralHeader(e, data.size(), static_cast<std::uint32_t>(out.size()));
    out += LocalHeader(e, data.size(), e.name) + data;
    if (e.flags & 0x0008) out += DataDescriptor(e, data.size());
  }
  return out + central + EndRecord(entries.size(), central.size(), out.size(), comment);
}

}  // namespace folivant::testing
