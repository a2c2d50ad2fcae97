#include "containers/container_kind.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "containers/known_reads.h"
#include "platform/fs_fault.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"

namespace folivant {
namespace {

using platform::CheckFsFault;
using platform::FsOp;

// A named pipe or a device would block the open or the read: only regular
// files are opened.
int OpenForReading(const std::string& path) {
  if (path.empty() || CheckFsFault(FsOp::Open, path)) return -1;
  return platform::OpenRegularFile(path).release();
}

// Reads up to `n` bytes at `offset`; the count read, or -1 on an error,
// which is noted for whoever watches (read_failure.h).
long ReadAt(int fd, const std::string& path, std::uint8_t* out, std::size_t n, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < n) {
    if (const int fault = platform::CheckFsReadFault(path, offset + got, n - got)) {
      platform::NoteReadFailure(fault);
      return -1;
    }
    const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      platform::NoteReadFailure(errno);
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long>(got);
}

// The first ten bytes of the file (fewer for a shorter file); false when it
// cannot be opened or read.
bool ReadHead(const std::string& path, std::uint8_t (&head)[10], long& count) {
  // Read already by the question the open follows.
  if (const PreRead* known = KnownRead(path)) {
    count = static_cast<long>(std::min<std::size_t>(sizeof head, known->head.size()));
    std::memcpy(head, known->head.data(), static_cast<std::size_t>(count));
    return true;
  }
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  count = ReadAt(fd, path, head, sizeof head, 0);
  ::close(fd);
  return count >= 0;
}

bool BytesAre(const std::uint8_t* head, long count, int offset, char a, char b) {
  return count >= offset + 2 && head[offset] == static_cast<std::uint8_t>(a) &&
         head[offset + 1] == static_cast<std::uint8_t>(b);
}

bool HeadMatches(const std::string& path, int offset, char a, char b) {
  std::uint8_t head[10];
  long count = 0;
  return ReadHead(path, head, count) && BytesAre(head, count, offset, a, b);
}

}  // namespace

bool HasZipSignature(const std::string& path) { return HeadMatches(path, 0, 'P', 'K'); }
bool HasRarSignature(const std::string& path) { return HeadMatches(path, 0, 'R', 'a'); }
bool Has7zSignature(const std::string& path) { return HeadMatches(path, 0, '7', 'z'); }
bool HasAceSignature(const std::string& path) { return HeadMatches(path, 8, '*', 'A'); }

bool HasArchiveSignature(const std::string& path) {
  std::uint8_t head[10];
  long count = 0;
  if (!ReadHead(path, head, count)) return false;
  if (BytesAre(head, count, 0, 'P', 'K') || BytesAre(head, count, 0, 'R', 'a') || BytesAre(head, count, 0, '7', 'z')) {
    return true;
  }
  return BytesAre(head, count, 8, '*', 'A') || BytesAre(head, count, 8, '7', 'z');
}

std::optional<double> GetFileFingerprint(const std::string& path) {
  // Taken already by the question the open follows.
  if (const PreRead* known = KnownRead(path)) return known->fingerprint;
  const int fd = OpenForReading(path);
  if (fd < 0) return std::nullopt;
  const std::optional<double> key = FileFingerprintOf(fd, path);
  ::close(fd);
  return key;
}

std::optional<double> FileFingerprintOf(int fd, const std::string& path) {
  struct stat st;
  const bool stat_ok = ::fstat(fd, &st) == 0;
  const std::uint64_t length = stat_ok ? static_cast<std::uint64_t>(st.st_size) : 0;
  const double base = static_cast<double>(length) * 10000.0;
  // P = round(0.6 L); 0.6 L is a multiple of 0.2, so never a half.
  const std::uint64_t p = (6 * length + 5) / 10;
  std::uint8_t bytes[4] = {0, 0, 0, 0};  // bytes past the end read as zero
  const bool read_ok = stat_ok && p >= 1 && ReadAt(fd, path, bytes, 4, p - 1) >= 0;
  if (!read_ok) return base + 1111;
  const std::int32_t w1 = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  const std::int32_t w2 = static_cast<std::int16_t>(bytes[2] | (bytes[3] << 8));
  const std::int32_t sum = w1 + w2;
  const std::int32_t tail = (sum < 0 ? -sum : sum) % 10000;
  return base + tail;
}

std::string FingerprintText(double key) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", key);
  return text;
}

}  // namespace folivant
