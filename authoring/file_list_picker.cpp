/*
 * Lets the reader browse drives and folders, gather pictures into an ordered list, preview one and
 * hand the list on. A drive leads to OpenFolder, a highlighted folder to ListSource, and the rows
 * chosen there go through AddSourceRows into chosen_, which holds the full paths while FileList
 * shows only names; the two must stay equal row by row. Questions about the disk mostly go to
 * probes whose answers come back later, so handlers compare the state again or replace an earlier
 * question. busy_ keeps list changes made by the code from acting as clicks. OK asks which paths
 * still exist before Accept opens them.
 */
#include "authoring/file_list_picker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/manage_files.h"
#include "imaging/filter_library.h"
#include "imaging/page_loading.h"
#include "platform/answering/not_answering.h"
#include "platform/answering/path_probe.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/mounted_volumes.h"
#include "platform/path_parts.h"
#include "platform/rounding.h"
#include "platform/shown_text.h"
#include "platform/xdg_folders.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPart;
using platform::IsFolder;
using platform::RemoveTrailingSeparator;

namespace {

// Dir1 rows always carry their path under this role; FileSource rows carry bytes only where the
// shown text would not give the name back.
constexpr int kPathRole = Qt::UserRole;

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// Without an owner, or when it has no action of that name, the answer is false and the window is
// an ordinary one.
bool OwnerAlwaysOnTop(const QWidget* owner) {
  const QAction* item = owner ? owner->findChild<QAction*>("mnuSiempreEncima") : nullptr;
  return item != nullptr && item->isChecked();
}

// The parent owns the widget and deletes it, so the pointers kept by the window need no deletion
// of their own.
template <typename W>
W* MakeNamed(QWidget* parent, const char* name) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// What a drive chosen in Drive1 answered: whether its volume can be read,
// and the folder to show on it.
struct DriveAnswer {
  bool readable = false;
  std::string folder;
};

// The folder a Dir1 row stands for: its path's bytes, kept on every row, as
// the row shows an indented name.
std::string ItemPath(const QListWidgetItem* item) {
  return item ? item->data(kPathRole).toByteArray().toStdString() : std::string();
}

// The file name a FileSource row stands for: the bytes kept beside its text
// where the text would not give them back.
std::string SourceName(const QListWidgetItem* item) {
  return item ? platform::BytesOf(item->text(), item->data(kPathRole)) : std::string();
}
}  // namespace

frmSelectFiles::frmSelectFiles(QWidget* owner, FilePickerContext context)
    : QDialog(owner), context_(std::move(context)), owner_(owner) {
  setObjectName("frmSelectFiles");
  // A fixed frame without system buttons: OK, Cancel or Escape close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Must come first: AskVolumes can call VolumeAnswered at once, which writes into Drive1, and
  // Form_Load fills the lists.
  BuildControls();
  // Volumes supplied by the caller are taken as they are; the mount table is read only when there
  // are none.
  if (context_.volumes.empty()) AskVolumes();
  RegisterLoadedWindow(this);
  Form_Load();
}

frmSelectFiles::~frmSelectFiles() = default;

// Volume probes are left out, so a drive list that is still filling does not count as a question
// being waited for.
bool frmSelectFiles::Asking() const {
  return (start_probe_ && start_probe_->Waiting()) || drive_probe_.Waiting() || pages_probe_.Waiting() ||
         accept_probe_.Waiting() || preview_probe_.Waiting() || subfolders_.Waiting() || pictures_.Waiting();
}

void frmSelectFiles::AskVolumes() {
  for (const platform::VolumeCandidate& candidate : platform::MountedVolumeCandidates()) {
    // The root is always one (its label may come with its answer), and a
    // remote volume is taken as the table names it, never asked.
    if (candidate.root == "/" || candidate.remote) {
      // The label is empty here. A local "/" goes on to be examined below, and its answer replaces
      // this entry; a remote volume keeps it.
      VolumeAnswered(PickerVolumeOf({candidate.root, {}, candidate.remote}));
    }
    if (candidate.remote) continue;
    // Each volume has a probe of its own, as a new question on a shared one would supersede the
    // last and lose that volume's answer.
    auto probe = std::make_unique<platform::PathProbe>(this);
    probe->Run<std::optional<PickerVolume>>(
        candidate.root,
        [candidate]() -> std::optional<PickerVolume> {
          const std::optional<platform::MountedVolume> volume = platform::ExamineVolume(candidate);
          // An empty answer means the candidate is not to be listed, which differs from one that
          // failed to answer: that one is still listed.
          if (!volume) return std::nullopt;
          return PickerVolumeOf(*volume);
        },
        [this](const std::optional<PickerVolume>& volume) {
          if (volume) VolumeAnswered(*volume);
        },
        // Listed as the table names it, as a remote volume is: choosing it
        // then says that it does not answer.
        [this, candidate](int) { VolumeAnswered(PickerVolumeOf({candidate.root, {}, candidate.remote})); });
    // The probe must outlive this loop, so the window keeps it; DropQuestions later reaches it
    // through this list.
    volume_probes_.push_back(std::move(probe));
  }
}

// The volume joins the drive list in mount point order ("/" first); one
// listed already takes the label answered.
void frmSelectFiles::VolumeAnswered(const PickerVolume& volume) {
  // Row n of Drive1 is entry n of context_.volumes, so both are changed at the same place. With
  // "/" and "/mnt/b" listed, "/mnt/a" lands at index 1 and "/mnt/b" moves to 2. The search needs
  // the list sorted by root.
  const auto at = std::lower_bound(context_.volumes.begin(), context_.volumes.end(), volume,
                                   [](const PickerVolume& a, const PickerVolume& b) { return a.root < b.root; });
  const int row = static_cast<int>(at - context_.volumes.begin());
  {
    const QSignalBlocker blocker(Drive1);
    if (at != context_.volumes.end() && at->root == volume.root) {
      *at = volume;
      Drive1->setItemText(row, platform::ShownText(volume.label));
    } else {
      context_.volumes.insert(at, volume);
      Drive1->insertItem(row, platform::ShownText(volume.label));
    }
  }
  // The new volume may be the one that holds the shown folder, so the drive is chosen again.
  // Before the first OpenFolder there is no folder to match.
  if (!shown_folder_.empty()) SelectDriveOfShownFolder();
}

void frmSelectFiles::BuildControls() {
  // The buttons and the preview box are wide enough for their longest
  // translation.
  setFixedSize(852, 470);

  Frame1 = MakeNamed<QGroupBox>(this, "Frame1");
  Frame1->setGeometry(8, 8, 300, 410);
  Drive1 = MakeNamed<QComboBox>(Frame1, "Drive1");
  Drive1->setGeometry(10, 24, 280, 26);
  for (const PickerVolume& volume : context_.volumes) {
    Drive1->addItem(platform::ShownText(volume.label));
  }
  // activated is sent only for a choice made by the reader, so setting the index from code does
  // not start a drive question.
  connect(Drive1, qOverload<int>(&QComboBox::activated), this, &frmSelectFiles::Drive1_Change);
  Dir1 = MakeNamed<QListWidget>(Frame1, "Dir1");
  Dir1->setGeometry(10, 56, 280, 160);
  // The event filter sees Enter before the list does; see eventFilter for what the keys do in each
  // list.
  Dir1->installEventFilter(this);
  connect(Dir1, &QListWidget::currentRowChanged, this, [this] { HighlightedFolderChanged(); });
  connect(Dir1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenFolder(ItemPath(item)); });
  FileSource = MakeNamed<QListWidget>(Frame1, "FileSource");
  FileSource->setGeometry(10, 222, 280, 178);
  FileSource->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FileSource->installEventFilter(this);
  // Both signals are needed: a click on a row already selected changes no selection, yet should
  // bring its preview back. ShowFilePreview drops the doubled call.
  connect(FileSource, &QListWidget::itemSelectionChanged, this, &frmSelectFiles::FileSource_Click);
  connect(FileSource, &QListWidget::itemClicked, this, &frmSelectFiles::FileSource_Click);
  connect(FileSource, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item != nullptr) AddSourceRows({FileSource->row(item)});
  });

  cmdAdd = MakeNamed<QPushButton>(this, "cmdAdd");
  cmdAdd->setGeometry(314, 150, 112, 30);
  cmdAdd->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  connect(cmdAdd, &QPushButton::clicked, this, &frmSelectFiles::cmdAdd_Click);
  cmdAddAll = MakeNamed<QPushButton>(this, "cmdAddAll");
  cmdAddAll->setGeometry(314, 190, 112, 30);
  cmdAddAll->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
  connect(cmdAddAll, &QPushButton::clicked, this, &frmSelectFiles::cmdAddAll_Click);

  Frame2 = MakeNamed<QGroupBox>(this, "Frame2");
  Frame2->setGeometry(432, 8, 220, 410);
  FileList = MakeNamed<QListWidget>(Frame2, "FileList");
  FileList->setGeometry(10, 24, 200, 336);
  FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FileList->installEventFilter(this);
  connect(FileList, &QListWidget::itemSelectionChanged, this, &frmSelectFiles::FileList_Click);
  connect(FileList, &QListWidget::currentRowChanged, this, &frmSelectFiles::FileList_Click);
  // A click on the entry already selected changes no selection but is a
  // click all the same.
  connect(FileList, &QListWidget::itemClicked, this, &frmSelectFiles::FileList_Click);
  cmdRemove = MakeNamed<QPushButton>(Frame2, "cmdRemove");
  cmdRemove->setGeometry(10, 368, 97, 30);
  connect(cmdRemove, &QPushButton::clicked, this, &frmSelectFiles::cmdRemove_Click);
  cmdRemoveAll = MakeNamed<QPushButton>(Frame2, "cmdRemoveAll");
  cmdRemoveAll->setGeometry(113, 368, 97, 30);
  connect(cmdRemoveAll, &QPushButton::clicked, this, &frmSelectFiles::cmdRemoveAll_Click);

  cmdSubir = MakeNamed<QPushButton>(this, "cmdSubir");
  cmdSubir->setGeometry(658, 150, 30, 30);
  cmdSubir->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  connect(cmdSubir, &QPushButton::clicked, this, &frmSelectFiles::cmdSubir_Click);
  cmdBajar = MakeNamed<QPushButton>(this, "cmdBajar");
  cmdBajar->setGeometry(658, 190, 30, 30);
  cmdBajar->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  connect(cmdBajar, &QPushButton::clicked, this, &frmSelectFiles::cmdBajar_Click);

  PicturePreview = MakeNamed<QLabel>(this, "PicturePreview");
  PicturePreview->setGeometry(694, 16, 126, 126);
  PicturePreview->setFrameShape(QFrame::Box);
  ImagePreview = MakeNamed<QLabel>(PicturePreview, "ImagePreview");
  // The label stretches its pixmap to its own geometry, so ShowPreviewPicture sizes the picture by
  // setting the geometry rather than by scaling the image.
  ImagePreview->setScaledContents(true);
  ImagePreview->setGeometry(PicturePreview->contentsRect());
  PicturePreviewAux = MakeNamed<QLabel>(PicturePreview, "PicturePreviewAux");
  PicturePreviewAux->hide();
  chkPreview = MakeNamed<QCheckBox>(this, "chkPreview");
  chkPreview->setGeometry(694, 148, 152, 24);
  connect(chkPreview, &QCheckBox::clicked, this, &frmSelectFiles::chkPreview_Click);
  PictureSelectRotarAux = MakeNamed<QLabel>(this, "PictureSelectRotarAux");
  PictureSelectRotarAux->hide();

  cmdAceptar = MakeNamed<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setGeometry(648, 430, 96, 30);
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmSelectFiles::cmdAceptar_Click);
  cmdCancelar = MakeNamed<QPushButton>(this, "cmdCancelar");
  cmdCancelar->setGeometry(748, 430, 96, 30);
  cmdCancelar->setAutoDefault(false);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmSelectFiles::cmdCancelar_Click);
  // With OK and Cancel also set so, no button takes Enter as the dialog's default, and pressing it
  // in a list cannot close the window by accident.
  for (QPushButton* button : {cmdAdd, cmdAddAll, cmdRemove, cmdRemoveAll, cmdSubir, cmdBajar}) {
    button->setAutoDefault(false);
  }
}

void frmSelectFiles::Form_Load() {
  Uploadlanguage();
  // Done before the window is shown, because Qt hides a visible window when its flags change. It
  // follows the owner's setting so that the dialog does not open beneath it.
  setWindowFlag(Qt::WindowStaysOnTopHint, OwnerAlwaysOnTop(owner_));

  // Home at once; the remembered folder, once it proves to be one, unless
  // the reader has moved meanwhile. A remembered folder is asked off this
  // thread: it may lie on a mount that does not answer.
  std::string start = HomeFolderFromEnvironment();
  if (start.empty()) start = "/";
  OpenFolder(start);
  // OpenFolder blocks Dir1's signals, so the pictures have to be asked for here. Calling
  // ListSource directly also leaves the remembered folder in the store as it was, which
  // HighlightedFolderChanged would overwrite with home.
  ListSource(start);
  const std::string shown = HighlightedFolder();
  std::vector<std::string> remembered;
  if (context_.store != nullptr) {
    // The order is the preference: the picker's own last folder is tried before the last opened
    // one. Empty lines are left out.
    for (int line : {CfgLastImageDialogFolder, CfgLastOpenedFolder}) {
      const std::string& folder = context_.store->Line(line);
      if (!folder.empty()) remembered.push_back(folder);
    }
  }
  if (!remembered.empty()) {
    start_probe_ = std::make_unique<platform::PathProbe>(this);
    const auto answered = [this, start, shown, remembered](const std::vector<platform::PathExamined>& examined) {
      // Either difference means the reader has moved: another row highlighted, or another folder's
      // pictures listed. The answer is then ignored.
      if (HighlightedFolder() != shown || source_folder_ != start) return;
      // Answers are matched to remembered by index, and the first real folder wins. If entry 0 is
      // gone and entry 1 is a folder, entry 1 opens; if neither is one, home stays.
      for (std::size_t i = 0; i < examined.size(); ++i) {
        if (examined[i].kind != platform::PathKind::kFolder) continue;
        OpenFolder(remembered[i]);
        ListSource(remembered[i]);
        return;
      }
    };
    start_probe_->Ask(remembered, answered);
  }

  chosen_.RemoveAll();
  FileList->clear();
  // Only a document made of single images can refill the list; for other kinds it starts empty.
  if (context_.document_kind == kDocumentImages && !context_.pages.empty()) {
    QStringList names;
    for (const std::string& page : context_.pages) {
      // A row is made only where chosen_ takes the path, otherwise the rows and the paths would no
      // longer match by index.
      if (chosen_.Add(page)) names << platform::ShownText(GetFileNamePart(page));
    }
    FileList->addItems(names);
    // The pages gone since the document was opened leave the list once
    // asked: they may lie on a mount that does not answer.
    const std::vector<std::string> pages = chosen_.Paths();
    pages_probe_.Run<std::vector<std::string>>(
        pages.front(),
        [pages] {
          std::vector<std::string> gone;
          for (const std::string& page : pages) {
            // Runs on the worker, so it reads its own copy of the paths and leaves the window's
            // lists alone; the removal waits for the answer.
            if (!PathExists(page)) gone.push_back(page);
          }
          return gone;
        },
        [this](const std::vector<std::string>& gone) { RemoveChosen(gone); },
        // Not known to be gone: the pages stay listed, and OK asks again.
        [](int) {});
  }
  // setChecked sends no clicked signal, so nothing is previewed while loading. Without a store the
  // box starts off.
  chkPreview->setChecked(context_.store != nullptr && context_.store->Line(CfgSelectFilesThumbnail) == "1");
  UpdateMoveButtons();
}

void frmSelectFiles::Uploadlanguage() {
  setWindowTitle(Text("FRMSELECTFILES_TITLE"));
  Frame1->setTitle(Text("FRMSELECTFILES_SOURCE"));
  Frame2->setTitle(Text("FRMSELECTFILES_LIST"));
  cmdAceptar->setText(Text("OK"));
  cmdCancelar->setText(Text("CANCEL"));
  cmdAdd->setText(Text("FRMSELECTFILES_ADD"));
  cmdAddAll->setText(Text("FRMSELECTFILES_ADDALL"));
  cmdRemove->setText(Text("FRMSELECTFILES_REMOVE"));
  cmdRemoveAll->setText(Text("FRMSELECTFILES_REMOVEALL"));
  chkPreview->setText(Text("FRMSELECTFILES_SHOWIMAGEPREVIEW"));
  // Fonts come from the resources window; when that is not loaded, the controls keep the font they
  // have.
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFont(*this);
    for (QWidget* control : findChildren<QWidget*>()) {
      if (control->objectName() != QLatin1String("lblBuscando")) resources->SetCommonFont(*control);
    }
  }
}

// ---- Folders ----------------------------------------------------------------

void frmSelectFiles::OpenFolder(const std::string& folder) {
  if (folder.empty()) return;
  // The trailing separator goes so that sizes and names compare evenly below; "/" alone is kept,
  // since trimming it would leave nothing.
  shown_folder_ = folder.size() > 1 ? RemoveTrailingSeparator(folder) : folder;
  // A folder on no listed volume is treated as lying under "/".
  const int volume = VolumeOfFolder(context_.volumes, shown_folder_);
  const std::string root = volume >= 0 ? context_.volumes[static_cast<std::size_t>(volume)].root : "/";
  // Drive1_Change returns here when this drive is chosen again.
  drive_folders_[root] = shown_folder_;

  // Clearing and refilling would otherwise signal row changes and run HighlightedFolderChanged on
  // a half-built list. Callers that move to another folder must list its pictures themselves.
  const QSignalBlocker blocker(Dir1);
  Dir1->clear();
  // The volume's root, each folder down to the one shown, then its
  // subfolders one step further in.
  std::vector<std::string> chain{shown_folder_};
  // Climbs one parent at a time and puts each in front. With root "/" and "/home/u/pics" the chain
  // becomes "/", "/home", "/home/u", "/home/u/pics"; with root "/mnt/usb" it stops at "/mnt/usb"
  // and never shows "/mnt".
  for (std::string up = shown_folder_; up.size() > root.size();) {
    up = RemoveTrailingSeparator(GetFolderPart(up));
    if (up.empty()) up = "/";
    if (up.size() < root.size()) break;
    chain.insert(chain.begin(), up);
  }
  int depth = 0;
  for (const std::string& path : chain) {
    // The first row shows the root's whole path, the later ones just their last part, indented two
    // spaces a level: "pics" at depth 3 gets six. The text therefore cannot serve as a path, which
    // is why the role holds it.
    const std::string name = depth == 0 ? path : GetFileNamePart(path);
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + platform::ShownText(name), Dir1);
    item->setData(kPathRole, QByteArray::fromStdString(path));
    ++depth;
  }
  // The last row of the chain is the shown folder itself, so it becomes the highlighted one.
  Dir1->setCurrentRow(Dir1->count() - 1);
  SelectDriveOfShownFolder();
  // Its subfolders join once it has answered.
  subfolders_.List(shown_folder_);
}

// Below the folders down to the one shown (the rows there now), one step
// further in; the highlighted row stays.
void frmSelectFiles::SubfoldersListed(const std::vector<std::string>& names) {
  const QSignalBlocker blocker(Dir1);
  // Taken before any row is added, when the list holds just the chain: four rows give an indent of
  // eight spaces. A second call for the same folder would indent further and list the names twice.
  const int depth = Dir1->count();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + platform::ShownText(name), Dir1);
    item->setData(kPathRole, QByteArray::fromStdString(AddTrailingBackslash(shown_folder_) + name));
  }
}

// Highlighted and shown can differ: a single click on a subfolder highlights it and lists its
// pictures, but Dir1 is rebuilt only on a double click or Enter.
std::string frmSelectFiles::HighlightedFolder() const {
  const QListWidgetItem* item = Dir1->currentItem();
  return item ? ItemPath(item) : shown_folder_;
}

// Runs on row changes and, where signals were blocked, by direct call from DriveAnswered. The
// store's line follows each move, so Cancel does not bring the former folder back.
void frmSelectFiles::HighlightedFolderChanged() {
  const std::string folder = HighlightedFolder();
  ListSource(folder);
  if (context_.store != nullptr) context_.store->ChangeLine(CfgLastImageDialogFolder, folder);
}

void frmSelectFiles::ListSource(const std::string& folder) {
  // Full paths are made later from this folder and a row's name, so the old rows must go in the
  // same step; otherwise an old name could be joined to the new folder.
  source_folder_ = folder;
  {
    const QSignalBlocker blocker(FileSource);
    FileSource->clear();
  }
  // Its pictures come once it has answered.
  pictures_.List(folder);
}

void frmSelectFiles::PicturesListed(const std::vector<std::string>& names) {
  const QSignalBlocker blocker(FileSource);
  // A row keeps its name's own bytes where its text would not give them
  // back: a name that is not UTF-8 is shown approximately but still found
  // on disk.
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(platform::ShownText(name), FileSource);
    // An invalid value means the text alone gives back the name, and SourceName then works from
    // the text.
    const QVariant kept = platform::BytesBeside(name, item->text());
    if (kept.isValid()) item->setData(kPathRole, kept);
  }
}

void frmSelectFiles::SelectDriveOfShownFolder() {
  const QSignalBlocker blocker(Drive1);
  // The result may be negative when no volume matches, which leaves the box with nothing selected.
  Drive1->setCurrentIndex(VolumeOfFolder(context_.volumes, shown_folder_));
}

void frmSelectFiles::Drive1_Change(int index) {
  if (index < 0 || index >= static_cast<int>(context_.volumes.size())) return;
  const std::string root = context_.volumes[static_cast<std::size_t>(index)].root;
  std::string last;
  // Stays empty for a drive not visited in this window, and the worker then answers with its root.
  if (const auto it = drive_folders_.find(root); it != drive_folders_.end()) last = it->second;
  // Asked off this thread: a volume whose server went away answers nothing.
  // The answer goes unused when the reader has moved meanwhile; a drive
  // chosen later supersedes it.
  const std::string shown = shown_folder_;
  const std::string highlighted = HighlightedFolder();
  // The worker gets copies of root and last and touches no member. The remembered folder is
  // checked again because it may have been removed since it was shown.
  drive_probe_.Run<DriveAnswer>(
      root,
      [root, last] {
        DriveAnswer answer;
        answer.readable = IsVolumeReadable(root);
        // The drive's own current folder: the one last shown on it, else
        // its root.
        answer.folder = answer.readable && !last.empty() && IsFolder(last) ? last : root;
        return answer;
      },
      [this, shown, highlighted](const DriveAnswer& answer) {
        // Drive1 already displays the drive just picked, so even an unused answer has to set it
        // back to match the shown folder.
        if (shown_folder_ != shown || HighlightedFolder() != highlighted) {
          SelectDriveOfShownFolder();
          return;
        }
        DriveAnswered(answer.readable, answer.folder);
      },
      [this, root](int error) { SayNotAnswering(root, error); });
}

void frmSelectFiles::SayNotAnswering(const std::string& path, int error) {
  platform::ShowMessageBox(Text("ERROR").toStdString(), platform::NotAnsweringText(path, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
  // The folder did not change, so the drive box returns to it.
  SelectDriveOfShownFolder();
}

void frmSelectFiles::DriveAnswered(bool readable, const std::string& folder) {
  if (!readable) {
    platform::ShowMessageBox(Text("ERROR").toStdString(), Text("FRMMSGBOX_UNITNOTAVAILABLE").toStdString(),
                             platform::MsgIcon::None, platform::MsgButtons::Ok, this);
    SelectDriveOfShownFolder();
    return;
  }
  // OpenFolder sends no row signal, so the next call is needed to list the pictures and store the
  // folder.
  OpenFolder(folder);
  HighlightedFolderChanged();
}

// ---- Adding and removing ---------------------------------------------------------

std::vector<int> frmSelectFiles::SelectedRows(const QListWidget* list) const {
  // Walking the rows gives ascending order however the reader selected them; pictures are added in
  // that order, and RemoveSelectedChosen relies on it.
  std::vector<int> rows;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

void frmSelectFiles::AddSourceRows(const std::vector<int>& rows) {
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (int row : rows) names.push_back(SourceName(FileSource->item(row)));
  // The result holds positions within names, not rows of the list. For rows 2, 5 and 7, an answer
  // of 0 and 2 means rows 2 and 7 were taken; mapping back through rows finds their texts, and
  // only those get a row in FileList.
  const std::vector<int> added = chosen_.AddFromFolder(AddTrailingBackslash(source_folder_), names);
  if (added.empty()) return;
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(added.size()));
  for (int index : added) shown << FileSource->item(rows[static_cast<std::size_t>(index)])->text();
  // Restored rather than cleared, because the button handlers call this with busy_ already set and
  // still have work to do under it, while Enter and a double click come with it unset.
  const bool was_busy = busy_;
  busy_ = true;
  FileList->addItems(shown);
  busy_ = was_busy;
}

void frmSelectFiles::cmdAdd_Click() {
  busy_ = true;
  AddSourceRows(SelectedRows(FileSource));
  {
    // Clearing would otherwise signal a selection change. Unlike Enter, the button leaves nothing
    // selected.
    const QSignalBlocker blocker(FileSource);
    FileSource->clearSelection();
  }
  busy_ = false;
  UpdateMoveButtons();
}

// Takes each row whatever is selected, and leaves the selection in FileSource alone.
void frmSelectFiles::cmdAddAll_Click() {
  busy_ = true;
  std::vector<int> rows(static_cast<std::size_t>(FileSource->count()));
  for (int row = 0; row < FileSource->count(); ++row) rows[static_cast<std::size_t>(row)] = row;
  AddSourceRows(rows);
  busy_ = false;
  UpdateMoveButtons();
}

void frmSelectFiles::RemoveSelectedChosen() {
  const std::vector<int> rows = SelectedRows(FileList);
  // From the bottom up, so that rows still to go keep their numbers: with 1 and 3 selected,
  // removing 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // takeItem hands the item over to the caller, hence the delete. It can also move the current
    // row and signal it while chosen_ is still one entry longer, so callers set busy_ first.
    delete FileList->takeItem(*it);
    chosen_.RemoveAt(*it);
  }
}

// Works by path and not by row, as the reader may have added, moved or removed entries while the
// question was out. A path already removed is simply not found.
void frmSelectFiles::RemoveChosen(const std::vector<std::string>& gone) {
  if (gone.empty()) return;
  const std::unordered_set<std::string> leaving(gone.begin(), gone.end());
  busy_ = true;
  for (int row = FileList->count() - 1; row >= 0; --row) {
    if (leaving.count(chosen_.Path(row)) == 0) continue;
    delete FileList->takeItem(row);
    chosen_.RemoveAt(row);
  }
  // The preview goes only if its own picture left the list; any other stays.
  if (leaving.count(preview_path_) != 0) ClearPreview();
  busy_ = false;
  UpdateMoveButtons();
}

void frmSelectFiles::cmdRemove_Click() {
  busy_ = true;
  // Must be tested before the removal, which changes the current row. If the focused entry is not
  // selected it stays in the list, and so does the preview.
  if (FileList->count() > 0 && FocusedEntrySelected(FileList)) ClearPreview();
  RemoveSelectedChosen();
  busy_ = false;
  UpdateMoveButtons();
}

void frmSelectFiles::cmdRemoveAll_Click() {
  busy_ = true;
  if (FileList->count() > 0 && FocusedEntrySelected(FileList)) ClearPreview();
  // Between these two lines the rows and paths disagree; busy_ stops a signal from reading them
  // then.
  FileList->clear();
  chosen_.RemoveAll();
  busy_ = false;
  UpdateMoveButtons();
}

// ---- Moving ------------------------------------------------------------------------

void frmSelectFiles::UpdateMoveButtons() {
  // Moving needs two entries and a focused one that is selected. With three entries, focus on row
  // 0 allows only down, row 1 both, and row 2 only up.
  const int count = FileList->count();
  const int focused = FileList->currentRow();
  bool up = false;
  bool down = false;
  if (count >= 2 && focused >= 0 && FileList->item(focused)->isSelected()) {
    up = focused > 0;
    down = focused < count - 1;
  }
  if (cmdSubir->isEnabled() != up) cmdSubir->setEnabled(up);
  if (cmdBajar->isEnabled() != down) cmdBajar->setEnabled(down);
}

void frmSelectFiles::MoveFocused(int step) {
  const int count = FileList->count();
  const int focused = FileList->currentRow();
  // Repeats the conditions of UpdateMoveButtons, so a call that comes while a button is out of
  // date does nothing.
  if (count < 2 || focused < 0 || !FileList->item(focused)->isSelected()) return;
  const int target = focused + step;
  if (target < 0 || target >= count) return;
  busy_ = true;
  // Rows in FileList hold only text, so swapping two texts is enough, provided chosen_ makes the
  // same move. From row 2 with step -1, the texts of rows 2 and 1 change places, MoveUp(2)
  // follows, and the focus goes to row 1.
  QListWidgetItem* from = FileList->item(focused);
  QListWidgetItem* to = FileList->item(target);
  const QString text = from->text();
  from->setText(to->text());
  to->setText(text);
  if (step < 0) {
    chosen_.MoveUp(focused);
  } else {
    chosen_.MoveDown(focused);
  }
  // Exactly the moved entry stays selected, and keeps the focus.
  FileList->setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
  busy_ = false;
  UpdateMoveButtons();
}

void frmSelectFiles::cmdSubir_Click() { MoveFocused(-1); }

void frmSelectFiles::cmdBajar_Click() { MoveFocused(1); }

// ---- Selection and preview -------------------------------------------------------------

bool frmSelectFiles::FocusedEntrySelected(const QListWidget* list) const {
  // In an extended selection the current row need not be selected: Ctrl and a click can deselect
  // it and leave the focus there.
  const QListWidgetItem* item = list->currentItem();
  return item != nullptr && item->isSelected();
}

void frmSelectFiles::FileList_Click() {
  // Adding, removing and moving all raise these signals too; under busy_ they are ignored, and
  // each handler refreshes the buttons once at its end.
  if (busy_ || FileList->currentRow() < 0) return;
  UpdateMoveButtons();
  if (chkPreview->isChecked() && FocusedEntrySelected(FileList)) {
    // The row shows just a file name, so the full path is taken from chosen_ at the same index.
    ShowFilePreview(chosen_.Path(FileList->currentRow()));
  }
}

void frmSelectFiles::FileSource_Click() {
  if (busy_ || !chkPreview->isChecked() || !FocusedEntrySelected(FileSource)) return;
  // SourceName gives the name's real bytes; building the path from the shown text would miss a
  // file whose name is not UTF-8.
  ShowFilePreview(AddTrailingBackslash(source_folder_) + SourceName(FileSource->currentItem()));
}

void frmSelectFiles::chkPreview_Click() {
  if (!chkPreview->isChecked()) {
    ClearPreview();
    return;
  }
  // The chosen list comes first. If it has a current row that is not selected, nothing is shown,
  // and FileSource is not tried.
  if (FileList->count() > 0 && FileList->currentRow() >= 0) {
    if (FocusedEntrySelected(FileList)) ShowFilePreview(chosen_.Path(FileList->currentRow()));
  } else if (FocusedEntrySelected(FileSource)) {
    ShowFilePreview(AddTrailingBackslash(source_folder_) + SourceName(FileSource->currentItem()));
  }
}

void frmSelectFiles::ClearPreview() {
  // Without this, a picture still being decoded would appear after the preview was cleared.
  // Forgetting both paths lets the same picture be asked for again.
  preview_probe_.Drop();
  asked_preview_.clear();
  preview_path_.clear();
  ImagePreview->clear();
  ImagePreview->setPixmap(QPixmap());
}

void frmSelectFiles::ShowFilePreview(const std::string& path) {
  // One click can reach here twice (selection, then the click itself); the
  // picture shown or on its way is not decoded again.
  if (path == preview_path_ && !ImagePreview->pixmap().isNull()) return;
  // The path alone is not enough: if the question is no longer waiting, it has to be asked again.
  if (path == asked_preview_ && preview_probe_.Waiting()) return;
  const QRect area = PicturePreview->contentsRect();
  // The thumbnail is asked for at the longer side of the box; the exact fit is made later in
  // ShowPreviewPicture.
  const int size = std::max(area.width(), area.height());
  const bool upright = context_.store != nullptr && context_.store->Line(CfgUseExifOrientation) == "1";
  // The worker uses this pointer while decoding, so the library must outlive that work, even when
  // the window has closed meanwhile.
  FilterLibrary* library = context_.library ? context_.library : &ProgramFilterLibrary();
  // Decoded off this thread: the file may lie on a mount that does not
  // answer. A later click supersedes it.
  asked_preview_ = path;
  preview_probe_.Run<QImage>(
      path,
      [path, size, upright, library] {
        // A QImage, because a QPixmap belongs to the interface thread. An image that cannot be
        // loaded comes back null, and ShowPreviewPicture then clears the box.
        QImage picture;
        if (LoadThumbnailPicture(picture, path, GetExtension(path), size) != kPictureLoaded) return QImage();
        if (upright && !picture.isNull()) ApplyExifOrientation(picture, path, *library);
        return picture;
      },
      [this, path](const QImage& picture) { ShowPreviewPicture(path, picture); },
      [this](int) { ClearPreview(); });
}

void frmSelectFiles::ShowPreviewPicture(const std::string& path, const QImage& picture) {
  asked_preview_.clear();
  if (picture.isNull()) {
    ClearPreview();
    return;
  }
  const QRect area = PicturePreview->contentsRect();
  // Only ever reduced to fit, never enlarged, and centred.
  double ratio = std::max(static_cast<double>(picture.width()) / area.width(),
                          static_cast<double>(picture.height()) / area.height());
  // In an area of 124 by 124, a picture of 248 by 124 has ratio 2 and becomes 124 by 62, placed 31
  // down. One of 50 by 40 has a ratio below 1, which is raised to 1, so it keeps its size.
  if (ratio < 1) ratio = 1;
  const int width = platform::RoundHalfEvenToInt(picture.width() / ratio);
  const int height = platform::RoundHalfEvenToInt(picture.height() / ratio);
  ImagePreview->setGeometry(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2,
                            width, height);
  ImagePreview->setPixmap(QPixmap::fromImage(picture));
  // Set only once a picture is really shown, so a failed one is tried again at the next click.
  preview_path_ = path;
}

// ---- OK and Cancel ----------------------------------------------------------------------

void frmSelectFiles::StorePreviewLine() {
  // Called for both OK and Cancel: the check box is a setting of the window and not part of the
  // choice.
  if (context_.store != nullptr) context_.store->ChangeLine(CfgSelectFilesThumbnail, chkPreview->isChecked() ? "1" : "0");
}

void frmSelectFiles::cmdAceptar_Click() {
  if (FileList->count() == 0) {
    platform::ShowMessageBox(Text("ERROR").toStdString(), Text("FRMMSGBOX_FILESNOTADDED").toStdString(),
                             platform::MsgIcon::None, platform::MsgButtons::Ok, this);
    return;
  }
  // Which still exist is asked off this thread, the window answering
  // meanwhile; OK again asks anew, Cancel drops the answer.
  const std::vector<std::string> chosen = chosen_.Paths();
  accept_probe_.Run<std::vector<std::string>>(
      chosen.front(),
      [chosen] {
        std::vector<std::string> existing;
        for (const std::string& path : chosen) {
          if (PathExists(path)) existing.push_back(path);
        }
        return existing;
      },
      [this](const std::vector<std::string>& existing) { Accept(existing); },
      [this, first = chosen.front()](int error) { SayNotAnswering(first, error); });
}

void frmSelectFiles::Accept(const std::vector<std::string>& existing) {
  // Comes first, so that no late answer changes the lists or shows a box while open_list runs.
  DropQuestions();
  StorePreviewLine();
  // With none left nothing is opened: the page list stays the document
  // still shown.
  if (!existing.empty()) {
    if (context_.store != nullptr) context_.store->ChangeLine(CfgLastImageDialogFolder, HighlightedFolder());
    // Holds only the paths that still existed, in list order, and is set before open_list is
    // called.
    opened_ = existing;
    // open_list runs the caller's code, which might destroy this window; the guarded pointer then
    // turns null and no member is touched again.
    const QPointer<frmSelectFiles> self(this);
    if (context_.open_list) context_.open_list(existing);
    if (!self) return;
  }
  // Also reached when no file is left; the window closes as accepted while opened_ stays as it
  // was.
  QDialog::done(QDialog::Accepted);
}

void frmSelectFiles::cmdCancelar_Click() {
  DropQuestions();
  StorePreviewLine();
  // Ends through done and not reject(), because reject() is overridden to call this method and
  // would come back here without end.
  QDialog::done(QDialog::Rejected);
}

void frmSelectFiles::reject() { cmdCancelar_Click(); }

// Answers that arrive later must not act on a window that is closing. This includes the volume
// probes, which Asking leaves out.
void frmSelectFiles::DropQuestions() {
  if (start_probe_) start_probe_->Drop();
  for (const std::unique_ptr<platform::PathProbe>& probe : volume_probes_) probe->Drop();
  drive_probe_.Drop();
  pages_probe_.Drop();
  accept_probe_.Drop();
  preview_probe_.Drop();
  subfolders_.Drop();
  pictures_.Drop();
}

// ---- Keys ----------------------------------------------------------------------------------

bool frmSelectFiles::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Returning true keeps the key from the list and from the dialog. busy_ is not set here, as
  // AddSourceRows sets it around its own change.
  if (watched == FileSource && enter) {
    // Enter adds the selected pictures and keeps them selected.
    AddSourceRows(SelectedRows(FileSource));
    UpdateMoveButtons();
    return true;
  }
  if (watched == FileList && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
    busy_ = true;
    RemoveSelectedChosen();
    busy_ = false;
    UpdateMoveButtons();
    // Cleared whichever entries were removed, unlike cmdRemove_Click, which first looks at the
    // focused one.
    ClearPreview();
    return true;
  }
  if (watched == Dir1 && enter) {
    // The pictures of this folder were already listed when its row was highlighted, so only Dir1
    // is rebuilt.
    OpenFolder(HighlightedFolder());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmSelectFiles::keyPressEvent(QKeyEvent* event) {
  // Takes the same way out as the Cancel button, so the questions are dropped and the check box is
  // stored.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    cmdCancelar_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::vector<std::string> ShowFilePicker(QWidget& owner, FilePickerContext context) {
  frmSelectFiles picker(&owner, std::move(context));
  // exec runs an event loop of its own until the window is done, so the probes' answers are still
  // handled while the caller waits here.
  picker.exec();
  return picker.Opened();
}

}  // namespace folivant
