#include "platform/answering/path_walk.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "platform/answering/mount_queue.h"

namespace folivant::platform {
namespace {

// A link followed more often than the system itself would follow.
constexpr int kMostLinks = 40;

// Whether openat2 serves here (a system before it, or a sandbox that bars
// it, answers ENOSYS or EPERM): without it, every name is walked.
std::atomic<bool> one_look_up_serves{true};

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

bool HasDotNames(std::string_view rest) {
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view name = rest.substr(at, end - at);
    if (name == "." || name == "..") return true;
    at = end + 1;
  }
  return false;
}

// The walk of `path` (absolute) from the start: from the mount point its
// text shows, which holds no link (the mount table names mount points as
// they are), unless "." or ".." in it may climb through a link.
void Restart(PathWalk& walk, const std::string& path) {
  walk.fresh = true;
  std::size_t from = 0;
  while (from < path.size() && path[from] == '/') ++from;
  if (HasDotNames(std::string_view(path).substr(from))) {
    walk.resolved = "/";
    walk.mount = MountPointOf("/");
    walk.rest = path.substr(from);
    return;
  }
  walk.mount = MountPointOf(path);
  if (walk.mount.empty()) walk.mount = "/";
  walk.resolved = walk.mount;
  std::size_t below = walk.mount.size();
  while (below < path.size() && path[below] == '/') ++below;
  walk.rest = below < path.size() ? path.substr(below) : std::string();
}

// The text `target` of a link found in `folder` (without links), with
// `rest` after it, as a path from the root. Leading "." and ".." of a
// relative text are taken against the folder by their text, as the folder
// holds no link.
std::string LinkTargetPath(const std::string& folder, std::string_view target, const std::string& rest) {
  std::string path;
  if (target.starts_with('/')) {
    path = target;
  } else {
    path = folder;
    for (;;) {
      while (target.starts_with('/')) target.remove_prefix(1);
      if (target == "." || target.starts_with("./")) {
        target.remove_prefix(1);
      } else if (target == ".." || target.starts_with("../")) {
        target.remove_prefix(2);
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
      } else {
        break;
      }
    }
    if (!target.empty()) path = Join(path, target);
  }
  return rest.empty() ? path : Join(path, rest);
}

// The next name of the rest, taken out of it.
std::string TakeName(std::string& rest) {
  std::size_t from = 0;
  while (from < rest.size() && rest[from] == '/') ++from;
  const std::size_t end = std::min(rest.find('/', from), rest.size());
  std::string name = rest.substr(from, end - from);
  rest.erase(0, end);
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return name;
}

void PutNameBack(std::string& rest, const std::string& name) {
  rest = rest.empty() ? name : name + "/" + rest;
}

// The rest in one look-up that meets no link: 1 when it met none (or met
// the answer the question will meet: a name missing, no permission …), so
// the walk is done; 0 when it met a link; -1 when it cannot serve.
int OneLookUp(PathWalk& walk) {
  if (!one_look_up_serves.load(std::memory_order_relaxed) || HasDotNames(walk.rest)) return -1;
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const std::string path = walk.Path();
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0) {
    ::close(static_cast<int>(fd));
    walk.resolved = path;
    walk.rest.clear();
    return 1;
  }
  const int error = errno;
  switch (error) {
    case ELOOP:
      return 0;
    case ENOSYS:
    case EPERM:
    case EINVAL:
    case E2BIG:
      one_look_up_serves = false;
      return -1;
    case EINTR:
    case EAGAIN:
      return -1;
    default:
      // Met before any link: the question itself meets it on this mount.
      walk.error = error;
      return 1;
  }
}

}  // namespace

std::string PathWalk::Path() const { return rest.empty() ? resolved : Join(resolved, rest); }

PathWalk BeginWalk(const std::string& path) {
  PathWalk walk;
  Restart(walk, path);
  return walk;
}

PathWalk BeginLinkWalk(const std::string& folder, const std::string& target) {
  PathWalk walk;
  Restart(walk, LinkTargetPath(folder, target, {}));
  walk.links = 1;
  return walk;
}

bool WalkOn(PathWalk& walk, const std::string& held) {
  while (walk.error == 0 && !walk.rest.empty()) {
    if (walk.mount != held) return false;
    if (walk.fresh) {
      walk.fresh = false;
      AskingNow(walk.Path());
      const int found = OneLookUp(walk);
      if (found == 1) break;
    }
    const std::string name = TakeName(walk.rest);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // `resolved` holds no link: its parent by the text is its parent.
      const std::size_t slash = walk.resolved.find_last_of('/');
      walk.resolved = slash == 0 || slash == std::string::npos ? "/" : walk.resolved.substr(0, slash);
      walk.mount = MountPointOf(walk.resolved);
      continue;
    }
    const std::string candidate = Join(walk.resolved, name);
    const std::string mount = MountPointOf(candidate);
    if (mount == candidate) {
      // A mount point: its own mount answers for it.
      walk.resolved = candidate;
      walk.mount = mount;
      continue;
    }
    walk.mount = mount.empty() ? walk.mount : mount;
    if (walk.mount != held) {
      PutNameBack(walk.rest, name);
      return false;
    }
    AskingNow(candidate);
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      walk.error = errno;
      PutNameBack(walk.rest, name);
      break;
    }
    if (!S_ISLNK(info.st_mode)) {
      walk.resolved = candidate;
      continue;
    }
    if (++walk.links > kMostLinks) {
      walk.error = ELOOP;
      PutNameBack(walk.rest, name);
      break;
    }
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
      walk.error = length < 0 ? errno : ENAMETOOLONG;
      PutNameBack(walk.rest, name);
      break;
    }
    target.resize(static_cast<std::size_t>(length));
    Restart(walk, LinkTargetPath(walk.resolved, target, walk.rest));
  }
  return true;
}

}  // namespace folivant::platform
