#pragma once
// ZipWriter: the program's own writer of ZIP archives, the counterpart of
// CZip (zip_reader.h). It streams one entry after the other into a new
// archive file and writes the central directory when the archive is
// finished, so an archive of any number of pages is never held in memory.
//
// Entries are stored (level 0) or deflated through zlib (levels 1 to 9),
// optionally with the traditional PKWARE encryption, the kind CZip
// decrypts: the 12-byte encryption header is 11 bytes from the system's
// random source followed by the high byte of the entry's CRC-32, so the
// CRC is taken in a first pass over the source before its bytes are
// encrypted. Names are stored as given, with the UTF-8 flag when they hold
// a byte above 127. No folder entries and no extra fields are written.
//
// Limits: at most 65,535 entries, each below 4 GiB, and an archive below
// 4 GiB (no ZIP64 records are written); an entry that would pass them is
// refused and leaves the archive as it was before it.
//
// Every write, flush and the creation consult the file-system fault hook
// (platform/fs_fault.h) under the archive's path; opening and reading a
// source consult it under the source's path.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::zip {

enum class ZipAddResult {
  kAdded,
  // The source could not be opened or read, changed while it was read, or
  // is too large for an entry; the archive is as it was before the call.
  kSourceFailed,
  // The archive could not be written (or would pass its limits); it is no
  // longer usable and must be abandoned.
  kArchiveFailed,
};

class ZipWriter {
 public:
  ZipWriter();
  // An archive neither finished nor abandoned is abandoned.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates the archive file at `path`, which must not exist: it is created
  // new (never through a symbolic link) with the default mode. False when
  // that fails.
  bool Create(const std::string& path);

  // Adds the regular file `source` under `entry_name`. `level` 0 stores it,
  // 1 to 9 deflate it. A non-empty `password_bytes` (the password's bytes
  // as the reader keys them, see password_bytes.h) encrypts it. The entry
  // takes the file's modification time.
  ZipAddResult AddFile(const std::string& source, std::string_view entry_name, std::string_view password_bytes,
                       int level);

  // Adds `content` under `entry_name`, unencrypted, dated `modified`.
  ZipAddResult AddBytes(std::string_view entry_name, std::string_view content, std::time_t modified, int level);

  // Writes what the writer still buffers into the file: every entry added
  // so far is then in it. False when that fails.
  bool WriteOut() { return fd_ >= 0 && Flush(); }

  // Writes the central directory and the end record, flushes the file to
  // the disk and closes it. False when any of that failed; the file is then
  // deleted.
  bool Finish();

  // Closes and deletes the archive file.
  void Abandon();

  std::size_t EntryCount() const { return entries_.size(); }

  // What an entry's bytes are read from (a file or a buffer).
  class Source;

 private:
  struct CentralEntry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  ZipAddResult AddEntry(std::string_view entry_name, Source& source, std::time_t modified,
                        std::string_view password_bytes, int level);
  bool WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  bool Put(const std::uint8_t* data, std::size_t size);
  bool Flush();
  bool PutAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  // Drops everything written from `offset` on (a refused entry).
  bool RollBack(std::uint64_t offset);

  int fd_ = -1;
  std::string path_;
  std::uint64_t offset_ = 0;          // bytes written, including the buffer
  std::uint64_t flushed_offset_ = 0;  // bytes on the file
  std::vector<std::uint8_t> out_;
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> deflated_;
  std::vector<CentralEntry> entries_;
};

// DOS date and time of `t` in local time, as ZIP entries carry them; a
// moment before 1980 or after 2107 gives 1980-01-01 00:00:00.
void DosDateTime(std::time_t t, std::uint16_t& dos_date, std::uint16_t& dos_time);

}  // namespace folivant::zip
