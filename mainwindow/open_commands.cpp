#include "mainwindow/open_commands.h"

#include <QApplication>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/value_helpers.h"
#include "containers/folder_scan.h"
#include "containers/opening_engine.h"
#include "imaging/viewing_state.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/neighbour_container.h"
#include "mainwindow/opening_gate.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_kind.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "settings/list_box.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "viewer/page_view.h"

namespace folivant {
using platform::GetFileNamePart;
using platform::GetFolderPartOrPath;

namespace {

// The filters of the picture and container dialogs: the text shown and the
// patterns.
const std::vector<std::pair<std::string, std::string>> kPictureFilters = {
    {"*jpg;*.jpeg;*bmp;*.png;*.tif;*.gif", "*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.gif"}};
const std::vector<std::pair<std::string, std::string>> kPdfFilters = {{"*.pdf", "*.pdf"}};
const std::vector<std::pair<std::string, std::string>> kContainerFilters = {
    {"*.cbr;*.cbz;*.cba;*.cb7;*.rar;*.zip;*.ace;*.7z", "*.cbr;*.cbz;*.cba;*.cb7;*.rar;*.zip;*.ace;*.7z"},
    {"*.cbr;*.cbz;*.cba;*.cb7", "*.cbr;*.cbz;*cba;*cb7"},
    {"*.rar;*.zip;*.ace;*7z", "*.rar;*.zip;*.ace;*.7z"},
    {"All files(*.*)", "*.*"},
};

// The dialog starts in the first of `folders` that is a folder.
template <typename Request>
void StartIn(Request& request, const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  request.start_folder = folders.front();
  request.fallback_folders.assign(folders.begin() + 1, folders.end());
}

}  // namespace

OpenCommands::OpenCommands(frmMain& window, OpeningEngine& engine, OpeningGate& gate, PageListControl& pages,
                           OpeningState state, ModalDialogProtocol& dialogs, std::function<unsigned()> viewing_session)
    : window_(&window),
      engine_(engine),
      gate_(gate),
      pages_(pages),
      state_(state),
      dialogs_(dialogs),
      handle_(dialogs.Handle()),
      viewing_session_(std::move(viewing_session)) {}

void OpenCommands::AfterFileDialog() {
  if (!window_) return;
  window_->setEnabled(false);
  QCoreApplication::processEvents();
  if (window_) window_->setEnabled(true);
}

// ---- Helpers ----------------------------------------------------------------------

int OpenCommands::RememberedPage(const std::string& path) const {
  MainWindowServices* services = window_ ? window_->Context().services : nullptr;
  return services ? services->GetRememberedPage(path) : 1;
}

std::string OpenCommands::Text(const char* key) const {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  return catalogue ? catalogue->GetString(key) : std::string(key);
}

const std::string& OpenCommands::Line(int line) const { return state_.store->Line(line); }

std::vector<std::string> OpenCommands::FoldersOfLines(std::initializer_list<int> lines) const {
  std::vector<std::string> folders;
  for (const int line : lines) {
    if (!Line(line).empty()) folders.push_back(Line(line));
  }
  return folders;
}

bool OpenCommands::ShowsContainerOrPdf() const {
  return *state_.DocumentKind == kDocumentContainer || *state_.DocumentKind == kDocumentPdf;
}

// ---- Pictures ---------------------------------------------------------------------

void OpenCommands::MenuUnaImagen_Click() {
  if (!window_) return;
  const ModalDialogRun run = dialogs_.BeginModalDialog(true);
  platform::OpenFilesDialogRequest request;
  request.title = Text(kOpenImageTitleKey);
  request.filters = kPictureFilters;
  request.filter_index = 1;
  request.multiple = true;
  if (Line(CfgNoRememberedFolders) != "1") {
    StartIn(request, FoldersOfLines({CfgLastImageDialogFolder, CfgLastOpenedFolder}));
  }
  const platform::OpenFilesDialogResult chosen = platform::ShowOpenFilesDialog(request, window_);
  AfterFileDialog();
  if (!window_) return;
  if (chosen.paths.size() > 1) {
    // All but the last wait in the queue; the last shows them. An Escape
    // while one waits for its path gives up the rest too.
    const OpeningGate::Batch batch(gate_);
    for (std::size_t i = 0; i < chosen.paths.size(); ++i) {
      const bool last = i + 1 == chosen.paths.size();
      engine_.OpenDocument(chosen.paths[i], true, false, last ? kPictureNow : kPictureQueued, 1, false);
    }
    state_.store->ChangeLine(CfgLastImageDialogFolder, chosen.folder);
  } else if (chosen.paths.size() == 1 && !chosen.paths.front().empty()) {
    const std::string& path = chosen.paths.front();
    engine_.OpenDocument(path, true, false, kPictureNow, 1, false);
    state_.store->ChangeLine(CfgLastImageDialogFolder, GetFolderPartOrPath(path));
  }
  if (!window_) return;
  dialogs_.Republish(run, RepublishRule::Strict);
  dialogs_.Restore(run);
}

// ---- A folder ---------------------------------------------------------------------

void OpenCommands::MenuDirectorio_Click() {
  if (!window_) return;
  const ModalDialogRun run = dialogs_.BeginModalDialog(true);
  std::vector<std::string> start = Line(CfgNoRememberedFolders) != "1"
                                       ? FoldersOfLines({CfgLastOpenedFolder, CfgLastImageDialogFolder})
                                       : FoldersOfLines({CfgLastImageDialogFolder});
  try {
    for (;;) {
      platform::PickFolderRequest request;
      request.title = Text(kOpenFolderTitleKey);
      StartIn(request, start);
      request.with_recursive_option = true;
      request.recursive_caption = Text(kIncludeSubfoldersKey);
      request.recursive = Line(CfgIncludeSubfolders) != "0";
      // The check box stores its state as the reader sets it, whatever
      // the dialog's end.
      ConfigStore* store = state_.store;
      request.recursive_changed = [store](bool on) { store->ChangeLine(CfgIncludeSubfolders, on ? "1" : "0"); };
      const platform::PickFolderResult chosen = platform::PickFolder(request, window_);
      if (!window_) return;
      if (chosen.recursive != (Line(CfgIncludeSubfolders) != "0")) {
        state_.store->ChangeLine(CfgIncludeSubfolders, chosen.recursive ? "1" : "0");
      }
      if (chosen.folder.empty()) break;
      const FolderOpen outcome = OpenFolder(chosen.folder, Line(CfgIncludeSubfolders) != "0");
      if (!window_) return;
      // Given up, not answering, or left to its turn behind an open under
      // way: the command ends.
      if (!outcome.answered) break;
      // A typed folder comes back as typed: one that does not exist brings
      // the dialog back.
      if (!outcome.folder) continue;
      start = {chosen.folder};
      if (outcome.opened) break;
    }
    if (ShowsContainerOrPdf()) {
      WithdrawActiveWindowHandleIfOwn(handle_);
    } else {
      PublishActiveWindowHandleIfNone(handle_);
    }
  } catch (const std::exception&) {
    // An unexpected failure ends the command; the steps below still run.
  }
  dialogs_.Restore(run);
}

// The folder is asked what it is and, being one, scanned for its pictures on
// a worker, through the gate: a folder on a mount that does not answer
// holds the worker, the window shows the busy pointer and Escape gives the
// open up. The scan's stop request and loading caption belong to a scan of
// the interface thread: this one answers as a whole.
OpenCommands::FolderOpen OpenCommands::OpenFolder(const std::string& folder, bool recursive) {
  auto outcome = std::make_shared<FolderOpen>();
  auto listed = std::make_shared<std::vector<std::string>>();
  const auto read_folder = [folder, recursive, listed] {
    const platform::PathExamined examined = platform::ExaminePath(folder);
    if (examined.kind == platform::PathKind::kFolder) {
      WorkerScanProgress progress;
      ScanFolderForPages(folder, recursive, *listed, progress);
    }
    return examined;
  };
  gate_.Ask(folder, read_folder, [this, folder, outcome, listed](const platform::PathExamined& examined) {
    outcome->answered = true;
    outcome->folder = examined.kind == platform::PathKind::kFolder;
    if (outcome->folder) outcome->opened = engine_.OpenListedFolderAsBook(folder, std::move(*listed));
  });
  return *outcome;
}

// ---- A PDF file -------------------------------------------------------------------

void OpenCommands::MenuAbrirPDF_Click() {
  if (!window_) return;
  const ModalDialogRun run = dialogs_.BeginModalDialog(false);
  platform::OpenFilesDialogRequest request;
  request.title = Text(kOpenPdfTitleKey);
  request.filters = kPdfFilters;
  request.filter_index = 0;
  if (Line(CfgNoRememberedFolders) != "1") StartIn(request, FoldersOfLines({CfgLastPdfFolder}));
  const platform::OpenFilesDialogResult chosen = platform::ShowOpenFilesDialog(request, window_);
  AfterFileDialog();
  if (!window_) return;
  if (!chosen.paths.empty() && !chosen.paths.front().empty()) {
    const std::string& path = chosen.paths.front();
    state_.store->ChangeLine(CfgLastPdfFolder, GetFolderPartOrPath(path));
    engine_.OpenDocument(path, true, false, kPictureQueued, 1, false);
    if (!window_) return;
  }
  dialogs_.Republish(run, RepublishRule::Loose);
  dialogs_.Restore(run);
}

// ---- A container ------------------------------------------------------------------

void OpenCommands::MenuAbrirComprimido_Click() {
  if (!window_) return;
  const int stored_filter = ParseLong(Line(CfgOpenContainerFilter)).value_or(0);
  const ModalDialogRun run = dialogs_.BeginModalDialog(true);
  platform::OpenFilesDialogRequest request;
  request.title = Text(kOpenContainerTitleKey);
  request.filters = kContainerFilters;
  request.filter_index = stored_filter;
  if (Line(CfgNoRememberedFolders) != "1") StartIn(request, FoldersOfLines({CfgLastContainerFolder}));
  const platform::OpenFilesDialogResult chosen = platform::ShowOpenFilesDialog(request, window_);
  AfterFileDialog();
  if (!window_) return;
  const bool confirmed = !chosen.paths.empty() && !chosen.paths.front().empty();
  if (confirmed && chosen.filter_index != stored_filter) {
    state_.store->ChangeLine(CfgOpenContainerFilter, std::to_string(chosen.filter_index));
  }
  if (confirmed) {
    const std::string& path = chosen.paths.front();
    engine_.OpenDocument(path, true, false, kPictureQueued, [this, path] { return RememberedPage(path); }, false);
    if (!window_) return;
  }
  if (ShowsContainerOrPdf()) WithdrawActiveWindowHandleIfOwn(handle_);
  dialogs_.Restore(run);
}

// ---- Drag and drop ----------------------------------------------------------------

void OpenCommands::Form_OLEDragDrop(const std::vector<std::string>& files) {
  const std::size_t n = files.size();
  if (n == 0) return;
  state_.pictures->QueuedPageNumber = pages_.ListCount() + 1;
  state_.globals->DropInProgress = true;
  // The files go to the engine one at a time, each once the one before has
  // had its answer: an Escape while one waits gives up the rest too.
  const OpeningGate::Batch batch(gate_);
  try {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      engine_.OpenDocument(files[i], true, false, kPictureQueued, 1, i > 0);
    }
    // One container alone opens at its remembered page, looked up once the
    // opening has asked about the path.
    const std::string last = files.back();
    engine_.OpenDocument(
        last, true, false, kPictureNow, [this, last, n] { return n == 1 ? RememberedPage(last) : 1; }, n > 1);
  } catch (const std::exception& error) {
    // What was handed over before the failure stays open.
    state_.globals->DropInProgress = false;
    platform::ShowMessageBox(kProductName, error.what(), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             window_);
    return;
  }
  state_.globals->DropInProgress = false;
}

// ---- Previous and next container ---------------------------------------------------

void OpenCommands::mnuPrevCBFile_Click() { OpenNeighbourContainer(false); }
void OpenCommands::mnuNextCBFile_Click() { OpenNeighbourContainer(true); }

std::string OpenCommands::NeighbourStepStart(const std::vector<std::string>& containers, const std::string& open,
                                             const std::string& open_name, bool next) const {
  if (!failed_neighbour_) return open_name;
  const FailedNeighbour& failed = *failed_neighbour_;
  // Only the same way from the same document on view, and only while the
  // failed one is still listed: otherwise its place in the folder is lost.
  const bool same_step = failed.open == open && failed.next == next && failed.session == viewing_session_();
  const bool listed = std::find(containers.begin(), containers.end(), failed.name) != containers.end();
  return same_step && listed ? failed.name : open_name;
}

void OpenCommands::OpenNeighbourContainer(bool next) {
  if (*state_.DocumentKind != kDocumentContainer || window_.isNull() || window_->Context().resources == nullptr) {
    return;
  }
  const std::string open = pages_.Tag();
  const std::string folder = GetFolderPartOrPath(open);
  // The folder is read on a worker, so that a mount that does not answer
  // holds the worker; its listing is handed to the step, which does not
  // read the folder again.
  FileListBox& listed = window_->Context().resources->FileCbFilesInFolder();
  auto names = std::make_shared<std::optional<std::vector<std::string>>>();
  const auto read_folder = [folder, pattern = listed.Pattern(), names] {
    *names = FileListBox::ReadNames(folder, pattern);
    return platform::ExaminePath(folder);
  };
  gate_.Ask(folder, read_folder, [this, open, folder, next, names](const platform::PathExamined&) {
    StepToNeighbour(open, folder, *names, next);
  });
}

void OpenCommands::StepToNeighbour(const std::string& open, const std::string& folder,
                                   const std::optional<std::vector<std::string>>& names, bool next) {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (resources == nullptr || *state_.DocumentKind != kDocumentContainer || pages_.Tag() != open) return;
  try {
    const std::string open_name = GetFileNamePart(open);
    FileListBox& listed = resources->FileCbFilesInFolder();
    listed.SetListing(folder, names);
    const std::vector<std::string> containers = ContainersInNameOrder(listed.Items());
    const std::string start = NeighbourStepStart(containers, open, open_name, next);
    failed_neighbour_.reset();
    int row = NeighbourContainerRow(containers, start, next);
    // Going on past failed neighbours may come round to the open
    // container (or to the failed one itself): the step then starts from
    // the open container again, as a first step would.
    if (start != open_name && (row < 0 || containers[static_cast<std::size_t>(row)] == open_name)) {
      row = NeighbourContainerRow(containers, open_name, next);
    }
    if (row < 0) return;
    const std::string name = containers[static_cast<std::size_t>(row)];
    // Its own question, in the gate's order, opens it.
    gate_.Ask(folder + name, [this, open, folder, name, next](const platform::PathExamined&) {
      OpenNeighbour(open, folder, name, next);
    });
  } catch (const std::exception&) {
    // A failure ends the command without a message.
  }
}

void OpenCommands::OpenNeighbour(const std::string& open, const std::string& folder, const std::string& name,
                                 bool next) {
  if (!window_ || *state_.DocumentKind != kDocumentContainer || pages_.Tag() != open) return;
  ViewerGlobals& viewer = GetViewerGlobals();
  viewer.OpeningNeighbourContainer = true;
  try {
    const std::string path = folder + name;
    // An open asked for while another is under way waits for its end,
    // so its outcome is not known here.
    const bool opens_now = !engine_.OpenUnderWay();
    const unsigned session = viewing_session_();
    engine_.OpenDocument(path, true, false, kPictureQueued, RememberedPage(path), false);
    // A failed open leaves the document on view as it was and reports
    // why; the next step this way goes on from the failed neighbour.
    if (window_ && opens_now && viewing_session_() == session && pages_.Tag() == open) {
      failed_neighbour_ = FailedNeighbour{open, session, next, name};
    }
    if (ShowsContainerOrPdf()) WithdrawActiveWindowHandleIfOwn(handle_);
  } catch (const std::exception&) {
    // A failure ends the command without a message.
  }
  viewer.OpeningNeighbourContainer = false;
}

}  // namespace folivant
