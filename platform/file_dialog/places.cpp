#include "platform/file_dialog/places.h"

#include <QKeyEvent>
#include <QStyle>
#include <set>
#include <utility>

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

}  // namespace

void SetRememberedFolders(std::function<std::vector<std::string>()> source) {
  RememberedSource() = std::move(source);
}

std::vector<Place> ListPlaces() { return ListPlaces(MountedVolumes()); }

std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes) {
  std::vector<Place> places;
  std::set<std::string> listed;
  // The paths come from the environment, the mount table and the
  // configuration, so one folder may come by several of them, with or
  // without a "/" at its end.
  const auto add = [&](Place::Kind kind, const std::string& folder, QString name) {
    if (folder.empty() || folder.front() != '/') return;
    std::string path = AbsolutePath(folder, DotNames::kResolved);
    if (!listed.insert(path).second) return;
    if (name.isEmpty()) name = PlaceName(path);
    places.push_back({kind, std::move(path), std::move(name)});
  };

  // A folder on a remote volume is taken as it is named: asking whether it
  // is there may wait for a server that does not answer.
  const auto there = [&volumes](const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return false;
    const MountedVolume* volume = VolumeOf(volumes, AbsolutePath(folder, DotNames::kResolved));
    return (volume != nullptr && volume->remote) || IsFolder(folder);
  };

  const std::string home = HomeFolderFromEnvironment();
  if (there(home)) add(Place::Kind::Home, home, {});
  add(Place::Kind::Root, "/", {});
  const std::string pictures = PicturesFolderFromEnvironment();
  if (there(pictures)) add(Place::Kind::Pictures, pictures, {});
  for (const MountedVolume& volume : volumes) {
    add(Place::Kind::Volume, volume.root, volume.label.empty() ? QString() : ShownText(volume.label));
  }
  if (const auto& source = RememberedSource()) {
    for (const std::string& folder : source()) {
      if (there(folder)) add(Place::Kind::Recent, folder, {});
    }
  }
  return places;
}

PlacesView::PlacesView(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("placesList"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit PlaceChosen(item->data(kPathBytesRole).toByteArray()); });
  Fill(ListPlaces());
}

void PlacesView::SelectFolder(const std::string& path) {
  const std::string folder = path.empty() || path.front() != '/' ? path : AbsolutePath(path, DotNames::kResolved);
  for (int row = 0; row < count(); ++row) {
    QListWidgetItem* place = item(row);
    if (!folder.empty() && place->data(kPathBytesRole).toByteArray().toStdString() == folder) {
      setCurrentItem(place);
      return;
    }
  }
  clearSelection();
  setCurrentItem(nullptr);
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

void PlacesView::Fill(const std::vector<Place>& places) {
  clear();
  for (const Place& place : places) {
    auto* row = new QListWidgetItem(style()->standardIcon(IconOf(place.kind)), place.name, this);
    row->setToolTip(EscapedText(place.path));
    row->setData(kPathBytesRole, QByteArray(place.path.data(), static_cast<qsizetype>(place.path.size())));
  }
}

}  // namespace folivant::platform
