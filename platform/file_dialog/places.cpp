#include "platform/file_dialog/places.h"

#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "platform/answering/path_probe.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "platform/xdg_folders.h"

namespace folivant::platform {
namespace {

std::function<std::vector<std::string>()>& RememberedSource() {
  static std::function<std::vector<std::string>()> source;
  return source;
}

// A folder's name as a place shows it: its last part, "/" for the root.
QString PlaceName(const std::string& path) {
  return path == "/" ? QStringLiteral("/") : ShownText(GetFileNamePart(path));
}

QStyle::StandardPixmap IconOf(Place::Kind kind) {
  switch (kind) {
    case Place::Kind::Home:
      return QStyle::SP_DirHomeIcon;
    case Place::Kind::Root:
    case Place::Kind::Volume:
      return QStyle::SP_DriveHDIcon;
    case Place::Kind::Pictures:
    case Place::Kind::Recent:
      break;
  }
  return QStyle::SP_DirIcon;
}

// `folder` as a place's path: absolute, "." and ".." resolved; empty when it
// is empty or relative.
std::string PlacePath(const std::string& folder) {
  return folder.empty() || folder.front() != '/' ? std::string() : AbsolutePath(folder, DotNames::kResolved);
}

// A folder on a remote volume is taken as it is named: asking whether it is
// there may wait for a server that does not answer.
bool OnRemoteVolume(const std::vector<MountedVolume>& volumes, const std::string& path) {
  const MountedVolume* volume = VolumeOf(volumes, path);
  return volume != nullptr && volume->remote;
}

}  // namespace

void SetRememberedFolders(std::function<std::vector<std::string>()> source) {
  RememberedSource() = std::move(source);
}

std::vector<PlaceCandidate> PlaceCandidates(const std::string& home, const std::string& pictures,
                                            const std::vector<MountedVolume>& volumes) {
  std::vector<PlaceCandidate> candidates;
  // The paths come from the environment, the mount table and the
  // configuration, so one folder may come by several of them, with or
  // without a "/" at its end.
  const auto add = [&](Place::Kind kind, const std::string& folder, QString name, bool remote) {
    std::string path = PlacePath(folder);
    if (path.empty()) return;
    const bool asked = kind != Place::Kind::Root && !remote && !OnRemoteVolume(volumes, path);
    if (name.isEmpty()) name = PlaceName(path);
    candidates.push_back({{kind, std::move(path), std::move(name)}, asked});
  };
  add(Place::Kind::Home, home, {}, false);
  add(Place::Kind::Root, "/", {}, false);
  add(Place::Kind::Pictures, pictures, {}, false);
  for (const MountedVolume& volume : volumes) {
    add(Place::Kind::Volume, volume.root, volume.label.empty() ? QString() : ShownText(volume.label), volume.remote);
  }
  if (const auto& source = RememberedSource()) {
    for (const std::string& folder : source()) add(Place::Kind::Recent, folder, {}, false);
  }
  return candidates;
}

std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes,
                              const std::function<bool(const Place&)>& there) {
  std::vector<Place> places;
  std::set<std::string> listed;
  for (PlaceCandidate& candidate :
       PlaceCandidates(HomeFolderFromEnvironment(), PicturesFolderFromEnvironment(), volumes)) {
    if (listed.count(candidate.place.path) != 0 || (candidate.asked && !there(candidate.place))) continue;
    listed.insert(candidate.place.path);
    places.push_back(std::move(candidate.place));
  }
  return places;
}

std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes) {
  return ListPlaces(volumes,
                    [](const Place& place) { return place.kind == Place::Kind::Volume || IsFolder(place.path); });
}

PlacesView::PlacesView(QWidget* parent) : PlacesView(MountedVolumeCandidates(), parent) {}

PlacesView::PlacesView(const std::vector<VolumeCandidate>& volumes, QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("placesList"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit PlaceChosen(item->data(kPathBytesRole).toByteArray()); });

  // The volumes as the table names them; whether each is one is asked below.
  // The root is a place of its own already.
  std::vector<MountedVolume> named;
  std::vector<const VolumeCandidate*> of_volume;
  for (const VolumeCandidate& volume : volumes) {
    if (volume.root == "/" || volume.root.empty() || volume.root.front() != '/') continue;
    named.push_back({volume.root, {}, volume.remote});
    of_volume.push_back(&volume);
  }
  // The pictures folder is named in a file of the configuration home: it is
  // read with the question, and its place comes after the root.
  std::vector<PlaceCandidate> candidates = PlaceCandidates(HomeFolderFromEnvironment(), {}, named);
  const auto root = std::find_if(candidates.begin(), candidates.end(),
                                 [](const PlaceCandidate& c) { return c.place.kind == Place::Kind::Root; });
  candidates.insert(root + 1, PlaceCandidate{{Place::Kind::Pictures, {}, {}}, true});

  // The volumes come in their order, after the root.
  slots_.reserve(candidates.size());
  std::size_t volume = 0;
  for (PlaceCandidate& candidate : candidates) {
    const bool is_volume = candidate.place.kind == Place::Kind::Volume;
    slots_.push_back({std::move(candidate.place)});
    const VolumeCandidate* of = is_volume ? of_volume[volume++] : nullptr;
    if (!candidate.asked) {
      slots_.back().state = Slot::State::kThere;
    } else {
      Ask(slots_.size() - 1, of, named);
    }
  }
  Sync();
}

PlacesView::~PlacesView() = default;

// Asks whether the place of `slot` is there, by a probe of its own, on a
// worker in the turn of the place's mount (mount_queue.h): a place that
// hangs holds back neither the window nor the places of other mounts.
void PlacesView::Ask(std::size_t slot, const VolumeCandidate* volume, const std::vector<MountedVolume>& volumes) {
  auto probe = std::make_unique<PathProbe>(this);
  const Place& place = slots_[slot].place;
  if (place.kind == Place::Kind::Volume && volume != nullptr) {
    // Told by the folder it is mounted in, in that folder's turn: the
    // volume itself is asked nothing until the reader goes into it.
    probe->Run<std::optional<MountedVolume>>(
        RemoveTrailingSeparator(GetFolderPart(volume->root)),
        [candidate = *volume] { return VolumeFromTable(candidate); },
        [this, slot](const std::optional<MountedVolume>& found) {
          if (found && !found->label.empty()) slots_[slot].place.name = ShownText(found->label);
          Answered(slot, found.has_value());
        },
        [this, slot](int error) { Refused(slot, error); });
  } else if (place.kind == Place::Kind::Pictures) {
    // Read from the environment here, the file and the folder there.
    struct Found {
      std::string path;
      bool there = false;
    };
    const std::string home = HomeFolderFromEnvironment();
    const std::string config_home = XdgFoldersFromEnvironment().config_home;
    // In the turn of the home folder's mount, where the folder usually is.
    probe->Run<Found>(
        home,
        [home, config_home, volumes]() -> Found {
          std::string path = PlacePath(PicturesFolderOf(home, config_home));
          if (path.empty()) return {};
          const bool there = OnRemoteVolume(volumes, path) || ExaminePath(path).kind == PathKind::kFolder;
          return {std::move(path), there};
        },
        [this, slot](const Found& found) {
          slots_[slot].place.path = found.path;
          slots_[slot].place.name = found.path.empty() ? QString() : PlaceName(found.path);
          Answered(slot, found.there && !found.path.empty());
        },
        // Its path comes with the answer: without one there is no place to
        // list.
        [this, slot](int) { Answered(slot, false); });
  } else {
    probe->Ask(
        place.path, [this, slot](const PathExamined& examined) { Answered(slot, examined.kind == PathKind::kFolder); },
        [this, slot](int error) { Refused(slot, error); });
  }
  probes_.push_back(std::move(probe));
}

void PlacesView::Answered(std::size_t slot, bool there) {
  slots_[slot].state = there ? Slot::State::kThere : Slot::State::kMissing;
  Sync();
}

void PlacesView::Refused(std::size_t slot, int error) {
  slots_[slot].state = Slot::State::kNotAnswering;
  slots_[slot].refusal = error;
  Sync();
}

bool PlacesView::AskingAbout(const std::string& path) const {
  const std::string place = PlacePath(path);
  return std::any_of(slots_.begin(), slots_.end(), [&place](const Slot& slot) {
    return slot.state == Slot::State::kAsking && (slot.place.path == place || slot.place.path.empty());
  });
}

bool PlacesView::Asking() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.state == Slot::State::kAsking; });
}

// The rows follow the answers: a place is listed once it is there and no
// place before it with the same path is listed or still being asked (the
// pictures folder, whose path comes with its answer, holds back none).
void PlacesView::Sync() {
  std::set<std::string> taken;
  int row = 0;
  bool added = false;
  for (Slot& slot : slots_) {
    const bool known = !slot.place.path.empty();
    const bool listed = known && (slot.state == Slot::State::kThere || slot.state == Slot::State::kNotAnswering) &&
                        taken.count(slot.place.path) == 0;
    if (known && slot.state != Slot::State::kMissing) taken.insert(slot.place.path);
    if (listed && !slot.shown) {
      AddRow(slot, row);
      added = true;
    } else if (!listed && slot.shown) {
      delete takeItem(row);
    }
    slot.shown = listed;
    if (listed) ++row;
  }
  if (added) MarkWanted();
}

void PlacesView::SelectFolder(const std::string& path) {
  wanted_ = path.empty() || path.front() != '/' ? std::string() : AbsolutePath(path, DotNames::kResolved);
  if (!wanted_.empty()) {
    for (int row = 0; row < count(); ++row) {
      if (item(row)->data(kPathBytesRole).toByteArray().toStdString() == wanted_) {
        setCurrentItem(item(row));
        return;
      }
    }
  }
  clearSelection();
  setCurrentItem(nullptr);
}

// A row that came later is marked when it is the one SelectFolder named.
void PlacesView::MarkWanted() {
  if (wanted_.empty()) return;
  for (int row = 0; row < count(); ++row) {
    QListWidgetItem* place = item(row);
    if (place->data(kPathBytesRole).toByteArray().toStdString() != wanted_) continue;
    if (currentItem() != place || !place->isSelected()) setCurrentItem(place);
    return;
  }
}

void PlacesView::keyPressEvent(QKeyEvent* event) {
  // Return chooses the place and only that: left to the list it would go on
  // to the dialog's default button as well.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() != nullptr) {
    event->accept();
    emit PlaceChosen(currentItem()->data(kPathBytesRole).toByteArray());
    return;
  }
  QListWidget::keyPressEvent(event);
}

// Adds the row of the place of `slot` as row `at`; one that does not
// answer says so in its tooltip, as a folder read that does not answer
// says it.
void PlacesView::AddRow(const Slot& slot, int at) {
  const Place& place = slot.place;
  auto* row = new QListWidgetItem(style()->standardIcon(IconOf(place.kind)), place.name);
  QString tip = EscapedText(place.path);
  if (slot.state == Slot::State::kNotAnswering) tip += '\n' + FolderReadReason(slot.refusal);
  row->setToolTip(tip);
  row->setData(kPathBytesRole, QByteArray(place.path.data(), static_cast<qsizetype>(place.path.size())));
  insertItem(at, row);
}

}  // namespace folivant::platform
