#include "app/instance_handoff.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/temp_root.h"

namespace folivant {
namespace {

constexpr char kPublishedHandleName[] = "ActiveWindow.Handle";
constexpr char kPublishedHandleLockName[] = "ActiveWindow.lock";
constexpr char kInstanceLockName[] = "instance.lock";
constexpr char kInstanceGateName[] = "instance.gate";

std::string InRoot(const char* name) {
  const std::string root = platform::PrivateTempRoot();
  return root.empty() ? std::string() : platform::AddTrailingBackslash(root) + name;
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[static_cast<size_t>(i)]);
  return v;
}

// The number at the start of a published value; 0 when there is none or it
// does not fit in 32 bits.
WindowHandle LeadingHandle(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  bool any_digit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any_digit = true;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return 0;
  }
  if (!any_digit) return 0;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<WindowHandle>(value);
}

WindowHandle ReadPublishedHandle(const std::string& path) {
  std::string content;
  if (!platform::ReadWholeFile(path, content)) return 0;  // missing reads as "0"
  return LeadingHandle(content);
}

void WritePublishedHandle(const std::string& path, WindowHandle hwnd) {
  // A link at the name is replaced, never written through.
  platform::WriteFileAtomically(path, std::to_string(hwnd), platform::LinkAtPath::kReplaceLink);
}

// Serialises the read-compare-write of the published value between viewers.
std::string PublishedHandleLockPath() { return InRoot(kPublishedHandleLockName); }

bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline, bool unlimited) {
  for (;;) {
    int timeout_ms = -1;
    if (!unlimited) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      timeout_ms = static_cast<int>(left.count());
    }
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool SendAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!WaitFor(fd, POLLOUT, deadline, false)) return false;
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// One answer byte; nullopt on end of stream, error or time-out.
std::optional<char> ReceiveByte(int fd, std::chrono::steady_clock::time_point deadline, bool unlimited) {
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline, unlimited)) return std::nullopt;
    char c;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n == 1) return c;
    if (n == 0) return std::nullopt;
    if (errno != EINTR && errno != EAGAIN) return std::nullopt;
  }
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

bool PeerIsUser(int fd, uid_t uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return len == sizeof cred && cred.uid == uid;
}

}  // namespace

std::string PublishedHandlePath() { return InRoot(kPublishedHandleName); }

std::string HandoffSocketPath(WindowHandle handle) {
  const std::string root = platform::PrivateTempRoot();
  return root.empty() ? std::string()
                      : platform::AddTrailingBackslash(root) + kHandoffSocketPrefix + std::to_string(handle);
}

void SaveActiveWindowHandle(WindowHandle hwnd) {
  const std::string path = PublishedHandlePath();
  if (path.empty()) return;
  platform::ScopedFileLock lock(PublishedHandleLockPath());
  WritePublishedHandle(path, hwnd);
}

WindowHandle GetActiveWindowHandle() {
  const std::string path = PublishedHandlePath();
  return path.empty() ? 0 : ReadPublishedHandle(path);
}

void WithdrawActiveWindowHandle() {
  const std::string path = PublishedHandlePath();
  if (path.empty()) return;
  platform::ScopedFileLock lock(PublishedHandleLockPath());
  platform::RemoveFile(path);
}

void WithdrawActiveWindowHandleIfOwn(WindowHandle hwnd) {
  const std::string path = PublishedHandlePath();
  if (path.empty()) return;
  platform::ScopedFileLock lock(PublishedHandleLockPath());
  if (ReadPublishedHandle(path) == hwnd) platform::RemoveFile(path);
}

void PublishActiveWindowHandleIfNone(WindowHandle hwnd) {
  const std::string path = PublishedHandlePath();
  if (path.empty()) return;
  platform::ScopedFileLock lock(PublishedHandleLockPath());
  if (ReadPublishedHandle(path) == 0) WritePublishedHandle(path, hwnd);
}

WindowHandle ThisProcessWindowHandle() { return static_cast<WindowHandle>(::getpid()); }

// ---- Previous-instance test ----------------------------------------------

InstanceRegistration::InstanceRegistration(std::string root) {
  if (root.empty()) root = platform::PrivateTempRoot();
  if (root.empty()) return;
  const std::string lock_path = platform::AddTrailingBackslash(root) + kInstanceLockName;
  // The gate makes the test and the taking of the shared lock one step, so
  // two viewers starting together cannot both find themselves alone, and no
  // one can slip in while the exclusive lock steps down to a shared one.
  platform::ScopedFileLock gate(platform::AddTrailingBackslash(root) + kInstanceGateName);
  if (platform::CheckFsFault(platform::FsOp::Open, lock_path)) return;
  fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int r;
  while ((r = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r != 0 && errno != EWOULDBLOCK) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  another_was_running_ = r != 0;
  // Every other holder holds a shared lock, so this never waits.
  while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
  }
}

InstanceRegistration::~InstanceRegistration() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

bool IsAnotherInstanceRunning() {
  static const InstanceRegistration registration;
  return registration.another_was_running();
}

WindowHandle GetRunningInstanceWindow() {
  return IsAnotherInstanceRunning() ? GetActiveWindowHandle() : 0;
}

WindowHandle GetRunningInstanceWindow(const InstanceRegistration& registration) {
  return registration.another_was_running() ? GetActiveWindowHandle() : 0;
}

// ---- The frame -------------------------------------------------------------

std::optional<std::string> EncodeHandoffFrame(std::string_view path) {
  if (path.size() > static_cast<size_t>(kMaxHandoffPathBytes)) return std::nullopt;
  std::string frame;
  frame.reserve(kHandoffHeaderBytes + path.size() + 1);
  PutU32(frame, kHandoffDataKind);
  PutU32(frame, static_cast<std::uint32_t>(path.size() + 1));
  frame.append(path);
  frame.push_back('\0');
  return frame;
}

HandoffFrameStatus ParseHandoffFrame(std::string_view received, std::string* path) {
  if (received.size() < kHandoffHeaderBytes) return HandoffFrameStatus::kIncomplete;
  const std::uint32_t count = GetU32(received.substr(4, 4));
  if (count > static_cast<std::uint32_t>(kHandoffBufferBytes)) return HandoffFrameStatus::kRefused;
  if (received.size() - kHandoffHeaderBytes < count) return HandoffFrameStatus::kIncomplete;
  std::string_view data = received.substr(kHandoffHeaderBytes, count);
  const size_t nul = data.find('\0');
  if (nul != std::string_view::npos) data = data.substr(0, nul);
  if (path) path->assign(data);
  return HandoffFrameStatus::kComplete;
}

// ---- Sender ----------------------------------------------------------------

HandoffResult SendPathToRunningInstance(WindowHandle hwnd, std::string_view path,
                                        std::chrono::milliseconds accept_limit) {
  if (hwnd == 0) return HandoffResult::kNotDelivered;
  const std::optional<std::string> frame = EncodeHandoffFrame(path);
  if (!frame) return HandoffResult::kNotDelivered;
  const std::string socket_path = HandoffSocketPath(hwnd);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socket_path.empty() || socket_path.size() >= sizeof addr.sun_path) return HandoffResult::kNotDelivered;
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return HandoffResult::kNotDelivered;
  FdCloser closer(fd);
  // A local connect either succeeds at once or fails at once (no socket, no
  // listener left behind a crash, a full backlog of a wedged receiver).
  int r;
  while ((r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr)) != 0 && errno == EINTR) {
  }
  if (r != 0) return HandoffResult::kNotDelivered;

  const auto deadline = std::chrono::steady_clock::now() + accept_limit;
  if (!SendAll(fd, *frame, deadline)) return HandoffResult::kNotDelivered;
  const std::optional<char> accepted = ReceiveByte(fd, deadline, false);
  if (!accepted || *accepted != kHandoffAccepted) return HandoffResult::kNotDelivered;
  // The viewer opens the document before it answers again; whatever it
  // answers, or if it goes away meanwhile, the path is its business now.
  ReceiveByte(fd, deadline, true);
  return HandoffResult::kDelivered;
}

// ---- Receiver --------------------------------------------------------------

HandoffServer::HandoffServer(WindowHandle handle, PathHandler handler, uid_t accepted_uid)
    : handle_(handle), handler_(std::move(handler)), accepted_uid_(accepted_uid) {}

HandoffServer::HandoffServer(WindowHandle handle, PathHandler handler)
    : HandoffServer(handle, std::move(handler), ::geteuid()) {}

// One accepted connection. The server and a handler that is running share
// it, so that either may end it and the other then finds it closed.
struct HandoffServer::Connection {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> readable;
  std::string received;

  void Close() {
    StopWatching();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // The notifier may be the one whose signal is being delivered, so it is
  // switched off now and deleted later.
  void StopWatching() {
    if (!readable) return;
    readable->setEnabled(false);
    readable.release()->deleteLater();
  }
  void SendByte(char c) const {
    if (fd >= 0) (void)::send(fd, &c, 1, MSG_NOSIGNAL);
  }
};

HandoffServer::~HandoffServer() {
  Close();
  // Connections still being answered are cut: their senders see the
  // connection end without the last answer.
  for (const std::shared_ptr<Connection>& connection : connections_) connection->Close();
}

bool HandoffServer::Listen() {
  if (listening()) return true;
  const std::string path = HandoffSocketPath(handle_);
  if (path.empty() || path.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
  // A socket file of the same name can only be left by a dead process: the
  // handle is a process id, unique among live processes. Only a socket is
  // removed; anything else under the name (a link above all) stays, and
  // binding then fails rather than go through it.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return false;
  }
  listen_fd_ = fd;
  socket_path_ = path;
  accept_notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(accept_notifier_.get(), &QSocketNotifier::activated, accept_notifier_.get(),
                   [this] { AcceptPending(); });
  return true;
}

void HandoffServer::Close() {
  if (listen_fd_ < 0) return;
  // Close() may run inside the notifier's own signal (a handler that closes
  // the server): it is switched off now and deleted later.
  accept_notifier_->setEnabled(false);
  accept_notifier_.release()->deleteLater();
  ::close(listen_fd_);
  listen_fd_ = -1;
  ::unlink(socket_path_.c_str());
}

bool HandoffServer::listening() const { return listen_fd_ >= 0; }

void HandoffServer::AcceptPending() {
  while (listen_fd_ >= 0) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    if (!PeerIsUser(fd, accepted_uid_)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connections_.push_back(connection);
    Serve(connection);
  }
}

void HandoffServer::Drop(const std::shared_ptr<Connection>& connection) {
  connection->Close();
  std::erase(connections_, connection);
}

void HandoffServer::Serve(const std::shared_ptr<Connection>& connection) {
  // The connection owns its notifier, whose slot holds it weakly.
  std::weak_ptr<Connection> weak = connection;
  auto on_ready = [this, weak] {
    const std::shared_ptr<Connection> connection = weak.lock();
    if (!connection || connection->fd < 0) return;
    // Read no more than the largest valid frame, so a peer cannot make the
    // buffer grow.
    constexpr size_t kMaxFrame = kHandoffHeaderBytes + kHandoffBufferBytes;
    std::string& received = connection->received;
    while (received.size() < kMaxFrame) {
      char chunk[kMaxFrame];
      const ssize_t n = ::recv(connection->fd, chunk, kMaxFrame - received.size(), 0);
      if (n > 0) {
        received.append(chunk, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // The sender went away (or the connection failed) before a whole frame.
      Drop(connection);
      return;
    }
    std::string path;
    switch (ParseHandoffFrame(received, &path)) {
      case HandoffFrameStatus::kIncomplete:
        return;
      case HandoffFrameStatus::kRefused:
        Drop(connection);
        return;
      case HandoffFrameStatus::kComplete:
        break;
    }
    connection->StopWatching();
    connection->SendByte(kHandoffAccepted);
    // The handler may run nested event loops (message boxes) in which this
    // server can go away (closing the connection); keep what is needed
    // locally and touch the server afterwards only when it is still open.
    const PathHandler handler = handler_;
    try {
      if (handler) handler(path);
    } catch (...) {
      // The sender only waits for the answer; an opening failure is the
      // viewer's to show, not the sender's.
    }
    if (connection->fd < 0) return;
    connection->SendByte(kHandoffDone);
    Drop(connection);
  };
  connection->readable = std::make_unique<QSocketNotifier>(connection->fd, QSocketNotifier::Read);
  // The notifier fires as soon as the socket is readable, also for bytes
  // that arrived before it was made; the handler thus always runs from the
  // connection's own notifier, never inside AcceptPending.
  QObject::connect(connection->readable.get(), &QSocketNotifier::activated, connection->readable.get(),
                   on_ready);
}

}  // namespace folivant
