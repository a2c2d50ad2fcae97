// A main window built on a configuration file of its own in a temporary
// folder, with a deferred writer bound to that file and recording stand-ins
// for the services the window calls at start and exit.
#pragma once
#include <QAction>
#include <QActionGroup>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/mouse_actions.h"
#include "app/read_write_file.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/run_state.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant::testing {

class RecordingServices : public MainWindowServices {
 public:
  void HookWindows(frmMain&) override { calls.push_back("HookWindows"); }
  void UnhookWindows(frmMain&) override { calls.push_back("UnhookWindows"); }
  void PublishHandoff(frmMain&) override { calls.push_back("PublishHandoff"); }
  void WithdrawHandoffIfOurs(frmMain&) override { calls.push_back("WithdrawHandoffIfOurs"); }
  void SaveRememberedPage() override {
    calls.push_back("SaveRememberedPage");
    if (save_remembered_page) save_remembered_page();
  }
  // Not recorded: it comes with each opening, which the call lists leave out.
  void DocumentOpened() override {
    if (document_opened) document_opened();
  }
  void UpdateAutomaticRating() override {
    calls.push_back("UpdateAutomaticRating");
    if (update_automatic_rating) update_automatic_rating();
  }
  int GetRememberedPage(const std::string& path) override {
    if (before_remembered_page) before_remembered_page(path);
    const auto found = remembered_pages.find(path);
    return found == remembered_pages.end() ? 1 : found->second;
  }
  void StopBackgroundExtraction() override { calls.push_back("StopBackgroundExtraction"); }
  void EndProgram() override { calls.push_back("EndProgram"); }
  std::vector<std::string> calls;
  // What the two reading-memory calls run besides being recorded.
  std::function<void()> save_remembered_page;
  std::function<void()> update_automatic_rating;
  std::function<void()> document_opened;
  // The remembered page of each container path (1 for any other).
  std::map<std::string, int> remembered_pages;
  // Runs before each lookup: a test makes the lookup fail by throwing.
  std::function<void(const std::string& path)> before_remembered_page;
};

class TestValidationEnvironment : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override { return "DejaVu Sans"; }
};

// One 1920 x 1080 screen at 15 twips per pixel.
inline constexpr std::int64_t kTestScreenWidth = 28800;
inline constexpr std::int64_t kTestScreenHeight = 16200;

inline std::pair<std::int64_t, std::int64_t> ClampToTestScreen(std::int64_t l, std::int64_t t,
                                                               std::int64_t w, std::int64_t h) {
  std::int64_t left = std::max<std::int64_t>(l, 0);
  std::int64_t top = std::max<std::int64_t>(t, 0);
  if (l + w > kTestScreenWidth) left = kTestScreenWidth - w;
  if (t + h > kTestScreenHeight) top = kTestScreenHeight - h;
  return {left, top};
}

class MainWindowHarness {
 public:
  explicit MainWindowHarness(std::string folder = {}) {
    path = (folder.empty() ? dir.path() : folder) + "/folivant.cfg";
    settings.b_SetPath(path, false, false);
  }
  ~MainWindowHarness() { window.reset(); }

  // Writes the configuration file: the program's defaults (an empty file
  // repaired at start) with `lines` put over them, repaired once more as the
  // start-up does, and loads it into the store. Lines set in `raw` are
  // written after the repair, as a hand edit would leave them for the next
  // start.
  void WriteConfiguration(const std::map<int, std::string>& lines,
                          const std::map<int, std::string>& raw = {}) {
    ConfigLineArray values;
    for (const auto& [line, text] : lines) values[line] = text;
    ConfigGlobals globals;
    MouseActionTables mouse;
    TestValidationEnvironment environment;
    ValidateConfigLines(values, globals, mouse, environment);
    for (const auto& [line, text] : lines) {
      // Lines without a repair rule keep the text they were given.
      if (values[line].empty()) values[line] = text;
    }
    for (const auto& [line, text] : raw) values[line] = text;
    ASSERT_TRUE(WriteConfigLines(settings, values));
    store = ConfigStore{};
    ASSERT_TRUE(ReadConfigLines(settings, store.ConfigLines));
  }

  ConfigLineArray FileLines() const {
    ConfigLineArray lines;
    EXPECT_TRUE(ReadConfigLines(settings, lines));
    return lines;
  }

  MainWindowContext Context(std::string command_line = {}) {
    if (!writer) {
      writer = std::make_unique<ConfigWriter>(store, settings, associations, ProgramLocation{});
    }
    MainWindowContext context;
    context.store = &store;
    context.catalogue = &LanguageCatalogue();
    context.settings_file = &settings;
    context.writer = writer.get();
    context.resources = resources;
    context.services = &services;
    context.usage = &usage;
    context.folders = &folders;
    context.command_line_document = std::move(command_line);
    context.desktop_clamp = ClampToTestScreen;
    context.screen_width = kTestScreenWidth;
    context.screen_height = kTestScreenHeight;
    context.display_layout = display_layout;
    return context;
  }

  // Builds the window and runs its load.
  frmMain& Open(std::string command_line = {}) {
    window = std::make_unique<frmMain>(Context(std::move(command_line)));
    window->Form_Load();
    return *window;
  }

  bool Checked(const char* name) const {
    QAction* item = window->Item(name);
    EXPECT_NE(item, nullptr) << name;
    return item && item->isChecked();
  }
  bool Enabled(const char* name) const {
    QAction* item = window->Item(name);
    EXPECT_NE(item, nullptr) << name;
    return item && item->isEnabled();
  }
  std::string Caption(const char* name) const {
    QAction* item = window->Item(name);
    EXPECT_NE(item, nullptr) << name;
    return item ? item->text().toStdString() : std::string();
  }

  TempDir dir;
  std::string path;
  ConfigStore store;
  CReadWriteFile settings;
  NoFileAssociations associations;
  std::unique_ptr<ConfigWriter> writer;
  frmResources* resources = nullptr;
  RunUsage usage;
  RunFolders folders;
  RecordingServices services;
  // The monitors full screen covers (empty: the real screens).
  std::function<DisplayLayout()> display_layout;
  std::unique_ptr<frmMain> window;
};

// Every radio group of the window that must hold exactly one checked item
// does so.
inline void ExpectExclusiveGroupsHoldOne(const frmMain& window) {
  for (QActionGroup* group : window.findChildren<QActionGroup*>()) {
    if (group->exclusionPolicy() != QActionGroup::ExclusionPolicy::Exclusive) continue;
    int checked = 0;
    for (QAction* action : group->actions()) checked += action->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1) << group->objectName().toStdString();
  }
}

}  // namespace folivant::testing
