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

#include <filesystem>
#include <string>
#include <vector>

#include "platform/shown_text.h"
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

// Installs a list of remembered folders for the life of the object.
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
// none of the kernel's trees, each path once.
TEST_F(PlacesTest, TheSystemsVolumesFollowHomeAndTheRoot) {
  const std::vector<Place> places = ListPlaces();
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[0].kind, Kind::Home);
  EXPECT_EQ(places[1].kind, Kind::Root);
  std::vector<std::string> paths;
  for (const Place& place : places) {
    EXPECT_NE(place.path.rfind("/proc", 0), 0u) << place.path;
    EXPECT_NE(place.path.rfind("/sys", 0), 0u) << place.path;
    EXPECT_TRUE(std::find(paths.begin(), paths.end(), place.path) == paths.end()) << place.path;
    paths.push_back(place.path);
  }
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
  auto* view = new PlacesView(&dialog);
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
  std::vector<std::string> folders = {dir.File("Comics")};
  SetRememberedFolders([&folders] { return folders; });
  PlacesView view;
  const int comics = RowOf(view, dir.File("Comics"));
  ASSERT_GE(comics, 0);

  view.SelectFolder(dir.File("Comics") + "/");
  EXPECT_EQ(MarkedRow(view), comics);
  view.SelectFolder(dir.File("Comics/old"));
  EXPECT_EQ(MarkedRow(view), -1);
  EXPECT_TRUE(view.selectedItems().isEmpty());
  view.SelectFolder("/");
  EXPECT_EQ(MarkedRow(view), RowOf(view, "/"));
  SetRememberedFolders(nullptr);
}

}  // namespace
}  // namespace folivant::platform
