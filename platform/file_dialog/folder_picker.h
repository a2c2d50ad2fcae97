#pragma once
// The folder picker's dialog, which PickFolder (folder_dialog.h)
// shows: a tree of folders on a FolderModel, read as each folder is opened
// and off the interface thread, so the dialog comes up at once and stays
// usable while a folder is slow or never answers. The tree follows its open
// folders: a folder made or removed there comes or goes by itself.
//
// Besides the tree: a path line (txtBrowseInfo) that completes typed
// folders and an include-subfolders box (chkRecursive) on request, "New
// Folder" as a button and in the tree's context menu, hidden folders on
// request (context menu, Ctrl+H), and a line saying why the selected or
// just opened folder could not be read.
//
// Return acts once. In the tree it accepts the selection. In the path line
// it selects a typed folder that is not the selection yet, and only that;
// once the line names the selection (or is empty) it accepts. OK accepts
// what the line names when that is a folder. A typed path that is no
// folder, at a Return or at OK, is said in a box; the line keeps it and
// the dialog stays.
//
// Whether the start folder or a typed path is a folder is asked off the
// interface thread (path_probe.h): a path on a mount that does not answer
// holds the question, never the picker. A Return or OK given meanwhile acts
// once the answer comes, if the line still says the same.
// New Folder makes its folder in the folder selected, or in the one such a
// Return asked for while that one has not answered yet: the making waits
// for it (new_folder_prompt.h). A path typed without a Return is not taken.
#include <QDialog>
#include <QModelIndex>
#include <string>
#include <vector>

#include "platform/answering/path_probe.h"
#include "platform/file_dialog/folder_dialog.h"

class QAction;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace folivant::platform {

class FolderModel;

class FolderPicker final : public QDialog {
  Q_OBJECT
  // Asking(), for tests that wait for the dialog to settle.
  Q_PROPERTY(bool asking READ Asking)

 public:
  // `current_path` is the path kept between pickers (BrowseCurrentPath):
  // the path line starts with it and the picker keeps it up to date with
  // the selection and the reader's typing.
  FolderPicker(const PickFolderRequest& request, std::string& current_path, QWidget* parent = nullptr);
  ~FolderPicker() override;

  // The result once the dialog has been accepted.
  std::string Chosen() const;
  // The box's state, `otherwise` without the box.
  bool Recursive(bool otherwise) const;

  // Whether the picker awaits what a path is: the start folder, the path
  // line's.
  bool Asking() const;

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Selects the first of `candidates` (absolute) and goes on to the next
  // when it proves no folder; the current directory after the last.
  void StartIn(std::vector<std::string> candidates);
  void SelectFolder(const std::string& path);
  void SelectionChanged(const QModelIndex& current);
  void Expanded(const QModelIndex& index);
  void Loaded(const QByteArray& path);
  void ShowReadError();
  void NewFolder();
  void TreeReturn();
  void ActOnLine(bool ok);
  // Asks what the line's `typed` path is, unless that is asked already;
  // once it answers as a folder, selects it, or with `then_accept` (or an
  // earlier OK for the same text) accepts it.
  void AskTyped(const std::string& typed, bool then_accept);
  void SayNotFound(const std::string& typed);

  void SetLineText(const std::string& path);
  std::string LinePath() const;
  bool LineNames(const std::string& folder) const;
  void PathLineChanged(const QString& text);
  void OkFollowsSelection();

  bool option_;
  bool resizable_;
  std::string& current_path_;
  bool setting_line_ = false;
  // A New Folder is under way (its prompt up, or the folder being made):
  // another waits for its end.
  bool making_folder_ = false;
  // The path line's bytes at its last Return or OK that asked what they
  // name, whose answer return_probe_ may still await, and whether an OK
  // was among them: the answer then accepts rather than selects.
  std::string line_return_;
  bool accept_line_ = false;
  // The folder the read-error line is about: the one selected or opened
  // last.
  std::string reported_;
  // The folders on the way to a folder the picker selected itself, whose
  // rows are still to come: each arrival may push the selection out of
  // sight, so the tree scrolls back to it.
  std::vector<std::string> scroll_pending_;

  FolderModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLineEdit* path_line_ = nullptr;
  QLabel* error_label_ = nullptr;
  QCheckBox* box_ = nullptr;
  QPushButton* new_folder_button_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QAction* new_folder_action_ = nullptr;
  QAction* hidden_action_ = nullptr;
  QMenu* menu_ = nullptr;

  // Whether the start folder is one; what the path line names, for its
  // typing and for its Return.
  PathProbe start_probe_{this};
  PathProbe line_probe_{this};
  PathProbe return_probe_{this};
};

}  // namespace folivant::platform
