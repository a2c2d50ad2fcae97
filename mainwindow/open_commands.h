#pragma once
// The File menu's open commands, drag and drop onto the window, and the
// previous- and next-container commands. Each hands its paths to the
// opening engine (OpenDocument, OpenFolderAsBook) and does around it what
// the command needs: the file and folder dialogs with their remembered
// folders and filter, the modal-dialog steps, the hand-off value and the
// drop state.
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_handoff.h"
#include "containers/opening_state.h"
#include "containers/page_list_control.h"
#include "mainwindow/modal_dialog_protocol.h"

namespace folivant {

class OpeningEngine;
class OpeningGate;
class frmMain;

// The catalogue keys and filters of the three file dialogs.
inline constexpr char kOpenImageTitleKey[] = "FRM1_MENU_OPENIMAGE";
inline constexpr char kOpenPdfTitleKey[] = "FRM1_MENU_OPENPDF";
inline constexpr char kOpenContainerTitleKey[] = "FRM1_MENU_OPENCOMPRESSEDFILE";
inline constexpr char kOpenFolderTitleKey[] = "FRM6_TITLE";
inline constexpr char kIncludeSubfoldersKey[] = "FRM1_MENU_OPENDIRECTORYRECURSIVE";

class OpenCommands {
 public:
  // The open dialogs run inside `dialogs`' steps; each command publishes
  // the hand-off handle after its dialog by a rule of its own.
  // `viewing_session` gives the number of the document on view, counted
  // up by every document shown (PageViewer::ViewingSession).
  // `gate` is the engine's door, through which the neighbour steps ask
  // about the container's folder before they list it.
  OpenCommands(frmMain& window, OpeningEngine& engine, OpeningGate& gate, PageListControl& pages,
               OpeningState state, ModalDialogProtocol& dialogs, std::function<unsigned()> viewing_session);

  // Pictures: one or several chosen in one dialog; all but the last are
  // queued, the last shows the queue at once. Also run by the side list's
  // add-picture command.
  void MenuUnaImagen_Click();
  // A folder as a book, its subfolders included unless the reader turned
  // that off; a folder without pictures brings the dialog back.
  void MenuDirectorio_Click();
  void MenuAbrirPDF_Click();
  // A container, at its remembered page; the dialog's filter is kept.
  void MenuAbrirComprimido_Click();
  // The files and folders of a drop, in order: several join one another as
  // loose pictures; one container alone opens at its remembered page.
  void Form_OLEDragDrop(const std::vector<std::string>& files);
  // The previous or next comic container of the open container's folder.
  // A neighbour that fails to open is passed over by the next step the
  // same way from the same document: it goes on from the failed one, so a
  // damaged container never blocks the way to those beyond it. A step the
  // other way, or another document shown, starts from the open container
  // again.
  void mnuPrevCBFile_Click();
  void mnuNextCBFile_Click();

 private:
  // After a file dialog closes: the window disabled, one turn of the
  // message loop, the window enabled again.
  void AfterFileDialog();
  // Opens `folder` as a book once it has answered (see the .cpp).
  struct FolderOpen {
    bool answered = false;  // it answered, and its turn came at once
    bool folder = false;    // it is a folder
    bool opened = false;    // it gave pages
  };
  FolderOpen OpenFolder(const std::string& folder, bool recursive);

  void OpenNeighbourContainer(bool next);
  // The step from the container `open` in `folder`, once the folder has
  // answered with the container names read there (none when it could not
  // be read); nothing when another document is on view by then.
  void StepToNeighbour(const std::string& open, const std::string& folder,
                       const std::optional<std::vector<std::string>>& names, bool next);
  // Opens the neighbour `name` of `open` and notes it when it fails.
  void OpenNeighbour(const std::string& open, const std::string& folder, const std::string& name, bool next);
  // The listed name the step starts from: the neighbour that failed last
  // when the step goes on from it, else `open_name`.
  std::string NeighbourStepStart(const std::vector<std::string>& containers, const std::string& open,
                                 const std::string& open_name, bool next) const;
  int RememberedPage(const std::string& path) const;
  std::string Text(const char* key) const;
  const std::string& Line(int line) const;
  // The folders the lines name, in order, empty lines left out. Whether
  // each is there is for the dialog to find out, off the interface thread:
  // a remembered folder may be on a mount that does not answer.
  std::vector<std::string> FoldersOfLines(std::initializer_list<int> lines) const;
  bool ShowsContainerOrPdf() const;

  QPointer<frmMain> window_;
  OpeningEngine& engine_;
  OpeningGate& gate_;
  PageListControl& pages_;
  OpeningState state_;
  ModalDialogProtocol& dialogs_;
  WindowHandle handle_;
  std::function<unsigned()> viewing_session_;
  // The last neighbour that failed to open, and the step that tried it:
  // from which container, in which document session, which way.
  struct FailedNeighbour {
    std::string open;
    unsigned session = 0;
    bool next = false;
    std::string name;
  };
  std::optional<FailedNeighbour> failed_neighbour_;
};

}  // namespace folivant
