#pragma once
// frmRenameFile: the small modal window that asks for a new file name, in
// three modes chosen by the shared rename state its opener sets:
//
// - library mode (RenameFromLibrary): only edits the name and reports it
//   back in RenamedFileName / RenameAccepted; the library renames the
//   container itself;
// - single-page mode: renames the file of page RenamePageIndex of a book of
//   loose pictures, keeping its extension, and rewrites that page's entry;
// - all-pages mode (RenameAllPages): renames every page file to the typed
//   prefix followed by the page number, padded to the width the page count
//   needs, and the page's own extension.
//
// The page modes exist only while loose pictures are open: in any other
// document the window closes at load and nothing is shown. A rename never
// replaces an existing file, and a name that is not one usable file name
// (pasted "/", NUL, "." or "..", more than 255 bytes) is refused before
// anything is renamed. The name box offers the old name with its own bytes
// (they need not be UTF-8): left as offered it renames nothing, and edited
// it keeps the bytes of the parts the reader left alone. After renaming,
// the page modes renew the side page list and the main window's caption
// through the opener's callback; a run stopped by Cancel renews them too,
// so they show the names the run gave.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace folivant {

class PageListControl;

// The rename state the openers share with the window.
struct RenameDialogShared {
  // Library mode, and the old name (without extension) it shows.
  bool RenameFromLibrary = false;
  std::string RenameSourceName;
  // Set by OK: the name the name box stands for (the old name's own bytes
  // where the reader left it alone), and that OK was pressed. Loading
  // clears RenameAccepted.
  std::string RenamedFileName;
  bool RenameAccepted = false;
  // All-pages mode, and the 0-based page of single-page mode.
  bool RenameAllPages = false;
  int RenamePageIndex = 0;
};

// The program's one rename state.
RenameDialogShared& RenameShared();

// What the page modes work on.
struct RenamePageContext {
  // The page list (full paths of the pictures).
  PageListControl* pages = nullptr;
  // DocumentKind of the open document; the page modes need 1 (pictures).
  int document_kind = -1;
  // Rewrites the side page list from the page list and renews the main
  // window's caption (FP_ActualizarListBox, GetFileNameCaption,
  // SetFrmMainCaption).
  std::function<void()> renew_list_and_caption;
};

class frmRenameFile : public QDialog {
  Q_OBJECT

 public:
  // The most characters the name box takes.
  static constexpr int kMaxNameCharacters = 100;

  // Runs Form_Load. `owner` is the window it is centred on and whose
  // "always on top" item it follows.
  frmRenameFile(QWidget* owner, RenameDialogShared& shared, RenamePageContext context = {});

  // True when loading closed the window (a page mode without loose
  // pictures, or a page that is not in the list): it must not be shown.
  bool ClosedAtLoad() const { return closed_at_load_; }

  // The caption and texts in the active language, and the common fonts.
  Q_INVOKABLE void Uploadlanguage();

  void cmdAceptar_Click();
  void cmdCancelar_Click();
  // Every way of closing without OK counts as Cancel.
  void reject() override;

  // The yield of the all-pages run after each progress text; the message
  // loop by default. Tests step the run through it.
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }

  QLabel* lblOldName = nullptr;
  QLabel* Image1 = nullptr;
  QLineEdit* txtNewName = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void RenameSinglePage();
  void RenameAll();
  // OK did nothing: the name box and OK take input again.
  void EnableInput();
  // A name that cannot be a file name: nothing is renamed.
  void RefuseName();
  // Closes after OK (not a Cancel).
  void CloseAfterOk();
  void RenewListAndCaption();

  RenameDialogShared& shared_;
  RenamePageContext context_;
  QPointer<QWidget> owner_;
  bool stop_ = false;
  bool closed_at_load_ = false;
  std::function<void()> yield_;
};

// The page modes, as the main window's rename command opens them: shows the
// window modally over `owner` for page `page_index` (0-based) or, with
// `rename_all`, for every page. Returns at once when the document is not a
// book of loose pictures.
void ShowRenameDialog(QWidget& owner, PageListControl& pages, int document_kind, bool rename_all,
                      int page_index, std::function<void()> renew_list_and_caption);

// Library mode: shows the window with `source_name` as the old name. True
// when OK was pressed; `new_name` then holds the name the box stands for. Nothing on disk
// or in the page list changes.
bool ShowLibraryRenameDialog(QWidget& owner, const std::string& source_name, std::string& new_name);

}  // namespace folivant
