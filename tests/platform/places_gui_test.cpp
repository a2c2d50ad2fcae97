// The file dialogs' places: which folders are listed, in which order and
// under which names, over a private home and configuration; the side list
// offscreen, clicked and driven by keys.
#include "platform/file_dialog/places.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_texts.h"
#include "platform/shown_text.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/test_mount_table.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
using Kind = Place::Kind;

struct Expected {
  Kind kind;
  std::string path;
  QString name;
  bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& place, std::ostream* out) {
  *out << static_cast<int>(place.kind) << " " << ::testing::PrintToString(place.path) << " "
       << place.name.toStdString();
}

std::vector<Expected> Listed(const std::vector<Place>& places) {
  std::vector<Expected> listed;
  for (const Place& place : places) listed.push_back({place.kind, place.path, place.name});
  return listed;
}

// Installs a list of remembered folders for the life of the object: a
// failed ASSERT leaves none behind for the later tests of the process.
class Remembered {
 public:
  explicit Remembered(std::vector<std::string> folders) {
    SetRememberedFolders([folders = std::move(folders)] { return folders; });
  }
  ~Remembered() { SetRememberedFolders(nullptr); }
};

// A home with a pictures folder named by the desktop's user-dirs.dirs, two
// mounted volumes and remembered folders that repeat each other and the
// places above them.
class PlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"home/reader", "home/reader/Bilder", "config", "usb", "disk", "Comics",
                               "Caf\xE9", "Comics/old"}) {
      std::filesystem::create_directories(dir.File(folder));
    }
    WriteBytes(dir.File("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    WriteBytes(dir.File("not-a-folder"), "");
  }
  std::string Home() const { return dir.File("home/reader"); }

  TempDir dir;
  ScopedEnv home_{"HOME", dir.File("home/reader") + "/"};
  ScopedEnv config_{"XDG_CONFIG_HOME", dir.File("config")};
  const std::vector<MountedVolume> volumes_{{"/", ""}, {dir.File("usb"), "My Stick\xE9"}, {dir.File("disk"), ""}};
};

// Home, the root, the pictures folder and the volumes come first in that
// order; the remembered folders follow in the order given, each path once
// however it was written (a "/" at the end, "." and ".." in it), those that
// are missing, files or relative left out; a name that is not UTF-8 shows
// U+FFFD and keeps its bytes.
TEST_F(PlacesTest, ListsEachFolderOnceInItsOrder) {
  const std::string home = Home();
  const Remembered remembered({dir.File("Comics"), home + "/", dir.File("missing"), dir.File("Caf\xE9"),
                               dir.File("Comics/old/.."), dir.File("usb") + "/", dir.File("not-a-folder"), "Comics",
                               "", dir.File("Comics/old"), home + "/Bilder"});
  const std::vector<Expected> expected = {
      {Kind::Home, home, "reader"},
      {Kind::Root, "/", "/"},
      {Kind::Pictures, home + "/Bilder", "Bilder"},
      {Kind::Volume, dir.File("usb"), QString::fromUtf8("My Stick\xEF\xBF\xBD")},
      {Kind::Volume, dir.File("disk"), "disk"},
      {Kind::Recent, dir.File("Comics"), "Comics"},
      {Kind::Recent, dir.File("Caf\xE9"), QString::fromUtf8("Caf\xEF\xBF\xBD")},
      {Kind::Recent, dir.File("Comics/old"), "old"},
  };
  EXPECT_EQ(Listed(ListPlaces(volumes_)), expected);
}

// Whether a folder on a remote volume is there is not asked: its server
// may not answer, and the places are listed as the dialog comes up.
TEST_F(PlacesTest, FoldersOnARemoteVolumeAreTakenAsNamed) {
  std::vector<MountedVolume> volumes = volumes_;
  volumes.push_back({dir.File("net"), "", true});
  const Remembered remembered({dir.File("net/comics"), dir.File("gone")});
  const std::vector<Place> places = ListPlaces(volumes);
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[places.size() - 2].path, dir.File("net"));
  EXPECT_EQ(places.back().kind, Kind::Recent);
  EXPECT_EQ(places.back().path, dir.File("net/comics"));
}

// The pictures folder is a place of its own only when it exists and is not
// home itself; without a home the root comes first.
TEST_F(PlacesTest, PicturesAndHomeOnlyWhenTheyAreFoldersOfTheirOwn) {
  const struct {
    const char* user_dirs;
    const char* home;  // relative to the test's folder; nullptr: unset
    std::vector<Kind> kinds;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "home/reader", {Kind::Home, Kind::Root, Kind::Pictures}},
      {"XDG_PICTURES_DIR=\"$HOME/Gone\"\n", "home/reader", {Kind::Home, Kind::Root}},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "home/reader", {Kind::Home, Kind::Root}},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "home/missing", {Kind::Root}},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, {Kind::Root}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user_dirs) + (c.home ? c.home : "(no home)"));
    WriteBytes(dir.File("config/user-dirs.dirs"), c.user_dirs);
    const ScopedEnv home("HOME", c.home ? dir.File(c.home).c_str() : nullptr);
    std::vector<Kind> kinds;
    for (const Place& place : ListPlaces({})) kinds.push_back(place.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

// The running system's places: home and the root first, then the volumes,
// none of the kernel's trees, each path once, as the rows come (a volume of
// the system may be slow to answer, or not answer).
TEST_F(PlacesTest, TheSystemsVolumesFollowHomeAndTheRoot) {
  PlacesView view;
  const auto path_of = [&](int row) {
    return view.item(row)->data(PlacesView::kPathBytesRole).toByteArray().toStdString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.count() >= 2 && path_of(0) == Home(); }, 10000));
  EXPECT_EQ(path_of(1), "/");
  const auto check = [&] {
    std::vector<std::string> paths;
    for (int row = 0; row < view.count(); ++row) {
      const std::string path = path_of(row);
      EXPECT_NE(path.rfind("/proc", 0), 0u) << path;
      EXPECT_NE(path.rfind("/sys", 0), 0u) << path;
      EXPECT_TRUE(std::find(paths.begin(), paths.end(), path) == paths.end()) << path;
      paths.push_back(path);
    }
  };
  check();
  if (QTest::qWaitFor([&] { return !view.Asking(); }, 5000)) check();
}

std::vector<std::string> RowPaths(const PlacesView& view) {
  std::vector<std::string> paths;
  for (int row = 0; row < view.count(); ++row) {
    paths.push_back(view.item(row)->data(PlacesView::kPathBytesRole).toByteArray().toStdString());
  }
  return paths;
}

// The view's volumes: the fixture's, as a mount table would name them.
std::vector<VolumeCandidate> Candidates(const std::vector<MountedVolume>& volumes) {
  std::vector<VolumeCandidate> candidates;
  for (const MountedVolume& volume : volumes) candidates.push_back({volume.root, {}, volume.remote});
  return candidates;
}

int RowOf(const PlacesView& view, const std::string& path) {
  for (int row = 0; row < view.count(); ++row) {
    if (view.item(row)->data(PlacesView::kPathBytesRole).toByteArray().toStdString() == path) return row;
  }
  return -1;
}

int MarkedRow(const PlacesView& view) {
  const QList<QListWidgetItem*> marked = view.selectedItems();
  return marked.size() == 1 ? view.row(marked.front()) : -1;
}

TEST_F(PlacesTest, AClickOrReturnChoosesThePlaceOnce) {
  const std::string cafe = dir.File("Caf\xE9");
  const Remembered remembered({cafe});
  // In a dialog whose default button Return would also press.
  QDialog dialog;
  auto* view = new PlacesView(Candidates(volumes_), &dialog);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Asking(); }, 10000));
  auto* open = new QPushButton("Open", &dialog);
  open->setDefault(true);
  QObject::connect(open, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view);
  layout->addWidget(open);
  dialog.resize(300, 500);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(view->objectName(), "placesList");

  const int row = RowOf(*view, cafe);
  ASSERT_GE(row, 0);
  EXPECT_EQ(view->item(row)->text(), ShownText("Caf\xE9"));
  EXPECT_EQ(view->item(row)->toolTip().toStdString(), dir.File("Caf") + "\\xE9");
  EXPECT_FALSE(view->item(row)->icon().isNull());
  QSignalSpy chosen(view, &PlacesView::PlaceChosen);
  view->scrollToItem(view->item(row));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(row)).center());
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toByteArray().toStdString(), cafe);

  view->setFocus();
  view->setCurrentRow(RowOf(*view, "/"));
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[1][0].toByteArray().toStdString(), "/");
  EXPECT_TRUE(dialog.isVisible()) << "Return went on to the dialog's default button";
}

// Remembered folders whose names show alike have tooltips that differ: a
// stray byte written out, U+FFFD as itself.
TEST_F(PlacesTest, LookAlikeFoldersHaveTooltipsThatDiffer) {
  const std::string latin1 = dir.File("caf\xE9");
  const std::string look_alike = dir.File("caf\xEF\xBF\xBD");
  std::filesystem::create_directory(latin1);
  std::filesystem::create_directory(look_alike);
  const Remembered remembered({latin1, look_alike});
  PlacesView view;
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf(view, latin1) >= 0 && RowOf(view, look_alike) >= 0; }, 5000));
  const QListWidgetItem& first = *view.item(RowOf(view, latin1));
  const QListWidgetItem& second = *view.item(RowOf(view, look_alike));
  EXPECT_EQ(first.text(), second.text());
  EXPECT_EQ(first.toolTip().toStdString(), dir.File("caf") + "\\xE9");
  EXPECT_EQ(second.toolTip().toStdString(), look_alike);
}

TEST_F(PlacesTest, SelectFolderMarksThatRowOnly) {
  const Remembered remembered({dir.File("Comics")});
  PlacesView view(Candidates(volumes_), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000));
  const int comics = RowOf(view, dir.File("Comics"));
  ASSERT_GE(comics, 0);

  view.SelectFolder(dir.File("Comics") + "/");
  EXPECT_EQ(MarkedRow(view), comics);
  view.SelectFolder(dir.File("Comics/old"));
  EXPECT_EQ(MarkedRow(view), -1);
  EXPECT_TRUE(view.selectedItems().isEmpty());
  view.SelectFolder("/");
  EXPECT_EQ(MarkedRow(view), RowOf(view, "/"));
}

// Once every place has answered, the view lists what ListPlaces lists, in
// its order and under its names: the pictures folder, whose path comes with
// its answer, keeps its place before a remembered folder that repeats it;
// a volume that is no folder is left out.
TEST_F(PlacesTest, TheViewListsThePlacesOnceTheyAnswer) {
  const std::string home = Home();
  const Remembered remembered({home + "/Bilder", dir.File("Comics"), home + "/", dir.File("missing"),
                               dir.File("usb") + "/", dir.File("Comics/old")});
  std::vector<MountedVolume> volumes = {{dir.File("usb"), ""}, {dir.File("disk"), ""}};
  std::vector<VolumeCandidate> candidates = Candidates(volumes);
  candidates.push_back({dir.File("not-a-folder"), "", false});
  PlacesView view(candidates, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000));
  std::vector<std::string> expected;
  std::vector<QString> names;
  for (const Place& place : ListPlaces(volumes)) {
    expected.push_back(place.path);
    names.push_back(place.name);
  }
  EXPECT_EQ(RowPaths(view), expected);
  ASSERT_EQ(view.count(), static_cast<int>(names.size()));
  for (int row = 0; row < view.count(); ++row) EXPECT_EQ(view.item(row)->text(), names[static_cast<std::size_t>(row)]);
  EXPECT_EQ(expected, (std::vector<std::string>{home, "/", home + "/Bilder", dir.File("usb"), dir.File("disk"),
                                                dir.File("Comics"), dir.File("Comics/old")}));
}

// A remembered folder that does not answer holds back no other place: the
// others are listed in their order meanwhile, and its row comes between
// its neighbours once it answers, marked when SelectFolder named it while
// it was still being asked. One that proves missing never comes.
TEST_F(PlacesTest, APlaceThatHangsComesInItsRowWhenItAnswers) {
  const std::string home = Home();
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "there" : "missing");
    const std::string held = dir.File(there ? "Caf\xE9" : "gone");
    const Remembered remembered({dir.File("Comics"), held, dir.File("Comics/old")});
    testing::HeldFolderReads stats;
    stats.HoldStat(held);
    PlacesView view(Candidates({{dir.File("usb"), ""}}), nullptr);
    view.SelectFolder(held + "/");
    const std::vector<std::string> others = {home, "/", home + "/Bilder", dir.File("usb"), dir.File("Comics"),
                                             dir.File("Comics/old")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowPaths(view) == others; }, 10000))
        << ::testing::PrintToString(RowPaths(view));
    EXPECT_TRUE(view.Asking());
    EXPECT_EQ(stats.Holding(), 1);
    EXPECT_TRUE(view.selectedItems().isEmpty());

    stats.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000));
    std::vector<std::string> all = others;
    if (there) all.insert(all.begin() + 5, held);
    EXPECT_EQ(RowPaths(view), all);
    EXPECT_EQ(MarkedRow(view), there ? 5 : -1);
    EXPECT_EQ(stats.Stats(held), 1);
  }
}

// A volume of the mount table that stops answering, of a type not taken as
// remote: it is listed from the table and the folder it is mounted in,
// asked nothing, beside the other places; the interface thread waits for
// nothing.
TEST_F(PlacesTest, AVolumeThatHangsIsListedWithoutBeingAsked) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.Hold(true);
  const int requests = mount.Requests();
  PlacesView view;
  testing::InterfaceLatency latency;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000)) << "a place is still asked";
  EXPECT_EQ(RowOf(view, Home()), 0);
  EXPECT_EQ(RowOf(view, "/"), 1);
  EXPECT_GE(RowOf(view, mount.Root()), 2);
  EXPECT_EQ(mount.Requests(), requests) << "the volume was asked";
  EXPECT_EQ(mount.Waiting(), 0);
  EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound) << "the interface thread waited";
  EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the volume";
}

// At the bound of questions that hang (mount_at_bound.h), the question
// about a remembered folder on the held mount is refused: it is listed as
// named, its tooltip saying that its file system does not answer, as a
// folder read refused says it; the view asks nothing more, nor anything on
// the interface thread. The mount's volume, asked nothing, is listed as
// any other.
TEST_F(PlacesTest, APlaceRefusedAsNotAnsweringIsListedAsSuch) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/comics");
  const std::string held = mount.Slow() + "/comics";
  testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  const Remembered remembered({dir.File("Comics"), held});
  PlacesView view(Candidates({{mount.Root(), ""}}), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000)) << "a refused place is still asked";
  EXPECT_EQ(RowPaths(view), (std::vector<std::string>{Home(), "/", Home() + "/Bilder", mount.Root(),
                                                      dir.File("Comics"), held}));
  const int row = RowOf(view, held);
  ASSERT_GE(row, 0);
  EXPECT_EQ(view.item(row)->toolTip(), EscapedText(held) + "\n" + FolderReadReason(ETIMEDOUT));
  EXPECT_EQ(view.item(RowOf(view, mount.Root()))->toolTip(), EscapedText(mount.Root()));
  EXPECT_EQ(view.item(RowOf(view, dir.File("Comics")))->toolTip(), EscapedText(dir.File("Comics")));
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// The places come from the tests' own mount table: a volume of it is listed,
// and a mount of the machine outside it (here the test's file system, taken
// out of the table and held) is neither listed nor asked.
TEST_F(PlacesTest, TheVolumesAreThoseOfTheTestsMountTableOnly) {
  testing::HungMount outside;
  if (!outside.Mounted()) GTEST_SKIP() << outside.Why();
  testing::RemoveTestMount(outside.Root());
  outside.Hold(true);
  const testing::ScopedTestMount usb({dir.File("usb"), "ext4", "/dev/folivant-none", 0, 0});
  PlacesView view;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Asking(); }, 10000)) << "a place was asked and did not answer";
  EXPECT_EQ(RowPaths(view), (std::vector<std::string>{Home(), "/", Home() + "/Bilder", dir.File("usb")}));
  EXPECT_EQ(outside.Waiting(), 0) << "a mount outside the table was asked";
}

}  // namespace
}  // namespace folivant::platform
