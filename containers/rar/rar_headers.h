#pragma once
// Reads the block headers of a RAR archive (the 1.5–4.x layout and the 5.0
// layout) far enough to tell what the archive reader we unpack with does
// not: which file entries are encrypted and whether the headers themselves
// are. Nothing is decrypted or unpacked here; the walk only follows the
// header sizes from the signature at the start of the file to the end
// block, and stops at the first header it cannot trust.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folivant::rar {

enum class RarLayout { kNone, kRar4, kRar5 };

// One file entry, in archive order (service entries such as comments and
// quick-open data are not file entries and are left out).
struct RarFileHeader {
  // The name as the archive reader we unpack with gives it (the entries
  // are found by that name): 5.0 names as stored (UTF-8) up to a zero
  // byte; older names with backslashes turned into "/", the Unicode form of the
  // name (decoded into UTF-8) where the header has one, else the 8-bit
  // name as stored.
  std::string name;
  bool encrypted = false;
  bool folder = false;
  // A plain file the way the archive reader types entries: not a folder,
  // not a link (symbolic or hard link, junction or file copy: the 5.0
  // file-system redirection record, a Unix host's link mode) and not
  // another special file of a Unix host.
  bool plain_file = true;
  std::uint64_t unpacked_size = 0;
  // The CRC-32 of the unpacked content, when the header holds one.
  std::optional<std::uint32_t> crc32;
};

struct RarHeaderScan {
  // Not readable as a file at all.
  bool unreadable = false;
  RarLayout layout = RarLayout::kNone;
  // Every header after the main one is encrypted: nothing can be listed
  // without the password.
  bool headers_encrypted = false;
  // The walk stopped at a header that does not fit the file or whose
  // checksum does not match.
  bool damaged = false;
  // Some entry uses what the archive reader treats in its own way, so its
  // names or entries may differ from this walk's: names it rewrites into
  // a normal form (Unicode normalisation), hosts, volumes or solid old-
  // layout entries it refuses. A listing then asks the reader itself.
  bool reader_may_differ = false;
  // The errno value of a read of the file that failed during the walk (a
  // disk or a share that fails past the file's first bytes), or 0: the
  // walk is then no judge of the format.
  int read_error = 0;
  std::vector<RarFileHeader> files;
};

// Walks the headers of `bytes`, a whole archive or its beginning.
RarHeaderScan ScanRarHeaders(const std::uint8_t* bytes, std::size_t size);

// The same for the file at `path`: only the headers are read, entry data is
// skipped.
RarHeaderScan ScanRarFile(const std::string& path);

}  // namespace folivant::rar
