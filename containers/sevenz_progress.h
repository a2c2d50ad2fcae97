#pragma once
// The wait for the outside 7z program: the event loop keeps running, so the
// window repaints and timers fire, and a small progress window with a Cancel
// button (Esc or closing it cancels too) appears when the wait lasts.
//
// Until the progress window shows, user input waits, as nothing the reader
// does may act on the main window while 7zz writes. Once it shows it is
// application modal: input reaches it alone, and the main window can be
// neither used nor closed by the reader meanwhile.
#include <QDialog>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace folivant {

// The progress window: object names "frmSevenZipProgress", "lblArchive",
// "prgUnpack" (0 to 100) and "cmdCancel".
class SevenZipProgressWindow : public QDialog {
 public:
  SevenZipProgressWindow(const std::string& archive, QWidget* parent);
  void SetPercent(int percent);

 private:
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

// What the process `pid` has read so far, from any file (its read calls);
// empty when that cannot be known (no such process, another's).
std::optional<std::uint64_t> BytesReadBy(std::int64_t pid);

enum class SevenZipWaitEnd { kDone, kTimedOut, kCancelled };

class SevenZipWait {
 public:
  // `archive` names the container in the window; the window shows once the
  // wait has lasted `show_after`.
  SevenZipWait(std::string archive, std::chrono::milliseconds show_after);
  ~SevenZipWait();
  SevenZipWait(const SevenZipWait&) = delete;
  SevenZipWait& operator=(const SevenZipWait&) = delete;

  // Runs the event loop until `done()` is true, the monotonic clock reaches
  // `deadline_ms` or the reader cancels. `tick` runs at each wake-up
  // (about every 20 ms) before `done` is asked.
  SevenZipWaitEnd Until(const std::function<bool()>& done, std::int64_t deadline_ms,
                        const std::function<void()>& tick = {});

  // Shown in the window as a percentage of `total` (nothing for 0); the
  // bar never goes back.
  void SetProgress(std::uint64_t done, std::uint64_t total);
  // The unpack's progress: `read` of the archive's `archive_bytes` read by
  // the program, and `written` of the `total` bytes it unpacks written. A
  // solid block is read whole before its first byte is written, so each
  // counts for half; without the reading known (`read` empty, or
  // `archive_bytes` 0), the writing alone.
  void SetUnpackProgress(std::optional<std::uint64_t> read, std::uint64_t archive_bytes, std::uint64_t written,
                         std::uint64_t total);

  bool cancelled() const { return cancelled_; }

 private:
  void ShowWindowWhenDue();

  std::string archive_;
  std::int64_t show_at_ms_;
  QPointer<SevenZipProgressWindow> window_;
  int percent_ = 0;
  bool cancelled_ = false;
};

}  // namespace folivant
