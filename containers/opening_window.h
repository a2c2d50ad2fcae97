#pragma once
// What opening a document asks of the main window and of the parts of the
// program behind it: pointers, caption, window state, the description
// window, the slide-show commands, the queued-display timer, the side page
// list, the recent list, the reading state of the document being left, the
// start of viewing, the PDF import and a new program instance.
//
// The main window implements it; tests record the calls. Every method runs
// on the interface thread; window-state changes made before message boxes
// and modal windows never fail the open, so none of them reports errors.
#include <functional>
#include <string>

namespace folivant {

class PageListControl;

// Mouse pointers, in the classic numbers.
enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11 };

// What the description window shows.
struct DescriptionWindowText {
  std::string caption;
  std::string author;
  std::string date;
  std::string type;
  std::string comment;
  friend bool operator==(const DescriptionWindowText&, const DescriptionWindowText&) = default;
};

class OpeningWindow {
 public:
  virtual ~OpeningWindow() = default;

  // ---- Pointers: the main window's and the page picture's ----------------
  virtual MousePointer MainPointer() const = 0;
  virtual void SetMainPointer(MousePointer pointer) = 0;
  virtual MousePointer PagePointer() const = 0;
  virtual void SetPagePointer(MousePointer pointer) = 0;

  // ---- Caption and window state ---------------------------------------------
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // frmMain.m_bFullScreen, and frmMain.menuFullScreen_Click (which switches
  // full screen on or off).
  virtual bool FullScreen() const = 0;
  virtual void menuFullScreen_Click() = 0;
  virtual bool Minimised() const = 0;
  virtual void Maximise() = 0;
  // Gives the main window the focus.
  virtual void TakeFocus() = 0;
  // Raises the main window for a document from another launch.
  virtual void BringMainWindowToFront() = 0;
  // Lets the message loop run once (a folder scan, between folders).
  virtual void Yield() = 0;

  // ---- Container descriptions ------------------------------------------------
  // frmMain.mnuShowFileInfo is checked: descriptions are looked for.
  virtual bool ShowFileInfoChecked() const = 0;
  // Shows the description window modally over the main window.
  virtual void ShowDescription(const DescriptionWindowText& text) = 0;

  // ---- Slide show: what answering "Yes" to the slide-show question does ----
  virtual bool DoublePageChecked() const = 0;   // frmMain.menuDoublePage
  virtual void menuDoublePage_Click() = 0;
  // Disables menuDoublePage, cmdDoublePage and cmdDoublePagePairs.
  virtual void DisableDoublePageCommands() = 0;
  // Fit width and height.
  virtual void menuVerAmbos_Click() = 0;
  // Disables menuSelecIntervaloAutoShow.
  virtual void DisableSlideShowInterval() = 0;
  virtual bool AutoShowChecked() const = 0;     // frmMain.menuAutoShow: the slide show runs
  virtual void menuAutoShow_Click() = 0;

  // ---- The queued-display timer (frmMain.timerVerImagEncoladas) -------------
  virtual bool QueueTimerRunning() const = 0;
  // Stops the timer, sets its interval and starts it again.
  virtual void RestartQueueTimer(int interval_ms) = 0;
  virtual void StopQueueTimer() = 0;
  // frmResources.TimerCursorNull, which hides the pointer over the page.
  virtual void SetPointerHidingTimerEnabled(bool enabled) = 0;

  // ---- Lists ---------------------------------------------------------------------
  // Makes the side page list visible when it is not and fills it from
  // `pages` (frmMain.FP_CargarListBox).
  virtual void ShowSidePageList(const PageListControl& pages) = 0;
  // frmMain.AñadirReciente: puts a document path at the top of the recent
  // documents.
  virtual void AddRecent(const std::string& path) = 0;

  // ---- The document being left, and the one that starts --------------------
  // Both still see the document being left (page list, Tag, CurrentPage).
  virtual void SaveRememberedPage() = 0;
  virtual void UpdateAutomaticRating() = 0;
  // Starts viewing the document now in the page list at `page`: resets the
  // page cache, PresentationActive and the page times, enables the
  // commands and shows the page. `skip_preload` leaves the neighbours of
  // the page unloaded (a description window is about to show).
  virtual void OpenViewingSession(int page, bool skip_preload) = 0;
  // Shows `page` of the document already being viewed.
  virtual void GoToPage(int page) = 0;
  // Cache slots holding `page` or a later page move up by one (a picture is
  // about to be inserted at `page`).
  virtual void RenumberCacheOnInsert(int page) = 0;
  // Shows the PDF import modally for OpenPdfPath at PdfStartPage. True when
  // the PDF is now the document shown; false when the import failed or was
  // cancelled and the previous document is still on view.
  virtual bool ShowPdfImport() = 0;
  // Starts another instance of the program with `path`, byte for byte, as
  // its document.
  virtual void StartNewInstance(const std::string& path) = 0;

  // ---- A container changed on disk while open ----------------------------
  // Stops the work that reads the document on view beside the reader: the
  // pages being prepared, the background pre-extraction, the spread
  // sampling.
  virtual void StopDocumentWork() {}
  // Closes the document on view: no document is shown afterwards.
  virtual void CloseDocument() {}
  // While an open is under way (hold true), the pages of the document on
  // view that the workers finish wait to be placed; they are placed, or
  // dropped when another document took the view, once it ends.
  virtual void HoldDocumentWork(bool hold) { static_cast<void>(hold); }

  // ---- Questions about the file system -----------------------------------
  // How a question of the engine about a path went (AskOffThread).
  enum class Asked {
    kAnswered,  // it ran, off the interface thread
    kGivenUp,   // the reader gave the open up, or the mount does not
                // answer (the window has said so): it may never run
    kAskHere,   // the window asks nothing itself: the engine asks, here
  };
  // Runs `question`, which asks the file system about `path`, on a worker
  // in the turn of the path's mount, and waits for it with the window
  // answering (the busy pointer; Escape gives the open up), so that a mount
  // that does not answer holds a worker and not the window. `question`
  // shares nothing with the caller but what it owns: once given up, it may
  // still run later.
  virtual Asked AskOffThread(const std::string& path, std::function<void()> question) {
    static_cast<void>(path);
    static_cast<void>(question);
    return Asked::kAskHere;
  }
};

}  // namespace folivant
