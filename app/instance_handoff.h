#pragma once
// Handing a document to the viewer that already runs.
//
// A main window willing to take documents from outside publishes its handle:
// the decimal number in the small file "ActiveWindow.Handle" of the private
// runtime folder (platform/temp_root.h), shared by every instance of the same
// user. The handle names a local socket beside it, "handoff-<handle>", on
// which that window's hand-off server listens. A second launch with a path
// reads the handle, connects, sends the path and waits until the running
// viewer has opened it.
//
// Wire format of one hand-off (one per connection, integers little-endian):
//   u32 kind (3, not looked at by the receiver)
//   u32 byte count of the data (the path's bytes as the file system has
//       them, which need not be UTF-8, plus one 0 byte)
//   the data
// The receiver answers one byte kHandoffAccepted as soon as it has a valid
// frame, and one byte kHandoffDone after the document has been opened (or
// failed to open). A receiver that refuses the frame closes the connection
// without an answer.
//
// The previous-instance test is a per-user lock file, "instance.lock", in the
// same folder: every instance holds a shared flock on it for its whole life,
// and an instance that starts finds out whether another holds it. The lock
// is released by the kernel when a process ends in any way, so a crashed
// viewer never counts as running.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

class QSocketNotifier;

namespace folivant {

// A main window's handle as published: a 32-bit number, 0 meaning none.
using WindowHandle = std::int32_t;

// The data buffer of one hand-off: the path and its terminating 0 must fit,
// so a path may have at most 254 bytes. Longer paths are refused, never cut.
inline constexpr int kHandoffBufferBytes = 255;
inline constexpr int kMaxHandoffPathBytes = kHandoffBufferBytes - 1;
inline constexpr std::uint32_t kHandoffDataKind = 3;
inline constexpr std::size_t kHandoffHeaderBytes = 8;
inline constexpr char kHandoffAccepted = 'A';
inline constexpr char kHandoffDone = 'D';

// How long a sender waits for a receiver to accept its frame. A published
// handle left by a viewer that crashed while another still runs either
// refuses the connection at once or, when something is wedged, stays silent;
// after this limit the sender starts as a viewer of its own.
inline constexpr std::chrono::milliseconds kHandoffAcceptLimit{5000};

// ---- Files in the private runtime folder --------------------------------

// The hand-off socket of a handle is this prefix followed by the handle.
inline constexpr char kHandoffSocketPrefix[] = "handoff-";

// "<root>/ActiveWindow.Handle", empty when there is no private folder.
std::string PublishedHandlePath();
// "<root>/handoff-<handle>", empty when there is no private folder.
std::string HandoffSocketPath(WindowHandle handle);

// ---- The published value -------------------------------------------------

// Writes the handle as decimal text, replacing whatever was published.
// Failures are not reported.
void SaveActiveWindowHandle(WindowHandle hwnd);

// The decimal number at the start of the published value (blanks, an
// optional sign, digits); 0 when there is no value, when it does not start
// with a number, when the number does not fit in 32 bits or when reading
// fails.
WindowHandle GetActiveWindowHandle();

// Deletes the published value, whoever published it.
void WithdrawActiveWindowHandle();

// Deletes the published value only when it is `hwnd`, so that a viewer that
// closes or gets busy leaves another viewer's later publication alone.
void WithdrawActiveWindowHandleIfOwn(WindowHandle hwnd);

// Publishes `hwnd` only when no handle is published.
void PublishActiveWindowHandleIfNone(WindowHandle hwnd);

// The handle under which this process's main window takes hand-offs: the
// process id, which no other live process shares.
WindowHandle ThisProcessWindowHandle();

// ---- Previous-instance test ----------------------------------------------

// This process's place among the running instances: a shared lock on the
// instance lock file, held until the object goes away.
class InstanceRegistration {
 public:
  // `root` is the private runtime folder; empty means PrivateTempRoot().
  explicit InstanceRegistration(std::string root = {});
  ~InstanceRegistration();
  InstanceRegistration(const InstanceRegistration&) = delete;
  InstanceRegistration& operator=(const InstanceRegistration&) = delete;

  // Whether another instance held the lock when this one registered. When
  // the lock file cannot be used at all the answer is true: the caller then
  // tries a hand-off (which fails harmlessly) and leaves shared temporary
  // folders alone rather than sweep folders a live viewer may be using.
  bool another_was_running() const { return another_was_running_; }

 private:
  int fd_ = -1;
  bool another_was_running_ = true;
};

// The platform's previous-instance test for this process: registers the
// process at its first call and gives the answer of that moment from then
// on, for the rest of the run.
bool IsAnotherInstanceRunning();

// GetActiveWindowHandle() when another instance runs; otherwise 0 without
// reading the published value (which may be left over from a viewer that
// ended without withdrawing it).
WindowHandle GetRunningInstanceWindow();
WindowHandle GetRunningInstanceWindow(const InstanceRegistration& registration);

// ---- The frame -------------------------------------------------------------

// The bytes a sender writes for `path`; nullopt when the path has more than
// kMaxHandoffPathBytes bytes.
std::optional<std::string> EncodeHandoffFrame(std::string_view path);

enum class HandoffFrameStatus {
  kIncomplete,  // more bytes are needed
  kRefused,     // the data is larger than the buffer
  kComplete,    // `path` holds the path
};

// Reads a frame from the bytes received so far. A complete frame gives the
// data up to its first 0 byte (all of it when it has none).
HandoffFrameStatus ParseHandoffFrame(std::string_view received, std::string* path);

// ---- Sender ----------------------------------------------------------------

enum class HandoffResult {
  kDelivered,     // a viewer accepted the path; this launch can end
  kNotDelivered,  // nobody took it; this launch must open it itself
};

// Sends `path` to the viewer published as `hwnd` and waits until it has
// opened the document. kNotDelivered when the path is too long, when the
// socket cannot be reached, or when no viewer accepts the frame within
// `accept_limit`. Once a viewer has accepted, the call waits for its answer
// however long opening takes, and counts as delivered whatever happens at the
// receiving end.
HandoffResult SendPathToRunningInstance(WindowHandle hwnd, std::string_view path,
                                        std::chrono::milliseconds accept_limit = kHandoffAcceptLimit);

// ---- Receiver --------------------------------------------------------------

// Listens on the hand-off socket of one handle, on the thread that owns it
// (the interface thread), and calls the handler with each path received,
// answering only after the handler returns. Connections from processes of
// another user are closed unanswered, as are frames larger than the buffer.
// The sockets are plain Unix-domain sockets watched by the event loop.
class HandoffServer {
 public:
  using PathHandler = std::function<void(const std::string& path)>;

  // `accepted_uid`: the only user whose processes may hand over paths.
  HandoffServer(WindowHandle handle, PathHandler handler, uid_t accepted_uid);
  HandoffServer(WindowHandle handle, PathHandler handler);
  ~HandoffServer();
  HandoffServer(const HandoffServer&) = delete;
  HandoffServer& operator=(const HandoffServer&) = delete;

  // Starts listening; a socket file left by a dead process of the same
  // handle is replaced. False when there is no private folder or the socket
  // cannot be made.
  bool Listen();
  // Stops listening and removes the socket file. Connections being served
  // are finished.
  void Close();
  bool listening() const;
  WindowHandle handle() const { return handle_; }

 private:
  struct Connection;
  void AcceptPending();
  void Serve(const std::shared_ptr<Connection>& connection);
  void Drop(const std::shared_ptr<Connection>& connection);

  WindowHandle handle_;
  PathHandler handler_;
  uid_t accepted_uid_;
  int listen_fd_ = -1;
  std::string socket_path_;
  std::unique_ptr<QSocketNotifier> accept_notifier_;
  std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace folivant
