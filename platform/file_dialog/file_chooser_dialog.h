#pragma once
// The program's own file dialog, behind every open and save dialog
// (open_dialogs.h, save_dialog.h). It lists a folder through the folder
// model (folder_model.h): the folder is read off the interface thread, so
// the dialog is up and answers at once while rows arrive, and a folder that
// cannot be read, or whose read hangs, holds nothing but its own list.
// Names are the file system's bytes: a name that is not UTF-8 is listed
// (shown with U+FFFD) and choosing it gives the exact bytes of the file
// chosen. A name the reader types is the reader's UTF-8 text; a name given
// by a row or a completion and then edited keeps the bytes of the parts the
// reader left alone (the field keeps them as shown_text.h does).
//
// Controls by object name: placesList (the places of places.h; a click
// enters one), lookInLabel, lookInCombo (the folders visited; its field
// folderEdit shows the folder and enters a typed one on Return),
// backButton, forwardButton, parentButton, newFolderButton (save only),
// fileList (name, size, type, date; a header click sorts, folders first),
// readErrorLabel (why the folder could not be read), fileListMenu (the
// list's context menu), fileNameLabel, fileNameEdit (in the several-files
// mode a list of quoted names), completionPopup (what the name and folder
// fields offer for the text typed), fileTypeLabel, fileTypeCombo, acceptButton,
// cancelButton. Keys: Alt+Left, Alt+Right, Alt+Up anywhere; Backspace in the
// list goes up; Ctrl+H shows hidden files. Return does one thing: on a
// folder it enters it, on a file name it accepts.
//
// What a typed name or folder is, and whether the start folder (or the
// proposed name's folder) is one, is asked off the interface thread
// (path_probe.h): a path on a mount that does not answer holds the
// question, never the dialog. A Return given meanwhile acts once its answer
// comes, if the field still says the same. New Folder makes its folder in
// the folder shown, or in the one a Return in "Look in" asked for while
// that one has not answered yet: the making waits for it
// (new_folder_prompt.h). A folder typed there without a Return is not
// taken.
//
// Its texts are Qt's own dialog's, from Qt's translation, and follow a
// language switch while it is up. The last size a chooser closed with is the
// size of the next one the program shows; the read-error line takes its
// room from the list, never growing the dialog.
#include <QDialog>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "platform/answering/path_probe.h"
#include "platform/file_dialog/folder_history.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;

namespace folivant::platform {

class FolderModel;
class PathCompleter;
class PlacesView;

class FileChooserDialog final : public QDialog {
  Q_OBJECT
  // Asking(), for tests that wait for the dialog to settle.
  Q_PROPERTY(bool asking READ Asking)

 public:
  enum class Mode { OpenOne, OpenSeveral, Save };

  // `filters`: each a description and ";"-separated patterns, shown as
  // "description (p1 p2)"; `filter_index` from 1 (out of range: the first).
  // `start_folders`: the folders to start in, in order; the dialog starts in
  // the first that is a folder, and in the current directory when none is.
  // It shows the first at once and goes on to the next when the first
  // proves no folder, leaving no step behind.
  FileChooserDialog(Mode mode, const QString& title, const std::vector<std::pair<std::string, std::string>>& filters,
                    int filter_index, const std::vector<std::string>& start_folders, QWidget* parent = nullptr);
  FileChooserDialog(Mode mode, const QString& title, const std::vector<std::pair<std::string, std::string>>& filters,
                    int filter_index, const std::string& start_folder, QWidget* parent = nullptr);
  ~FileChooserDialog() override;

  // The save dialog's proposed name, given before the dialog is shown; a
  // path starts the dialog in its folder, which goes before the start
  // folders (and gives way to them should it prove no folder). Left as
  // shown, the name gives its exact bytes.
  void ProposeName(const std::string& proposal);

  // Once accepted: the chosen paths, in the order given.
  const std::vector<std::string>& ChosenPaths() const { return chosen_; }
  // The folder shown (no trailing "/" but the root's).
  const std::string& Folder() const { return folder_; }
  // The filter selected, from 1; 0 without filters.
  int FilterIndex() const;
  // Whether the dialog awaits what a path is: the start folder, a typed
  // folder or name.
  bool Asking() const;

  void done(int result) override;

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void Retranslate();
  int DateColumnWidth() const;
  // Shows the first of `candidates` (absolute) and goes on to the next when
  // it proves no folder; the current directory after the last.
  void StartIn(std::vector<std::string> candidates);
  // Goes to `folder` (absolute bytes), a step in the history.
  void Enter(const std::string& folder);
  // Shows `folder` in the list and the controls around it.
  void Show(const std::string& folder);
  void FillLookIn();
  void UpdateNavigation();
  void UpdateReadError();
  void ApplyFilter();
  void SelectionChanged();
  // Return or Enter in the list, a double-click on a row.
  void ListReturn();
  void RowDoubleClicked(const QModelIndex& row);
  // Return in the name field, the accept button: acts once what the names
  // are is known.
  void TryAccept();
  void Accept(std::vector<std::string> paths, const std::string& folder, const std::vector<PathExamined>& kinds);
  // Return in the "Look in" field.
  void FolderTyped();
  void NewFolder();
  void ShowListMenu(const QPoint& where);
  // The paths the name field stands for: the picked rows' (or the
  // proposal's) while the field's bytes are still those they gave it, in
  // the folder shown; else those the field's bytes name, typed paths.
  std::vector<std::string> FieldPaths() const;
  void ClearPicked();
  // Empties the name field, with the bytes it kept and the rows picked.
  void ClearName();
  void SayNotFound(const char* source_text, const std::string& path);

  Mode mode_;
  std::string folder_;
  // The start folders given, absolute.
  std::vector<std::string> start_candidates_;
  FolderHistory history_;
  std::vector<std::pair<std::string, std::string>> filters_;
  std::vector<std::string> chosen_;
  // What the name field was given from the rows or the proposal: the bytes
  // the field stood for then, and the names' bytes, in the folder shown. A
  // text that shows alike but stands for other bytes (pasted over it) is
  // no longer theirs.
  std::string picked_bytes_;
  std::vector<std::string> picked_names_;
  // A New Folder is under way (its prompt up, or the folder being made):
  // another waits for its end.
  bool making_folder_ = false;
  // The "Look in" field's bytes at its last Return and the folder they named,
  // whose answer typed_probe_ may still await.
  std::pair<std::string, std::string> typed_return_;

  FolderModel* model_ = nullptr;
  QLabel* look_in_label_ = nullptr;
  QComboBox* look_in_combo_ = nullptr;
  QLineEdit* folder_edit_ = nullptr;
  QAction* back_action_ = nullptr;
  QAction* forward_action_ = nullptr;
  QAction* parent_action_ = nullptr;
  QAction* hidden_action_ = nullptr;
  QAction* new_folder_action_ = nullptr;
  QToolButton* back_button_ = nullptr;
  QToolButton* forward_button_ = nullptr;
  QToolButton* parent_button_ = nullptr;
  QToolButton* new_folder_button_ = nullptr;
  QSplitter* splitter_ = nullptr;
  PlacesView* places_ = nullptr;
  QTreeView* list_ = nullptr;
  QLabel* read_error_label_ = nullptr;
  QMenu* list_menu_ = nullptr;
  QLabel* file_name_label_ = nullptr;
  QLineEdit* file_name_edit_ = nullptr;
  PathCompleter* name_completer_ = nullptr;
  PathCompleter* folder_completer_ = nullptr;
  QLabel* file_type_label_ = nullptr;
  QComboBox* file_type_combo_ = nullptr;
  QPushButton* accept_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;

  // Whether the start folder is one; what a folder typed into "Look in" is;
  // what the names to accept are.
  PathProbe start_probe_{this};
  PathProbe typed_probe_{this};
  PathProbe accept_probe_{this};
};

// "description (p1 p2)": the filter as the dialog's combo shows it, "*.*"
// shown as "*".
QString FilterCaption(const std::pair<std::string, std::string>& filter);

}  // namespace folivant::platform
