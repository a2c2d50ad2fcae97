#pragma once
// frmSelectFiles: the file-list picker. The reader builds an ordered list of
// picture files from any folders (a drive list of the mounted volumes, a
// folder list and the pictures of the highlighted folder on the left, the
// chosen files in the middle, a preview on the right) and opens that list
// as a book of loose pictures.
//
// The chosen files are kept as full paths (ChosenFiles) in step with the
// names FileList shows: row i of FileList is path i. At most 9,999 files are
// chosen and none twice (paths compare exactly, letter case included).
//
// The file system is asked off the interface thread only (a folder may lie
// on a mount that does not answer): the lists show a folder's rows once it
// has answered, a drive is gone to once it answers whether it can be read,
// a preview shows once its picture is decoded, and the pages pre-filled and
// the files OK opens are checked the same way, the window answering
// meanwhile.
//
// OK opens the chosen files that still exist, in the list's order, through
// the opener's callback; when none exists any more the window closes and
// nothing is opened, so the page list keeps the document still shown.
// Cancel and Escape close without opening. Configuration line 3 follows the
// folders looked at; line 9 keeps the preview box.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/file_list_picker_choice.h"
#include "authoring/file_list_picker_folders.h"
#include "authoring/file_list_picker_volumes.h"
#include "platform/answering/path_probe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QImage;
class QLabel;
class QListWidget;
class QPushButton;

namespace folivant {

struct ConfigStore;
class FilterLibrary;

struct FilePickerContext {
  // Lines 2, 3, 9 and 242 are read and written here.
  ConfigStore* store = nullptr;
  // DocumentKind and the page list of the document shown: loose pictures
  // (kind 1) pre-fill the chosen list with their pages that still exist.
  int document_kind = -1;
  std::vector<std::string> pages;
  // OK with files left: opens `paths` as a book of loose pictures starting
  // at page 1 (remembers the page of the document being left, replaces the
  // page list, sets DocumentKind to 1, opens the viewing session).
  std::function<void(const std::vector<std::string>& paths)> open_list;
  // The drive list; empty takes the mounted volumes, the root at once and
  // each other one as it answers whether it is one.
  std::vector<PickerVolume> volumes;
  // The EXIF turn of the preview; null takes the program's library.
  FilterLibrary* library = nullptr;
};

class frmSelectFiles : public QDialog {
  Q_OBJECT
  Q_PROPERTY(bool asking READ Asking)

 public:
  // Runs Form_Load. `owner` is the window it is centred on and whose
  // "always on top" item it follows.
  frmSelectFiles(QWidget* owner, FilePickerContext context);
  ~frmSelectFiles() override;

  Q_INVOKABLE void Uploadlanguage();

  void cmdAdd_Click();
  void cmdAddAll_Click();
  void cmdRemove_Click();
  void cmdRemoveAll_Click();
  void cmdSubir_Click();
  void cmdBajar_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void chkPreview_Click();
  // Every way of closing without OK counts as Cancel.
  void reject() override;

  // The chosen files, path i behind row i of FileList.
  const ChosenFiles& Chosen() const { return chosen_; }
  // The folder whose pictures FileSource lists.
  const std::string& SourceFolder() const { return source_folder_; }
  // Whether the file system is still being asked: the remembered folders
  // (the picker starts in home and goes on to the first of them that is a
  // folder once they answer), the rows of the folders shown, a drive
  // chosen, the pre-filled pages, the preview's picture, OK's check. (The volumes join the drive
  // list as each answers, which one that does not answer never does.)
  bool Asking() const;
  // What OK opened (the existing chosen files, in order); empty before OK
  // or when none was left.
  const std::vector<std::string>& Opened() const { return opened_; }

  QGroupBox* Frame1 = nullptr;
  QComboBox* Drive1 = nullptr;
  QListWidget* Dir1 = nullptr;
  QListWidget* FileSource = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdAddAll = nullptr;
  QGroupBox* Frame2 = nullptr;
  QListWidget* FileList = nullptr;
  QPushButton* cmdRemove = nullptr;
  QPushButton* cmdRemoveAll = nullptr;
  QPushButton* cmdSubir = nullptr;
  QPushButton* cmdBajar = nullptr;
  QLabel* PicturePreview = nullptr;
  QLabel* ImagePreview = nullptr;
  QLabel* PicturePreviewAux = nullptr;
  QCheckBox* chkPreview = nullptr;
  QLabel* PictureSelectRotarAux = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void Form_Load();
  // Asks off this thread whether each volume of the mount table is one;
  // each joins the drive list as it answers.
  void AskVolumes();
  void VolumeAnswered(const PickerVolume& volume);
  // Shows `folder` as the folder list's current folder (its ancestors above
  // it, its subfolders below), highlighted.
  void OpenFolder(const std::string& folder);
  void SubfoldersListed(const std::vector<std::string>& names);
  void PicturesListed(const std::vector<std::string>& names);
  // The folder highlighted in Dir1 becomes FileSource's folder and line 3.
  void HighlightedFolderChanged();
  void ListSource(const std::string& folder);
  void Drive1_Change(int index);
  void DriveAnswered(bool readable, const std::string& folder);
  // Says that `path` does not answer (its question was refused, `error`).
  void SayNotAnswering(const std::string& path, int error);
  // Points Drive1 at the volume of the folder shown, without reacting.
  void SelectDriveOfShownFolder();
  std::string HighlightedFolder() const;

  // Adds the FileSource rows, in ascending order.
  void AddSourceRows(const std::vector<int>& rows);
  std::vector<int> SelectedRows(const QListWidget* list) const;
  void RemoveSelectedChosen();
  // Takes the chosen files at `gone` out of the list.
  void RemoveChosen(const std::vector<std::string>& gone);
  void UpdateMoveButtons();
  void MoveFocused(int step);
  void FileList_Click();
  void FileSource_Click();
  bool FocusedEntrySelected(const QListWidget* list) const;
  // Shows `path` in the preview once it has been decoded.
  void ShowFilePreview(const std::string& path);
  void ShowPreviewPicture(const std::string& path, const QImage& picture);
  void ClearPreview();
  void StorePreviewLine();
  // OK's end, once the chosen files that still exist are known.
  void Accept(const std::vector<std::string>& existing);
  // No answer awaited comes any more: the picker is closing.
  void DropQuestions();

  FilePickerContext context_;
  QPointer<QWidget> owner_;
  std::unique_ptr<platform::PathProbe> start_probe_;
  std::vector<std::unique_ptr<platform::PathProbe>> volume_probes_;
  platform::PathProbe drive_probe_{this};
  platform::PathProbe pages_probe_{this};
  platform::PathProbe accept_probe_{this};
  platform::PathProbe preview_probe_{this};
  PickerFolderListing subfolders_{PickerFolderListing::Entries::kFolders,
                                  [this](const std::vector<std::string>& names) { SubfoldersListed(names); }};
  PickerFolderListing pictures_{PickerFolderListing::Entries::kPictures,
                                [this](const std::vector<std::string>& names) { PicturesListed(names); }};
  ChosenFiles chosen_;
  std::string source_folder_;
  std::string shown_folder_;  // Dir1's current (opened) folder
  std::map<std::string, std::string> drive_folders_;  // last folder per volume root
  std::vector<std::string> opened_;
  std::string preview_path_;  // the file the preview shows, if any
  std::string asked_preview_;  // the file whose picture is on its way
  bool busy_ = false;
};

// Shows the picker modally over `owner`. The files OK opened (also handed
// to context.open_list), or nothing after Cancel or when none was left.
std::vector<std::string> ShowFilePicker(QWidget& owner, FilePickerContext context);

}  // namespace folivant
