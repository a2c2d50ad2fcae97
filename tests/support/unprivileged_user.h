#pragma once
// Parts of a test run as a user that is not root. File modes bind only such
// a user: root reads, enters and writes a folder whatever its mode. So a
// test of what a mode stops runs its subject under the system's
// unprivileged user ("nobody") when the suite runs as root, as CI does,
// with folders of its own handed over to that user. Run by anyone else,
// the subject runs as that user.
#include <QProcess>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace folivant::testing {

struct UserIds {
  uid_t uid;
  gid_t gid;
};

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// The ids a test run as root drops to.
inline UserIds UnprivilegedIds() {
  if (const passwd* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
  return {65534, 65534};
}

// Makes this process the unprivileged user for good (no way back to root);
// false when that did not happen. Only async-signal-safe calls, so that it
// may run between a fork and an exec.
inline bool BecomeUnprivileged(UserIds ids) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(ids.gid) == 0 && ::setuid(ids.uid) == 0 && ::geteuid() == ids.uid &&
         ::setuid(0) != 0;
}

// Hands `path` and everything below it to the unprivileged user when this
// process is root; links are handed over themselves, never their targets.
inline void HandToUnprivilegedUser(const std::string& path) {
  if (!RunningAsRoot()) return;
  const UserIds ids = UnprivilegedIds();
  ::lchown(path.c_str(), ids.uid, ids.gid);
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    ::lchown(it->path().c_str(), ids.uid, ids.gid);
  }
}

// Lets every user pass through `folder` (a test's own private folder, which
// holds what is handed over), without letting them list or change it.
inline void LetEveryUserThrough(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) ::chmod(folder.c_str(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH);
}

// Runs `work` in a child process, as the unprivileged user when this
// process is root, and gives its exit code: what `work` returns, 125 when
// the user could not be changed, -1 when the child did not end by itself
// within `limit_s` seconds (it is then ended). `work` must not use the test
// framework's assertions: the caller checks the outcome once the child has
// ended.
inline int RunAsUnprivilegedUser(const std::function<int()>& work, unsigned limit_s = 300) {
  const bool as_root = RunningAsRoot();
  const UserIds ids = UnprivilegedIds();
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(limit_s);
    if (as_root && !BecomeUnprivileged(ids)) ::_exit(125);
    ::_exit(work());
  }
  if (child < 0) return -1;
  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the unprivileged user (this user when not root) can run the
// program at `path`: every folder on the way must let it through.
inline bool UnprivilegedUserCanRun(const std::string& path) {
  return RunAsUnprivilegedUser([&] { return ::access(path.c_str(), X_OK) == 0 ? 0 : 1; }, 30) == 0;
}

// `program` when the unprivileged user can run it where it is (a build in a
// folder private to root cannot be); else a copy of it in the new folder
// `stage`, hard links where the file system allows, with the libraries and
// modules beside it, which the program loads from its own folder. Empty
// when neither can be run.
inline std::string ProgramForUnprivilegedUser(const std::string& program, const std::string& stage) {
  if (UnprivilegedUserCanRun(program)) return program;
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::create_directory(stage, error)) return {};
  ::chmod(stage.c_str(), 0755);
  // A file that cannot be placed shows when the staged program is tried.
  const auto place = [&](const fs::path& file) {
    const fs::path copy = fs::path(stage) / file.filename();
    std::error_code place_error;
    fs::create_hard_link(file, copy, place_error);
    if (place_error) fs::copy_file(file, copy, place_error);
  };
  const fs::path source(program);
  place(source);
  for (fs::directory_iterator it(source.parent_path(), error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".so" && it->is_regular_file()) place(it->path());
  }
  const std::string staged = (fs::path(stage) / source.filename()).string();
  return UnprivilegedUserCanRun(staged) ? staged : std::string();
}

// Makes `process` start as the unprivileged user when this process is root.
inline void StartAsUnprivilegedUser(QProcess& process) {
  if (!RunningAsRoot()) return;
  const UserIds ids = UnprivilegedIds();
  process.setChildProcessModifier([ids] {
    if (!BecomeUnprivileged(ids)) ::_exit(125);
  });
}

}  // namespace folivant::testing
