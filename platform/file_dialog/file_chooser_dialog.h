#pragma once
// The program's own file dialog, behind every open and save dialog
// (file_dialog.h, save_file_dialog.h). It reads a folder as the file
// system's bytes, so a name that is not UTF-8 is listed (shown with U+FFFD)
// and choosing it gives the exact bytes of the file chosen: each row keeps
// its name's bytes beside the text it shows, and a path is never made from
// shown text. A name the reader types is the reader's UTF-8 text.
//
// Controls by object name: lookInLabel, folderEdit (the folder shown; a
// typed folder is entered on Return), parentButton, fileList (folders first,
// then the files the selected filter passes; a double-click enters a folder
// or chooses a file), fileNameLabel, fileNameEdit (in the several-files
// mode a list of quoted names), fileTypeLabel, fileTypeCombo, acceptButton,
// cancelButton. Its texts are Qt's own dialog's, from Qt's translation, and
// follow a language switch while it is up.
#include <QDialog>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace folivant::platform {

class FileChooserDialog final : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { OpenOne, OpenSeveral, Save };
  // The row's name as the file system's bytes, kept beside its text where
  // the text would not give them back (BytesBeside, shown_text.h).
  static constexpr int kNameBytesRole = Qt::UserRole;
  // True on a folder's row.
  static constexpr int kFolderRole = Qt::UserRole + 1;

  // `filters`: each a description and ";"-separated patterns, shown as
  // "description (p1 p2)"; `filter_index` from 1 (out of range: the first).
  // The start folder, when it is no folder, is the current directory.
  FileChooserDialog(Mode mode, const QString& title, const std::vector<std::pair<std::string, std::string>>& filters,
                    int filter_index, const std::string& start_folder, QWidget* parent = nullptr);

  // The save dialog's proposed name; a path moves the dialog to its folder.
  // Left as shown, it gives its exact bytes.
  void ProposeName(const std::string& proposal);

  // Once accepted: the chosen paths, in the order given.
  const std::vector<std::string>& ChosenPaths() const { return chosen_; }
  // The folder shown (no trailing "/" but the root's).
  const std::string& Folder() const { return folder_; }
  // The filter selected, from 1; 0 without filters.
  int FilterIndex() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Retranslate();
  // Shows `folder` (bytes); false, leaving the dialog as it was, when it
  // is no folder.
  bool Enter(const std::string& folder);
  void Relist();
  void SelectionChanged();
  void RowActivated();
  // Return in the name field or the accept button.
  void TryAccept();
  void FolderTyped();
  // The names the field stands for: the picked rows' bytes while it shows
  // them unchanged, else the typed text.
  std::vector<std::string> FieldNames() const;
  void SayNotFound(const char* source_text, const std::string& path);

  Mode mode_;
  std::string folder_;
  std::vector<std::pair<std::string, std::string>> filters_;
  std::vector<std::string> chosen_;
  // What the name field was given from the rows or the proposal: the text
  // shown and the names' bytes.
  QString picked_text_;
  std::vector<std::string> picked_names_;

  QLabel* look_in_label_ = nullptr;
  QLineEdit* folder_edit_ = nullptr;
  QToolButton* parent_button_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* file_name_label_ = nullptr;
  QLineEdit* file_name_edit_ = nullptr;
  QLabel* file_type_label_ = nullptr;
  QComboBox* file_type_combo_ = nullptr;
  QPushButton* accept_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};

// "description (p1 p2)": the filter as the dialog's combo shows it, "*.*"
// shown as "*".
QString FilterCaption(const std::pair<std::string, std::string>& filter);

}  // namespace folivant::platform
