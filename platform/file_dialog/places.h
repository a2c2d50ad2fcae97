#pragma once
// The places of the file dialogs and folder pickers: the side list of
// folders a reader starts from (home, the root, the pictures folder, the
// mounted volumes) and the folders the program remembers from its last
// uses, each shown once.
#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/mounted_volumes.h"

class QKeyEvent;

namespace folivant::platform {

struct Place {
  enum class Kind { Home, Root, Pictures, Volume, Recent };
  Kind kind;
  std::string path;  // absolute, bytes
  QString name;      // as shown
};

// The folders the program remembers (its recent places), asked each time
// places are listed; installed once by the main window. An empty function
// remembers none.
void SetRememberedFolders(std::function<std::vector<std::string>()> source);

// Home, the root, the pictures folder, the mounted volumes, then the
// remembered folders that exist, each path once.
std::vector<Place> ListPlaces();
// The same with `volumes` as the mounted volumes.
std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes);

// The places as a side list (object name "placesList"); a click or Return
// on a row emits PlaceChosen with the row's path bytes. SelectFolder marks
// the row of `path` (no row marked when none is it).
class PlacesView : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kPathBytesRole = Qt::UserRole + 50;

  // Lists ListPlaces() at once.
  explicit PlacesView(QWidget* parent = nullptr);

  void SelectFolder(const std::string& path);

 signals:
  void PlaceChosen(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(const std::vector<Place>& places);
};

}  // namespace folivant::platform
