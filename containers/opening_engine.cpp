#include "containers/opening_engine.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/manage_files.h"
#include "app/product.h"
#include "app/shortcut_tables.h"
#include "app/window_helpers.h"
#include "containers/clean_path_argument.h"
#include "containers/known_reads.h"
#include "containers/page_order.h"
#include "containers/signature_correction.h"
#include "platform/file_kind.h"
#include "platform/interface_language.h"
#include "platform/path_parts.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"

namespace folivant {
using platform::GetFileNamePart;
using platform::GetFolderPartOrPath;


using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// What a path given to open names: the path itself, or, when that names
// nothing, the text cleaned as command-line text is (CleanPathArgument).
struct DocumentFound {
  std::string target;
  bool there = false;
  bool special = false;  // a named pipe, a device or a socket
  bool folder = false;
  // Why a file cannot be read (an errno value), or 0.
  int read_error = 0;
};

DocumentFound FindDocument(const std::string& path) {
  DocumentFound found{path};
  if (!PathExists(found.target)) {
    found.target = CleanPathArgument(path);
    if (!PathExists(found.target)) return found;
  }
  found.there = true;
  found.special = platform::IsSpecialFile(found.target);
  found.folder = !found.special && platform::IsFolder(found.target);
  if (!found.special && !found.folder) found.read_error = platform::FileReadError(found.target);
  return found;
}

// The container on view after a change on disk: whether it may be opened
// again (a file that is there, neither special nor a folder), and what its
// open reads first.
struct ChangedFile {
  bool openable = false;
  std::shared_ptr<const PreRead> read;
};

bool OpenableFile(const std::string& path) {
  return PathExists(path) && !platform::IsSpecialFile(path) && !platform::IsFolder(path);
}

}  // namespace

// What a failed open puts back: the state the engine changes before it
// knows whether the new document opens.
struct OpeningEngine::Snapshot {
  ArchivePasswordState password;
  std::string comment;
  ContainerInfo info;
  std::string pdf_path;
  int pdf_start_page = 1;
};

OpeningEngine::OpeningEngine(OpeningEngineParts parts, OpeningWindow* window)
    : parts_(std::move(parts)), window_(window) {
  for (std::size_t i = 0; i < parts_.backends.size(); ++i) {
    if (parts_.backends[i] == nullptr) continue;
    watched_[i] = std::make_unique<WatchedBackend>(*parts_.backends[i], watch_);
    parts_.backends[i] = watched_[i].get();
  }
}

OpeningEngine::~OpeningEngine() { watch_.SetNotice(nullptr); }

std::string OpeningEngine::Text(std::string_view key) const {
  return parts_.text ? parts_.text(key) : std::string(key);
}

OpeningEngine::Snapshot OpeningEngine::TakeSnapshot() const {
  const OpeningState& state = parts_.state;
  return {*state.password, state.details->OpenContainerComment, state.details->OpenContainerInfo,
          *state.OpenPdfPath, state.details->PdfStartPage};
}

void OpeningEngine::Restore(const Snapshot& snapshot) {
  OpeningState& state = State();
  *state.password = snapshot.password;
  state.details->OpenContainerComment = snapshot.comment;
  state.details->OpenContainerInfo = snapshot.info;
  *state.OpenPdfPath = snapshot.pdf_path;
  state.details->PdfStartPage = snapshot.pdf_start_page;
}

void OpeningEngine::RunOrWait(std::function<void()> open) {
  if (opening_) {
    waiting_.push_back(std::move(open));
    return;
  }
  opening_ = true;
  // The open starts the next document's password state before it is known
  // to open: the document on view's finished pages wait meanwhile.
  if (window_) window_->HoldDocumentWork(true);
  struct Done {
    OpeningEngine& engine;
    ~Done() {
      engine.opening_ = false;
      if (engine.window_) engine.window_->HoldDocumentWork(false);
    }
  } done{*this};
  open();
  while (!waiting_.empty()) {
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
  LetGoOfLeftContainers();
}

void OpeningEngine::LetGoOfLeftContainers() {
  const OpeningState& state = parts_.state;
  const bool container = state.DocumentKind != nullptr && *state.DocumentKind == kDocumentContainer;
  const std::string on_view = container && parts_.page_list != nullptr ? PageList().Tag() : std::string();
  for (ContainerBackend* backend : parts_.backends) {
    if (backend != nullptr) backend->LetGoOfAllBut(on_view);
  }
}

bool OpeningEngine::RunAfterOpening(std::function<void()> then) {
  if (!opening_) return false;
  waiting_.push_back(std::move(then));
  return true;
}

void OpeningEngine::OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                                 int image_mode, int page, bool append) {
  OpenDocument(path, from_this_window, bring_to_front, image_mode, [page] { return page; }, append);
}

void OpeningEngine::OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                                 int image_mode, std::function<int()> page, bool append) {
  if (!window_) return;
  auto open = [=, this] {
    const int start_page = page();
    RunOrWait([=, this] { OpenDocumentNow(path, from_this_window, bring_to_front, image_mode, start_page, append); });
  };
  if (door_) {
    door_(path, std::move(open));
  } else {
    open();
  }
}

void OpeningEngine::OpenDocumentNow(const std::string& path, bool from_this_window, bool bring_to_front,
                                    int image_mode, int page, bool append) {
  if (!window_) return;
  OpeningState& state = State();
  // The listing of the new document starts without a password and with
  // nothing reported; the state of the document on view comes back when the
  // new one does not open.
  const Snapshot before = TakeSnapshot();
  state.password->StartDocument();

  // A file the question before the open read (opening_gate.h) is a
  // regular file that is there: it is not asked of its mount again here,
  // on the interface thread.
  std::string target = path;
  const bool known_file = KnownRead(target) != nullptr;
  bool folder = false;
  int read_error = 0;
  if (!known_file) {
    // Anything else (a folder, a path the command line left blanks or
    // quotes around) is asked off the interface thread: its mount may not
    // answer.
    const std::function<DocumentFound()> find = [path] { return FindDocument(path); };
    const std::optional<DocumentFound> found = AskAbout(path, find, find);
    if (!found || !window_) {
      Restore(before);
      return;
    }
    target = found->target;
    // A named pipe, a device or a socket holds no document, and opening one
    // may wait for ever: it cannot be read, and is never opened.
    if (!found->there || found->special) {
      ShowOpeningMessage(Text("FRMMSGBOX_FILECANNOTBEREAD") + ": " + target, MsgIcon::Exclamation);
      Restore(before);
      return;
    }
    folder = found->folder;
    read_error = found->read_error;
  }

  // A container or PDF on screen stays: a request from outside gets a
  // viewer of its own.
  const int kind = *state.DocumentKind;
  if ((kind == kDocumentContainer || kind == kDocumentPdf) && !from_this_window) {
    Restore(before);
    window_->StartNewInstance(path);
    return;
  }

  const MousePointer remembered = window_->MainPointer();
  window_->SetMainPointer(MousePointer::Hourglass);

  bool opened = false;
  if (folder) {
    // A folder from this window is read with its sub-folders, one from
    // outside without them.
    opened = OpenFolderAsBook(target, "", from_this_window, from_this_window && append);
  } else {
    state.details->OpenContainerComment.clear();
    state.details->OpenContainerInfo = {};
    const std::string extension = CorrectExtensionBySignature(LowerExtension(target), target);
    switch (KindOfExtension(extension)) {
      case ExtensionKind::kPicture:
        OpenPicture(target, bring_to_front, image_mode);
        opened = true;
        break;
      case ExtensionKind::kContainer:
        if (read_error != 0) {
          // Told as what it is, not as a file of no known format, which
          // the back-end that cannot read it would say.
          ShowOpeningMessage(
              Text("FRMMSGBOX_FILECANNOTBEREAD") + ": " + target + "\n" + platform::ReasonText(read_error) + ".",
              MsgIcon::Exclamation);
          break;
        }
        opened = OpenContainer(target, extension, *FormatOfExtension(extension), bring_to_front, page);
        break;
      case ExtensionKind::kPdf:
        opened = OpenPdf(target, page);
        break;
      case ExtensionKind::kOther:
        ShowOpeningMessage(Text("FRMMSGBOX_NOTSUPPORTEDFILE"), MsgIcon::Exclamation);
        Restore(before);
        if (window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(remembered);
        return;
    }
  }
  if (!opened) Restore(before);
  // Only a container is watched.
  if (*state.DocumentKind != kDocumentContainer) watch_.Forget();
  // The window may have gone while a folder was read.
  if (!window_) return;
  CommonEnd(remembered);
}

void OpeningEngine::ReopenChangedDocument() {
  if (!window_) return;
  const std::string path = watch_.Path();
  // A reopen the door gives up (Escape while the file's mount did not
  // answer, or a mount no longer asked) is dropped unrun: the changed file
  // then stays on view with its pages refused, and the change is told again
  // at the next look at it, so that the reopen is offered once more.
  struct GivenUp {
    GivenUp(DocumentWatch& watch, std::string path) : watch(watch), path(std::move(path)) {}
    GivenUp(const GivenUp&) = delete;
    GivenUp& operator=(const GivenUp&) = delete;
    ~GivenUp() {
      if (!ran) watch.TellAgain(path);
    }
    DocumentWatch& watch;
    std::string path;
    bool ran = false;
  };
  auto given_up = std::make_shared<GivenUp>(watch_, path);
  auto reopen = [this, path, given_up] {
    given_up->ran = true;
    RunOrWait([this, path] { ReopenChangedDocumentNow(path); });
  };
  // The file is asked about through the door first, as for every open: the
  // change may be handled while the door waits for another path on a mount
  // that does not answer (the event loop runs meanwhile), and the reopen
  // then waits its turn behind that question; a stat of its own here, on
  // the interface thread, would wait for the mount (or for the worker's
  // lookup of the same path) with the window held.
  if (door_ && !path.empty()) {
    door_(path, std::move(reopen));
  } else {
    reopen();
  }
}

void OpeningEngine::ReopenChangedDocumentNow(const std::string& asked) {
  if (!window_) return;
  OpeningState& state = State();
  const std::string path = watch_.Path();
  // Another document watched since the change was asked about: a change of
  // that one has a notice of its own.
  if (path.empty() || path != asked || !watch_.KnownChanged(path)) return;
  if (*state.DocumentKind != kDocumentContainer || PageList().Tag() != path) {
    watch_.Forget();
    return;
  }
  const int page = std::max(1, *state.CurrentPage);
  // Nothing more is read from the old file: the pages being prepared, the
  // pre-extraction and the spread sampling stop here.
  window_->StopDocumentWork();

  // What the file is now, and what its open reads first, is asked off the
  // interface thread: its mount may not answer. Given up, the document is
  // closed, as one that cannot be read is: its pages fail from now on.
  // A file the door's question read is a regular file that is there: the
  // open reads what that question read, and nothing is asked again.
  std::optional<ChangedFile> changed;
  if (KnownRead(path) != nullptr) {
    changed = ChangedFile{true, nullptr};
  } else {
    changed = AskAbout<ChangedFile>(
        path,
        [path] {
          ChangedFile file{OpenableFile(path), nullptr};
          if (file.openable) file.read = PreReadFile(path);
          return file;
        },
        [path] { return ChangedFile{OpenableFile(path), nullptr}; });
  }
  if (!window_) return;
  if (!changed) {
    watch_.Forget();
    window_->CloseDocument();
    return;
  }

  const MousePointer remembered = window_->MainPointer();
  window_->SetMainPointer(MousePointer::Hourglass);
  // The file is opened afresh: its password is asked for again where it
  // has one, and what was told of the old file is forgotten.
  state.password->StartDocument();
  state.details->OpenContainerComment.clear();
  state.details->OpenContainerInfo = {};
  // The reader hears of the change before the file opened afresh asks
  // anything: before its password question where it has one, else once it
  // is shown. One message per change: a file that then does not open (the
  // question cancelled) is closed without another.
  const std::string notice = GetFileNamePart(path) + ": " + Text("MSGBOX_DOCUMENTCHANGED");
  bool told = false;
  const auto tell = [&] {
    if (told) return;
    told = true;
    // A notice, not an error: titled as the program's other notices.
    ShowOpeningMessage(kProductName, notice, MsgIcon::Exclamation);
  };
  state.password->BeforeAsking = tell;
  struct ForgetBeforeAsking {
    ArchivePasswordState& password;
    ~ForgetBeforeAsking() { password.BeforeAsking = nullptr; }
  } forget_before_asking{*state.password};
  bool opened = false;
  // A read of the file that fails while it is listed again is told with
  // its reason.
  const platform::ReadFailureWatch reads;
  if (changed->openable) {
    // The open reads what the question read of the file, not the mount.
    const KnownReadScope known(changed->read);
    const std::string extension = CorrectExtensionBySignature(LowerExtension(path), path);
    if (KindOfExtension(extension) == ExtensionKind::kContainer)
      opened = OpenContainer(path, extension, *FormatOfExtension(extension), false, page, /*quiet=*/true);
  }
  if (opened) {
    tell();
  } else {
    watch_.Forget();
    window_->CloseDocument();
    if (!told) {
      std::string text = Text("FRMMSGBOX_FILECANNOTBEREAD") + ": " + path;
      if (reads.error() != 0) text += "\n" + platform::ReasonText(reads.error()) + ".";
      ShowOpeningMessage(text, MsgIcon::Exclamation);
    }
  }
  if (window_ && window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(remembered);
}

bool OpeningEngine::OpenContainer(const std::string& path, const std::string& extension,
                                  ContainerFormat format, bool bring_to_front, int page, bool quiet) {
  window_->SetMainPointer(MousePointer::Hourglass);
  window_->SetPagePointer(MousePointer::Hourglass);
  const bool opened = ListAndShowContainer(path, extension, format, bring_to_front, page, quiet);
  if (window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(MousePointer::Arrow);
  if (window_->PagePointer() == MousePointer::Hourglass) window_->SetPagePointer(MousePointer::Default);
  return opened;
}

bool OpeningEngine::ListAndShowContainer(const std::string& path, const std::string& extension,
                                         ContainerFormat format, bool bring_to_front, int page, bool quiet) {
  OpeningState& state = State();
  ContainerBackend* backend = parts_.backends[static_cast<std::size_t>(format)];
  if (backend == nullptr) {
    if (!quiet) ShowOpeningMessage(path + ": " + Text("UNKNOWN_FORMAT"), MsgIcon::Critical);
    return false;
  }
  // The file as it is before its listing: a change after this point is
  // noticed at the first page that fails.
  const std::optional<platform::FileIdentity> identity = DocumentWatch::Identify(path);

  // Plain archive names (".zip", ".rar", ".ace", ".7z") never get a
  // description; comic names do when the reader wants descriptions and the
  // container opens at its first page.
  const bool want_info =
      !quiet && extension == ComicExtension(format) && window_->ShowFileInfoChecked() && page == 1;
  std::string info_entry;
  std::string presentation_entry;
  ListRequest request;
  request.allow_prompt = true;
  request.report_errors = !quiet;
  request.want_info = want_info;
  request.info_entry = &info_entry;
  request.presentation_entry = &presentation_entry;
  PageEntries entries;
  // The back-end has told the reader why when it fails; a listing without
  // a page cannot be shown either.
  if (!backend->List(path, entries, request) || entries.empty()) return false;

  // The document being left is still in the page list. A container opened
  // again after a change is not left: its reading and rating stay as they
  // are.
  if (!quiet) {
    window_->SaveRememberedPage();
    window_->UpdateAutomaticRating();
    state.usage->RunContainersOpened += 1;
  }

  std::vector<std::string> sorting_aid;
  std::vector<std::string> ordered;
  OrderPageList(entries, sorting_aid, ordered);
  PageList().SetItems(ordered);
  PageList().SetTag(path);
  *state.DocumentKind = kDocumentContainer;
  state.globals->LoopPages = false;
  state.details->ContainerFormat = format;
  state.store->ChangeLine(CfgLastContainerFolder, GetFolderPartOrPath(path));
  // Further launches with a path run as viewers of their own while a
  // container is shown.
  WithdrawActiveWindowHandleIfOwn(parts_.handle);
  watch_.Watch(path, identity);

  const bool show_info = want_info && !info_entry.empty() && page <= 1;
  window_->OpenViewingSession(page, show_info);
  window_->AddRecent(path);
  if (bring_to_front) {
    window_->BringMainWindowToFront();
  } else {
    window_->TakeFocus();
  }
  if (show_info) ShowDescriptionStep(path, format, *backend, info_entry);
  if (!quiet && !presentation_entry.empty()) LoadSlideShowStep(path, format, *backend, presentation_entry);
  return true;
}

bool OpeningEngine::OpenPdf(const std::string& path, int page) {
  OpeningState& state = State();
  *state.OpenPdfPath = path;
  state.details->PdfStartPage = page;
  if (window_->Minimised()) window_->Maximise();
  const bool shown = window_->ShowPdfImport();
  window_->TakeFocus();
  state.usage->RunPdfsOpened += 1;
  return shown;
}

void OpeningEngine::CommonEnd(MousePointer remembered) {
  if (window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(remembered);
  if (State().globals->PresentationActive) AskToStartSlideShow();
  LeaveFullScreenWhenNothingOpen();
}

void OpeningEngine::LeaveFullScreenWhenNothingOpen() {
  if (window_->FullScreen() && *State().DocumentKind == kDocumentNone) window_->menuFullScreen_Click();
}

void OpeningEngine::ShowOpeningMessage(const std::string& text, MsgIcon icon) {
  ShowOpeningMessage(Text("ERROR"), text, icon);
}

void OpeningEngine::ShowOpeningMessage(const std::string& title, const std::string& text, MsgIcon icon) {
  if (window_->Minimised()) window_->Maximise();
  platform::ShowMessageBox(title, text, icon, MsgButtons::Ok, MainWindowForHelpers());
  LeaveFullScreenWhenNothingOpen();
}

void OpeningEngine::AskToStartSlideShow() {
  OpeningState& state = State();
  if (window_->Minimised()) window_->Maximise();
  const ConfigLineArray& lines = state.store->ConfigLines;
  const std::string question = Text("MSGBOXPRESENTATION_OPENING") +
                               GetShortcutText(lines[CfgShortcutModifier15], lines[CfgShortcutKey15], false);
  const MsgResult answer = platform::ShowMessageBox(Text("MSGBOXSTARTPRESENTATION"), question,
                                                    MsgIcon::Question, MsgButtons::YesNo, MainWindowForHelpers());
  if (answer != MsgResult::Yes) {
    // The loaded times and wrap-around flag stay; only the offer ends.
    state.globals->PresentationActive = false;
    return;
  }
  if (window_->DoublePageChecked()) window_->menuDoublePage_Click();
  window_->DisableDoublePageCommands();
  window_->menuVerAmbos_Click();
  if (!window_->FullScreen()) window_->menuFullScreen_Click();
  window_->DisableSlideShowInterval();
  if (!window_->AutoShowChecked()) window_->menuAutoShow_Click();
}

}  // namespace folivant
