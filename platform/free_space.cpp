/*
 * Answers how many bytes are free for a path and whether a planned write fits. FreeBytes chooses
 * the source, the installed query or statvfs, and the other two checks build on it, taking an
 * unknown answer as enough room. The query sits in one process-wide slot behind a mutex;
 * ScopedFreeSpace swaps it and puts it back, so nested scopes must end in reverse order.
 */
#include "platform/free_space.h"

#include <mutex>
#include <sys/statvfs.h>
#include <utility>

namespace folivant::platform {
namespace {

std::mutex& QueryMutex() {
  static std::mutex m;
  return m;
}

FreeSpaceQuery& InstalledQuery() {
  static FreeSpaceQuery query;
  return query;
}

std::optional<std::uint64_t> StatvfsFreeBytes(const std::string& path) {
  struct statvfs info {};
  if (path.empty() || ::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  const std::uint64_t blocks = info.f_bavail;
  // f_bavail counts in units of f_frsize; f_bsize stands in when that is zero.
  const std::uint64_t size = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  if (size != 0 && blocks > UINT64_MAX / size) return UINT64_MAX;
  return blocks * size;
}

}  // namespace

std::optional<std::uint64_t> FreeBytes(const std::string& path) {
  FreeSpaceQuery query;
  {
    std::lock_guard<std::mutex> lock(QueryMutex());
    // Copied under the lock but called after its release, so a slow query holds up no other
    // thread.
    query = InstalledQuery();
  }
  return query ? query(path) : StatvfsFreeBytes(path);
}

bool HasFreeBytes(const std::string& path, std::uint64_t needed) {
  const std::optional<std::uint64_t> free = FreeBytes(path);
  return !free || *free >= needed;
}

std::optional<FreeSpaceShortfall> FreeSpaceShortage(const std::string& folder, std::uint64_t expected) {
  const std::uint64_t needed =
      expected > UINT64_MAX - kFreeSpaceFloorBytes ? UINT64_MAX : expected + kFreeSpaceFloorBytes;
  const std::optional<std::uint64_t> free = FreeBytes(folder);
  if (!free || *free >= needed) return std::nullopt;
  // Whole megabytes, rounded up for what is needed and down for what is free.
  constexpr std::uint64_t kMb = 1 << 20;
  // With 1 byte expected and exactly 64 MB free, this gives 65 needed against 64 free; the
  // opposite roundings keep the two figures from ever reading equal.
  const std::uint64_t needed_mb = needed / kMb + (needed % kMb != 0 ? 1 : 0);
  return FreeSpaceShortfall{folder, needed_mb, *free / kMb};
}

ScopedFreeSpace::ScopedFreeSpace(FreeSpaceQuery query) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  previous_ = std::exchange(InstalledQuery(), std::move(query));
}

ScopedFreeSpace::~ScopedFreeSpace() {
  std::lock_guard<std::mutex> lock(QueryMutex());
  InstalledQuery() = std::move(previous_);
}

}  // namespace folivant::platform
