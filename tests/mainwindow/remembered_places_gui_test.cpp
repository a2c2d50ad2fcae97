// The file dialogs' recent places come from the main window's configuration:
// the folders it remembers from its dialogs, read from the store each time
// the places are listed.
#include "mainwindow/remembered_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "platform/file_dialog/places.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using platform::Place;
using testing::MainWindowHarness;

std::vector<std::string> RecentPlaces() {
  std::vector<std::string> recent;
  for (const Place& place : platform::ListPlaces({})) {
    if (place.kind == Place::Kind::Recent) recent.push_back(place.path);
  }
  return recent;
}

TEST(RememberedPlacesTest, TheWindowsStoreGivesTheRecentPlacesWhileItLives) {
  testing::TempDir dir;
  for (const char* folder : {"opened", "pictures", "containers", "created", "pdf", "later"}) {
    std::filesystem::create_directory(dir.File(folder));
  }
  MainWindowHarness harness;
  // Written out of order, one line left empty: the places keep the lines'
  // own order and pass the empty one over.
  harness.WriteConfiguration({{CfgLastPdfFolder, dir.File("pdf")},
                              {CfgLastCreateFolder, ""},
                              {CfgLastContainerFolder, dir.File("containers") + "/"},
                              {CfgLastImageDialogFolder, dir.File("pictures")},
                              {CfgLastOpenedFolder, dir.File("opened")}});
  EXPECT_EQ(RememberedFolderLines(harness.store),
            (std::vector<std::string>{dir.File("opened"), dir.File("pictures"), dir.File("containers") + "/",
                                      dir.File("pdf")}));
  EXPECT_TRUE(RecentPlaces().empty()) << "no window, no remembered folders";

  harness.Open();
  EXPECT_EQ(RecentPlaces(), (std::vector<std::string>{dir.File("opened"), dir.File("pictures"),
                                                      dir.File("containers"), dir.File("pdf")}));
  // A folder remembered while the program runs is a place the next time.
  harness.store.ChangeLine(CfgLastCreateFolder, dir.File("later"));
  EXPECT_EQ(RecentPlaces(), (std::vector<std::string>{dir.File("opened"), dir.File("pictures"),
                                                      dir.File("containers"), dir.File("later"), dir.File("pdf")}));

  harness.window.reset();
  EXPECT_TRUE(RecentPlaces().empty()) << "the closed window's store is still asked";
}

}  // namespace
}  // namespace folivant
