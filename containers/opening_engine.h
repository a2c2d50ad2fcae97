#pragma once
// The opening engine: the one entry through which every document reaches
// the viewer. OpenDocument decides what a path is (a folder, a container in
// one of four archive formats, a PDF file, a single picture, or something it
// cannot show), fills the page list, records the document's kind and
// starts viewing it through the window. Folders and single pictures become
// loose pictures (OpenFolderAsBook, the picture path and the queued-display
// timer's handler, loose_pictures.cpp).
//
// A failed open (a path that does not exist, a listing that fails or is
// cancelled, a format without a reader, a file of no known kind, a folder
// without pictures) leaves the document on view exactly as it was: its page
// list and Tag, its page, its kind, the published hand-off value, the
// archive password and the description fields.
//
// The engine keeps no document state of its own: everything it changes is
// shared state (OpeningState), reached through the pointers it is given.
// It shows message boxes through platform::ShowMessageBox, which wraps each
// in SuspendAlwaysOnTop.
//
// The container on view is watched (document_watch.h): the back-ends the
// engine hands out check a failing page against the file as it was
// opened. A file changed under the open document is told once: the engine
// opens it afresh at the same page (page 1 when the new one has no such
// page) and says so, or, when it can no longer be read, closes the
// document with the message of a file that cannot be read.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/instance_handoff.h"
#include "app/read_write_file.h"
#include "containers/container_backend.h"
#include "containers/document_watch.h"
#include "containers/opening_state.h"
#include "containers/opening_window.h"
#include "containers/page_list_control.h"
#include "platform/message_box.h"

namespace folivant {

// OpenDocument's image modes for a single picture (app/document_opening.h
// names them too).
inline constexpr int kPictureQueued = 1;  // shown by the queued-display timer
inline constexpr int kPictureNow = 2;     // shown at once

// The wait of the queued-display timer: every further picture within it
// restarts the wait, so a burst of pictures opens as one list.
inline constexpr int kQueuedDisplayDelayMs = 300;

// The most pages a list of loose pictures holds.
inline constexpr int kMaxLoosePictures = 9999;

struct OpeningEngineParts {
  OpeningState state;
  // PageList (the resource window's ListFilesToLoad).
  PageListControl* page_list = nullptr;
  // The archive readers, indexed by the ContainerFormat value; null for a
  // format without a reader yet (its containers are reported as of unknown
  // format).
  std::array<ContainerBackend*, 4> backends{};
  // Whether the names of the ZIP container last listed need no code-page
  // conversion; empty means false.
  std::function<bool()> zip_names_are_ansi;
  // Interface texts by key; empty gives the key itself.
  std::function<std::string(std::string_view key)> text;
  // The handle under which this main window takes hand-offs.
  WindowHandle handle = 0;
};

class OpeningEngine {
 public:
  explicit OpeningEngine(OpeningEngineParts parts, OpeningWindow* window = nullptr);
  ~OpeningEngine();
  OpeningEngine(const OpeningEngine&) = delete;
  OpeningEngine& operator=(const OpeningEngine&) = delete;

  // The main window; until it is set (and in a process without one) every
  // call does nothing.
  void SetWindow(OpeningWindow* window) { window_ = window; }
  OpeningWindow* Window() const { return window_; }
  // The container back-ends the engine lists with; the viewer extracts
  // pages through the same ones. Each is the back-end given, behind the
  // watch of the container on view.
  const std::array<ContainerBackend*, 4>& Backends() const { return parts_.backends; }
  // The handle under which this main window takes hand-offs.
  WindowHandle Handle() const { return parts_.handle; }

  // Opens `path` as the document shown, at `page` (1 = the first).
  // `from_this_window` is false for the command line and for paths handed
  // over by another launch: while a container or PDF is shown those go to a
  // new program instance. `bring_to_front` raises the main window once a
  // container shows and, for a picture, queues it as a single picture from
  // outside. `image_mode` (kPictureQueued, kPictureNow) applies to pictures;
  // `append` adds a folder opened from this window to the loose pictures
  // shown. Everything it reports, it reports in message boxes.
  // An open lets the message loop run (folder scans, message boxes, modal
  // windows); a request that arrives meanwhile (a hand-off, a drop, the
  // queued-display timer) waits and runs, in order, once the open under way
  // has ended, so two opens never interleave.
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append);
  // The same, at the page `page` gives once the path has been asked about
  // (a remembered page, which reads the file).
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    std::function<int()> page, bool append);

  // Where OpenDocument's opens go first: `door` is given the path and the
  // open, and runs the open in its turn (or gives it up). The window's
  // door asks about the path off the interface thread first. Without one,
  // the open runs at once.
  using Door = std::function<void(const std::string& path, std::function<void()> open)>;
  void SetDoor(Door door) { door_ = std::move(door); }

  // Turns the pictures of `folder` (with `recursive`, of its sub-folders
  // too) into the page list and starts viewing at the picture whose full
  // path is `page_name` (page 1 when empty or absent). With `append`, while
  // loose pictures are shown, the folder's pictures join them. True when the
  // folder gave new pages; false, with nothing changed, otherwise (a folder
  // without pictures opened on its own is reported).
  bool OpenFolderAsBook(const std::string& folder, const std::string& page_name, bool recursive,
                        bool append);
  // The same, not appending and at page 1, with the folder's pictures
  // already collected by ScanFolderForPages (run on a worker, so that a
  // folder on a mount that does not answer holds no window): the folder is
  // not read again.
  bool OpenListedFolderAsBook(const std::string& folder, std::vector<std::string> listed);

  // Called (on the thread whose extraction noticed it) when the container
  // on view has changed on disk since it was opened; the window hands the
  // change back to ReopenChangedDocument on the interface thread.
  void SetChangeNotice(std::function<void()> notice) { watch_.SetNotice(std::move(notice)); }
  // The container watched now (empty when none).
  std::string WatchedPath() const { return watch_.Path(); }
  // The viewer's look at the container on view before a page change: one
  // stat, and a change found is told as a failing page tells it.
  DocumentLook LookAtDocument(const std::string& path) { return watch_.Look(path); }
  // Whether a change of the container watched, `path`, is known already.
  bool DocumentChangeKnown(const std::string& path) const { return watch_.KnownChanged(path); }
  // The same with the file's identity found beforehand (DocumentWatch::
  // Identify, asked off the interface thread): no stat here.
  DocumentLook LookAtDocumentAs(const std::string& path, const std::optional<platform::FileIdentity>& now) {
    return watch_.LookAs(path, now);
  }
  // Handles a change of the container on view noticed since it was opened:
  // stops the work on the old file, then opens the file afresh at the page
  // on view and tells the reader (before the file's password question where
  // it has one), or closes the document and tells the reader the file
  // cannot be read: one message per change. The file is asked about
  // through the door first (SetDoor), as an open is, and the reopen then
  // waits for an open under way; it does nothing when no change is pending
  // or the container is no longer on view by then. When the door gives it
  // up, the change is told again at the next look at the file (a page
  // change), which offers the reopen once more.
  void ReopenChangedDocument();

  // While an open is under way: keeps `then` to run after it, as the
  // requests that wait for it do, and returns true; otherwise false.
  bool RunAfterOpening(std::function<void()> then);
  // Whether an open is under way (an OpenDocument asked for now waits for
  // its end).
  bool OpenUnderWay() const { return opening_; }

  // The handler of the queued-display timer: shows the queued picture (or
  // opens its folder at it), or the pictures placed by the burst. While an
  // open is under way it waits for its end as OpenDocument's requests do.
  void timerVerImagEncoladas_Timer();

 private:
  struct Snapshot;
  // Runs `open` now, or after the open under way when there is one.
  void RunOrWait(std::function<void()> open);
  // Tells the back-ends which container is on view now (none when no
  // container is), so that they let go of every other one they read: a
  // document left keeps no file open and no copy of its password.
  void LetGoOfLeftContainers();
  void OpenDocumentNow(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                       int page, bool append);
  void QueuedDisplayNow();
  class ScanProgress;

  Snapshot TakeSnapshot() const;
  void Restore(const Snapshot& snapshot);

  // Container open; true when the container is now shown.
  // `quiet`: the container is opened again after a change on disk; the
  // listing reports nothing, and neither description nor slide show is
  // offered again.
  bool OpenContainer(const std::string& path, const std::string& extension, ContainerFormat format,
                     bool bring_to_front, int page, bool quiet = false);
  bool ListAndShowContainer(const std::string& path, const std::string& extension, ContainerFormat format,
                            bool bring_to_front, int page, bool quiet);
  // Opens the changed container again, once `asked` (the path watched when
  // the change was handled) has been asked about; nothing when another
  // document is watched by then.
  void ReopenChangedDocumentNow(const std::string& asked);
  // The container's members (container_member_steps.cpp): the description
  // shown in the description window, the slide-show times loaded.
  void ShowDescriptionStep(const std::string& archive, ContainerFormat format, ContainerBackend& backend,
                           const std::string& entry);
  void LoadSlideShowStep(const std::string& archive, ContainerFormat format, ContainerBackend& backend,
                         const std::string& entry);
  // Extracts the start of `entry` (kMemberByteCap bytes) into the work
  // folder, hands the bound file and the member's own file name (in plain
  // text for ZIP and RAR) to `read`, and deletes the file again, whatever
  // happened. The local copy's name is that name cut to fit. An allocation
  // failure on the way ends the member's reading only.
  void ReadWorkFolderMember(const std::string& archive, ContainerFormat format, ContainerBackend& backend,
                            const std::string& entry,
                            const std::function<void(const CReadWriteFile& file, const std::string& local_name)>& read);
  // PDF file: handed to the import; true when it is now shown.
  bool OpenPdf(const std::string& path, int page);
  // The picture path (loose_pictures.cpp).
  void OpenPicture(const std::string& path, bool bring_to_front, int image_mode);
  void PlacePicture(const std::string& path);
  bool CollectFolderPages(const std::string& folder, const std::string& page_name, bool recursive,
                          bool append);
  // Views the collected `raw` list, of which the first `before` entries
  // were on view already (appending).
  bool ShowFolderPages(const std::string& folder, const std::string& page_name, std::vector<std::string> raw,
                       std::size_t before);

  // The end of every open that got past the dispatch: the pointer given
  // back, the slide-show question, full screen left when nothing is open.
  void CommonEnd(MousePointer remembered);
  void LeaveFullScreenWhenNothingOpen();
  // A message of the engine itself: a minimised main window is maximised
  // first, and full screen is left afterwards when nothing is open. Titled
  // as an error unless a title is given.
  void ShowOpeningMessage(const std::string& text, platform::MsgIcon icon);
  void ShowOpeningMessage(const std::string& title, const std::string& text, platform::MsgIcon icon);
  // Asks whether the slide show of the container just opened starts now.
  void AskToStartSlideShow();

  // `question`, about `path`, asked as the window asks
  // (OpeningWindow::AskOffThread): what it gave, or nothing when the open
  // was given up. `here` is asked in its place when the window asks
  // nothing itself.
  template <typename Result>
  std::optional<Result> AskAbout(const std::string& path, std::function<Result()> question,
                                 const std::function<Result()>& here) {
    auto given = std::make_shared<std::optional<Result>>();
    switch (window_->AskOffThread(path, [given, question = std::move(question)] { *given = question(); })) {
      case OpeningWindow::Asked::kAnswered:
        return std::move(*given);
      case OpeningWindow::Asked::kGivenUp:
        return std::nullopt;
      case OpeningWindow::Asked::kAskHere:
        break;
    }
    return here();
  }

  std::string Text(std::string_view key) const;
  OpeningState& State() { return parts_.state; }
  PageListControl& PageList() { return *parts_.page_list; }

  OpeningEngineParts parts_;
  // The container on view and the back-ends given, behind its watch.
  DocumentWatch watch_;
  std::array<std::unique_ptr<WatchedBackend>, 4> watched_;
  OpeningWindow* window_;
  bool opening_ = false;
  std::deque<std::function<void()>> waiting_;
  Door door_;
};

}  // namespace folivant
