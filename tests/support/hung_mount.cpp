#include "tests/support/hung_mount.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/support/command_lines.h"
#include "tests/support/test_mount_table.h"

#ifndef FOLIVANT_HUNG_MOUNT_SERVER
#error "FOLIVANT_HUNG_MOUNT_SERVER names the file system's server program"
#endif

namespace folivant::testing {

struct HungMount::State {
  std::string root;
  std::string why;
  pid_t server = -1;
  int commands = -1;  // the socket to the server
  std::mutex mutex;   // one command and its answer at a time
};

namespace {

// How long the end of the file system is waited for: the server gives up
// on a mount still in use within seconds (hung_mount_server.cpp) and says
// so; this bounds a server that does not answer at all.
constexpr int kLongestEndMs = 20000;

// Sends `command` and gives the server's answer; empty when it is gone, or
// when it has not begun to answer within `timeout_ms` (-1: no limit).
std::string Ask(HungMount::State& state, const std::string& command, int timeout_ms = -1) {
  const std::lock_guard<std::mutex> lock(state.mutex);
  std::string answer;
  if (state.commands < 0 || !WriteCommandLine(state.commands, command)) return {};
  pollfd readable{state.commands, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&readable, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || !ReadCommandLine(state.commands, answer)) return {};
  return answer;
}

// The folder the mounts are made in unless a test names one: a folder of
// their own in the temporary folder, so that a test listing the temporary
// folder (a dialog on the way to its HOME there) meets no mount point of
// another test's, held meanwhile by a test run beside it. Anyone may make
// mounts in it, as in the temporary folder itself.
std::string SharedMountFolder() {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/folivant-mounts";
  if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);
  return folder;
}

// Removes the mount's folder; the mount may take a moment to leave it when
// the server was killed rather than ended.
void RemoveMountFolder(const std::string& folder) {
  for (int attempt = 0; attempt < 100 && ::rmdir(folder.c_str()) != 0 && errno == EBUSY; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

HungMount::HungMount(const std::string& inside) : state_(std::make_shared<State>()) {
  State& state = *state_;
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    state.why = "FUSE is not available here: /dev/fuse cannot be opened (" + std::string(std::strerror(errno)) + ")";
    return;
  }
  std::string folder = (inside.empty() ? SharedMountFolder() : inside) + "/folivant-mount-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    state.why = "no folder to mount on: " + std::string(std::strerror(errno));
    return;
  }
  state.root = folder;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    state.why = "no socket to the file system's server: " + std::string(std::strerror(errno));
    ::rmdir(folder.c_str());
    return;
  }
  const std::string interface_thread = std::to_string(::gettid());
  const char* argv[] = {FOLIVANT_HUNG_MOUNT_SERVER, folder.c_str(), interface_thread.c_str(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls safe between fork and exec here.
    if (::dup2(pair[1], 3) < 0) ::_exit(127);
    ::execv(argv[0], const_cast<char**>(argv));
    ::_exit(127);
  }
  ::close(pair[1]);
  state.commands = pair[0];
  std::string first;
  if (child < 0 || !ReadCommandLine(state.commands, first) || first != "mounted") {
    state.why = first.rfind("failed ", 0) == 0 ? first.substr(7)
                                                : "the file system's server did not start (" + first + ")";
    ::close(state.commands);
    state.commands = -1;
    if (child > 0) ::waitpid(child, nullptr, 0);
    ::rmdir(folder.c_str());
    return;
  }
  state.server = child;
  // Listed in the tests' mount table while it lives, as the kernel names it.
  AddTestMount({state.root, "fuse", "folivant-test", 0, 0});
  // The kernel looks up a new name in a folder one at a time: a lookup of
  // "quick" would wait behind a held one of "slow". Named once now, both are
  // known, and a later use of either asks the file system on its own.
  struct stat known {};
  ::stat(Slow().c_str(), &known);
  ::stat(Quick().c_str(), &known);
}

HungMount::~HungMount() {
  State& state = *state_;
  if (state.server < 0) return;
  RemoveTestMount(state.root);
  // Answered once unmounted. Something left open on the mount (a
  // descriptor, a working folder) fails the test that left it, rather than
  // keeping the whole test program waiting for the mount's end.
  const std::string end = Ask(state, "quit", kLongestEndMs);
  if (end == "busy") {
    ADD_FAILURE() << "the test file system at " << state.root
                  << " was still in use at its end: a descriptor or a working folder on it was left open";
  } else if (end != "ended") {
    ADD_FAILURE() << "the test file system at " << state.root << " did not end within " << kLongestEndMs / 1000
                  << " s; its server was killed";
    ::kill(state.server, SIGKILL);
  }
  ::close(state.commands);
  ::waitpid(state.server, nullptr, 0);
  RemoveMountFolder(state.root);
}

bool HungMount::Mounted() const { return state_->server > 0; }

const std::string& HungMount::Why() const { return state_->why; }

const std::string& HungMount::Root() const { return state_->root; }

std::string HungMount::Slow() const { return state_->root + "/slow"; }

std::string HungMount::Quick() const { return state_->root + "/quick"; }

void HungMount::AddFolder(const std::string& relative) { Ask(*state_, "folder " + ToHex(relative)); }

void HungMount::AddFile(const std::string& relative, std::string bytes) {
  Ask(*state_, "file " + ToHex(relative) + " " + ToHex(bytes));
}

void HungMount::FailReadsPast(const std::string& relative, long long bytes) {
  Ask(*state_, "failpast " + ToHex(relative) + " " + std::to_string(bytes));
}

void HungMount::Hold(bool whole) { Ask(*state_, whole ? "hold 1" : "hold 0"); }

void HungMount::HoldContents() { Ask(*state_, "hold contents"); }

void HungMount::HoldEntry(const std::string& relative) { Ask(*state_, "holdentry " + ToHex(relative)); }
void HungMount::HoldCloses() { Ask(*state_, "hold closes"); }

void HungMount::Delay(int ms) { Ask(*state_, "delay " + std::to_string(ms)); }

void HungMount::Release() { Ask(*state_, "release"); }

void HungMount::AllowWrites(Writes writes) {
  const char* how = writes == Writes::kFull            ? "full"
                    : writes == Writes::kNoRenameFlags ? "noflags"
                    : writes == Writes::kNoLinks       ? "nolinks"
                    : writes == Writes::kNoLinksReadOnly ? "nolinksrofs"
                                                       : "off";
  Ask(*state_, std::string("writes ") + how);
}

void HungMount::KeepFoldersApart(bool apart) { Ask(*state_, apart ? "apart 1" : "apart 0"); }

int HungMount::Waiting() const { return std::atoi(Ask(*state_, "waiting").c_str()); }

bool HungMount::WaitForWaiting(int at_least, int timeout_ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Waiting() < at_least) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int HungMount::FromInterfaceThread() const { return std::atoi(Ask(*state_, "interface").c_str()); }

int HungMount::Asked() const { return std::atoi(Ask(*state_, "asked").c_str()); }

int HungMount::Requests() const { return std::atoi(Ask(*state_, "requests").c_str()); }

int HungMount::Described(const std::string& relative) const {
  return std::atoi(Ask(*state_, "described " + ToHex(relative)).c_str());
}

int ThreadCount() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error)) {
    std::ifstream comm(it->path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "Thread (pooled)") ++count;
  }
  return count;
}

}  // namespace folivant::testing
