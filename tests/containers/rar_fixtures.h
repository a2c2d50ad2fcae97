#pragma once
// Small RAR archives in the 5.0 layout, built byte by byte for the tests:
// stored (unpacked) entries with any name, links, encryption records and
// damaged checksums, none of which Debian's tools can make. Also the place
// of the real RAR archives kept beside the project.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "containers/zip/crc32.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

struct Rar5Entry {
  Rar5Entry(std::string name_in, std::string content_in, bool encrypted_in = false, std::string link_in = "",
            bool bad_crc_in = false)
      : name(std::move(name_in)),
        content(std::move(content_in)),
        encrypted(encrypted_in),
        link_target(std::move(link_in)),
        bad_crc(bad_crc_in) {}

  std::string name;
  std::string content;
  bool encrypted = false;     // carries an encryption record (content as given)
  std::string link_target;    // non-empty: a Unix symbolic link to it
  bool bad_crc = false;       // the stored data checksum does not match
};

inline void AppendVint(std::string& out, std::uint64_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}

inline void AppendLe32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One block: checksum, size, then `header`, then `data`.
inline std::string Rar5Block(const std::string& header, const std::string& data = "") {
  std::string sized;
  AppendVint(sized, header.size());
  sized += header;
  std::string block;
  AppendLe32(block, zip::Crc32(reinterpret_cast<const std::uint8_t*>(sized.data()), sized.size()));
  return block + sized + data;
}

inline std::string BuildRar5(const std::vector<Rar5Entry>& entries) {
  std::string out("Rar!\x1A\x07\x01\x00", 8);
  std::string main;
  AppendVint(main, 1);  // main header
  AppendVint(main, 0);
  AppendVint(main, 0);  // archive flags
  out += Rar5Block(main);
  for (const Rar5Entry& e : entries) {
    std::string extra;
    if (e.encrypted) {
      std::string record;
      AppendVint(record, 1);  // encryption
      AppendVint(record, 0);  // version
      AppendVint(record, 0);  // flags
      record.push_back(15);   // key derivation count
      record.append(32, '\x5A');  // salt and initial vector
      AppendVint(extra, record.size());
      extra += record;
    }
    if (!e.link_target.empty()) {
      std::string record;
      AppendVint(record, 5);  // redirection
      AppendVint(record, 1);  // Unix symbolic link
      AppendVint(record, 0);
      AppendVint(record, e.link_target.size());
      record += e.link_target;
      AppendVint(extra, record.size());
      extra += record;
    }
    const std::string data = e.link_target.empty() ? e.content : "";
    std::uint32_t crc = zip::Crc32(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (e.bad_crc) crc ^= 1;
    std::string header;
    AppendVint(header, 2);  // file header
    AppendVint(header, 0x02 | (extra.empty() ? 0 : 0x01));
    if (!extra.empty()) AppendVint(header, extra.size());
    AppendVint(header, data.size());
    AppendVint(header, 0x04);  // data checksum present
    AppendVint(header, data.size());
    AppendVint(header, e.link_target.empty() ? 0100644 : 0120777);
    AppendLe32(header, crc);
    AppendVint(header, 0);  // stored, version 0
    AppendVint(header, 1);  // Unix
    AppendVint(header, e.name.size());
    header += e.name;
    header += extra;
    out += Rar5Block(header, data);
  }
  std::string end;
  AppendVint(end, 5);
  AppendVint(end, 0);
  AppendVint(end, 0);
  out += Rar5Block(end);
  return out;
}

// The real RAR archives (1.5–4.x and 5.0 layouts) kept beside the project;
// their MANIFEST.tsv gives each member's size and SHA-256.
inline std::string RealRarFixtures() { return SourceDir() + "/../shared/fixtures/rar"; }

}  // namespace folivant::testing
