#pragma once
// The free space of the file system that holds a path, as this user may use
// it (statvfs f_bavail). Bulk unpacks ask it before they start and the
// pre-extraction child while it writes. Tests install a query of their own,
// so a short disk can be had without filling one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace folivant::platform {

// What a bulk write leaves free at least: an unpack needs its expected size
// plus this, and the pre-extraction child stops when less is free.
inline constexpr std::uint64_t kFreeSpaceFloorBytes = std::uint64_t{64} << 20;

// Free bytes for `path`; nullopt when the file system cannot be asked.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& path)>;

// The installed query, else statvfs.
std::optional<std::uint64_t> FreeBytes(const std::string& path);

// True unless the free space for `path` is known and below `needed`. A file
// system that cannot be asked is not refused for it: the caps and the
// write errors still hold.
bool HasFreeBytes(const std::string& path, std::uint64_t needed);

// What a write that does not fit needs and finds, in whole megabytes
// (rounded up for what is needed, down for what is free).
struct FreeSpaceShortfall {
  std::string folder;
  std::uint64_t needed_mb = 0;
  std::uint64_t free_mb = 0;
};

// The shortfall when `expected` bytes plus the floor do not fit in the free
// space of `folder`; nullopt when they fit (or the space is not known). The
// caller words it for the reader.
std::optional<FreeSpaceShortfall> FreeSpaceShortage(const std::string& folder, std::uint64_t expected);

// Installs a query for the current scope; the previous one comes back after.
class ScopedFreeSpace {
 public:
  explicit ScopedFreeSpace(FreeSpaceQuery query);
  ~ScopedFreeSpace();
  ScopedFreeSpace(const ScopedFreeSpace&) = delete;
  ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;

 private:
  FreeSpaceQuery previous_;
};

}  // namespace folivant::platform
