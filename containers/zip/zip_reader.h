#pragma once
// CZip: the program's own reader of ZIP archives. It reads an archive's
// central directory into memory, answers questions about its entries, and
// unpacks one entry at a time into a file, checking its CRC-32 and size
// before anything is written. Methods: stored (0), reduced (2-5), deflated
// (8) and Deflate64 (9), with traditional PKWARE decryption. Archives past
// 4 GiB or 65,535 entries are read through their ZIP64 records.
//
// Nothing in the archive is trusted: counts, offsets and sizes are checked
// against the file, the output of an entry is never allocated beyond what
// its compressed bytes can expand to, and a failed check is a failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace folivant::zip {

class CCRC32;
class CEncrypt;
class EntryNameIndex;

// One central-directory entry, fields as stored (the bits of the format's
// 16- and 32-bit fields, read without sign).
struct ZipEntryRecord {
  std::uint16_t version_made_by = 0;  // the high byte is the host system
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;  // bit 0 encrypted, bit 11 name and comment in UTF-8
  std::uint16_t method = 0;
  std::uint16_t time = 0;  // DOS time of last modification
  std::uint16_t date = 0;  // DOS date of last modification
  std::uint32_t crc32 = 0;
  // The sizes and the offset are 64-bit: where the 32-bit field holds
  // 0xFFFFFFFF, the value comes from the entry's ZIP64 extra field.
  std::uint64_t compressed_size = 0;  // including the 12-byte encryption header
  std::uint64_t uncompressed_size = 0;
  std::uint16_t disk_number_start = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::uint64_t local_header_offset = 0;
  std::string name;       // as text (UTF-8): see DecodeEntryText
  std::string raw_name;   // the stored bytes of the name
  std::string extra_field;  // stored bytes; kept, not used
  std::string comment;    // as text; kept, not used
};

// Result codes of UnPackOneFile.
inline constexpr std::int16_t kZipDone = 0;
inline constexpr std::int16_t kZipNotFound = -1;  // also a bad local header and any failed check
inline constexpr std::int16_t kZipPasswordSuspected = -2;
inline constexpr std::int16_t kZipWriteFailed = -3;  // decoded, but the file could not be written
inline constexpr std::int16_t kZipMethodNotSupported = -10;

// The largest entry UnPackOneFile unpacks, in uncompressed and in
// compressed bytes: an entry is decoded whole in memory, so one that
// declares more is refused from its directory record alone, before
// anything is read or allocated. 1 GiB holds any page the picture decoder
// takes (its largest picture is 1 GiB of pixels).
inline constexpr std::uint64_t kZipEntrySizeLimit = std::uint64_t{1} << 30;

// UnPackOneFile's byte cap when the whole entry is wanted.
inline constexpr std::uint64_t kZipNoByteCap = ~std::uint64_t{0};

class CZip {
 public:
  CZip();
  ~CZip();
  // A reader of its own over the same directory: the entries and their
  // name index are copied, so that another thread can unpack entries of
  // the archive without reading its directory again. The working state of
  // an unpack (checksum table, decryption keys) is not shared: the copy
  // makes its own at its first unpack.
  CZip(const CZip& other);
  CZip& operator=(const CZip&) = delete;

  // Version-made-by of entry 1, or 0 when there are no entries.
  std::int16_t GetFirstFileVersion() const;
  // True when the file starts with "PK" and its directory could be read.
  bool IsZipFile(const std::string& zip_name);
  // Reads the directory of `zip_name`; the result is always false (callers
  // look at FileCount and the loaded state). A directory whose entries
  // overlap in the file (entry_extents.h) is a damaged archive: it is not
  // read. Nor is one whose ZIP64 records do not hold together: a locator
  // pointing outside the file, counts, sizes or offsets that disagree with
  // the end record or the file, an entry whose ZIP64 extra field lacks a
  // value its header defers to it.
  bool Get_Contents(const std::string& zip_name);
  // Unpacks the first entry named exactly `file_to_extract` (case-sensitive)
  // from the archive whose directory was read last (`zip_file` only names
  // it) to dest_folder/dest_file. `password` is the UTF-8 text typed. A
  // local header that is not the entry's (another signature or name) or
  // whose data reaches the next entry counts as not found. An entry beyond
  // kZipEntrySizeLimit is reported as a size error and counts as not found.
  // Of an entry larger than `max_bytes` only its first `max_bytes` bytes
  // are decoded and written, unchecked (its CRC covers the whole); such an
  // entry is limited only by its compressed size.
  std::int16_t UnPackOneFile(const std::string& zip_file, const std::string& file_to_extract,
                             const std::string& dest_folder, const std::string& dest_file,
                             const std::string& password, std::uint64_t max_bytes = kZipNoByteCap);

  bool CanUnpack() const { return true; }
  int FileCount() const { return static_cast<int>(entries_.size()); }
  bool Loaded() const { return loaded_; }
  // Entry accessors take a 1-based index; an index that is not valid gives
  // "", false or 0.
  std::string FileName(int file_num) const;
  bool IsDir(int file_num) const;
  std::string Method(int file_num) const;
  std::uint32_t CRC32(int file_num) const;
  bool Encrypted(int file_num) const;
  // The whole record, or nullptr for an index that is not valid.
  const ZipEntryRecord* Entry(int file_num) const;
  // The 1-based index of the first entry named exactly `name` (as text,
  // case-sensitive), or 0 when there is none.
  int FindEntry(const std::string& name) const;

  const std::string& ArchivePath() const { return path_; }
  const std::string& Comment() const { return comment_; }

  // The method's name ("Deflated", "Reduce Factor 2", "Unknown" ...).
  static std::string MethodName(int method);

 private:
  bool ValidIndex(int file_num) const;

  bool loaded_ = false;
  std::string path_;
  std::string comment_;
  std::vector<ZipEntryRecord> entries_;
  // Per entry, the offset its local record must end by (EntryLimits).
  std::vector<std::uint64_t> entry_limits_;
  // Names to entries, for UnPackOneFile; built from entries_ and cleared
  // with it.
  std::unique_ptr<EntryNameIndex> name_index_;
  std::unique_ptr<CCRC32> crc_;
  std::unique_ptr<CEncrypt> encrypt_;
};

// True when the names of `zip` are stored in the Windows ANSI code page:
// its first entry was made by version 0x0B17 (host 11, NTFS, version 2.3).
// False otherwise and for an empty directory; names are then code page 850.
bool ZipNamesAreAnsi(const CZip& zip);

// The name of entry `file_num` for showing it or making a file name of it:
// the UTF-8 name when the entry's UTF-8 flag is set, the name as read when
// ZipNamesAreAnsi, else its stored bytes read as code page 850
// (Oem850ToAnsi). "" for an index that is not valid.
std::string ZipEntryDisplayName(const CZip& zip, int file_num);

// The text of a stored name or comment: UTF-8 when the entry's UTF-8 flag
// is set and the bytes are valid UTF-8, else the Windows-1252 reading of
// the bytes.
std::string DecodeEntryText(const std::string& raw, bool utf8_flag);

}  // namespace folivant::zip
