#pragma once
// The places of the file dialogs and folder pickers: the side list of
// folders a reader starts from (home, the root, the pictures folder, the
// mounted volumes) and the folders the program remembers from its last
// uses, each shown once.
#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mounted_volumes.h"

class QKeyEvent;

namespace folivant::platform {

class PathProbe;

struct Place {
  enum class Kind { Home, Root, Pictures, Volume, Recent };
  Kind kind;
  std::string path;  // absolute, bytes
  QString name;      // as shown
};

// The folders the program remembers (its recent places), asked each time
// places are listed; installed once by the main window. An empty function
// remembers none. It is asked on the interface thread and must not wait.
void SetRememberedFolders(std::function<std::vector<std::string>()> source);

// A place that may be listed, before anything is asked of it.
struct PlaceCandidate {
  Place place;
  // False when the place is listed as named, without asking whether it is
  // there: the root, and a folder on a remote volume (its server may not
  // answer).
  bool asked = true;
};

// The places that may be listed, in the list's order: home, the root, the
// pictures folder, the volumes, then the remembered folders; each path
// absolute with "." and ".." resolved, relative and empty ones left out,
// repeats kept. Asks nothing of the file system.
std::vector<PlaceCandidate> PlaceCandidates(const std::string& home, const std::string& pictures,
                                            const std::vector<MountedVolume>& volumes);

// The candidates of `volumes` (and of this environment's home and pictures
// folder) that are listed: those not asked, and those `there` says are
// there, each path once (the first one listed keeps it).
std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes,
                              const std::function<bool(const Place&)>& there);
// The same with a volume there as given and a folder there when it is one:
// this asks the file system, so never on the interface thread.
std::vector<Place> ListPlaces(const std::vector<MountedVolume>& volumes);

// The places as a side list (object name "placesList"); a click or Return
// on a row emits PlaceChosen with the row's path bytes. SelectFolder marks
// the row of `path` (no row marked when none is it), and a row of it that
// comes later when it comes.
//
// The list asks nothing of the file system on its own thread: it shows at
// once the places that need no question (the root, those on remote
// volumes) and asks each of the others on a thread of its own (whether the
// folder is there; a volume, whether its mount point is a folder, asked of
// the folder it is mounted in and never of the volume: VolumeFromTable),
// adding each row in the list's order as its answer comes. A place that does not answer holds
// back no other. One whose question is refused as not answering (its mount
// holds too many questions that hang, mount_queue.h) is listed as named,
// its tooltip saying that it does not answer; the pictures folder, whose
// path would come with the answer, is then left out.
class PlacesView : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(bool asking READ Asking)

 public:
  static constexpr int kPathBytesRole = Qt::UserRole + 50;

  // Over the running system's volumes (only the mount table is read here).
  explicit PlacesView(QWidget* parent = nullptr);
  // Over the volumes `volumes`.
  PlacesView(const std::vector<VolumeCandidate>& volumes, QWidget* parent);
  ~PlacesView() override;

  void SelectFolder(const std::string& path);
  // Whether a place is still being asked; whether a place that may be
  // `path` is (the pictures folder's path comes with its answer).
  bool Asking() const;
  bool AskingAbout(const std::string& path) const;

 signals:
  void PlaceChosen(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Slot {
    Place place;
    enum class State { kAsking, kThere, kMissing, kNotAnswering } state = State::kAsking;
    bool shown = false;
    int refusal = 0;  // why it did not answer, when kNotAnswering
  };
  void Ask(std::size_t slot, const VolumeCandidate* volume, const std::vector<MountedVolume>& volumes);
  void Answered(std::size_t slot, bool there);
  void Refused(std::size_t slot, int error);
  void Sync();
  void MarkWanted();
  void AddRow(const Slot& slot, int at);

  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<PathProbe>> probes_;
  // The folder SelectFolder was asked to mark, absolute.
  std::string wanted_;
};

}  // namespace folivant::platform
