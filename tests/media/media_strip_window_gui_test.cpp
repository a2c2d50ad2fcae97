// The media strip as the real main window shows it, offscreen: the
// pictures its buttons draw and the captions of its four mode items.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "media/mpris_windows.h"
#include "platform/message_box.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/media/recording_windows.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr const char* kStripButtons[] = {"CmdWinampPlay", "CmdWinampPause",      "CmdWinampStop",    "CmdWinampRev",
                                         "CmdWinampFw",   "CmdWinampVolumeDown", "CmdWinampVolumeUp"};

// The desktop's players are not the subject: a stand-in where none runs.
struct NoPlayers {
  testing::RecordingWindows recording;
  ScopedPlayerWindowsFactory factory{[this] { return std::make_unique<testing::ForwardWindows>(recording); }};
};

struct StripInWindow : ::testing::Test {
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    harness.WriteConfiguration({});
    window = &harness.Open();
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override { harness.window.reset(); }

  NoPlayers players;
  platform::ScopedMessageBoxAnswerer boxes;
  testing::MainWindowHarness harness;
  frmMain* window = nullptr;
};

// Pixels of the button's picture: those clearly darker than its face.
int InkPixels(const QImage& shot) {
  int ink = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ink += qGray(shot.pixel(x, y)) < 110 ? 1 : 0;
  return ink;
}

// Each button shows a picture of its own, whatever fonts the desktop has:
// pause, skip back and skip forward are missing from its fonts, and as
// characters they came out as three identical empty boxes.
TEST_F(StripInWindow, EachButtonDrawsADistinctPicture) {
  window->Table().Click("mnuWinampVisible");
  ASSERT_TRUE(window->pctWinamp->isVisible());
  std::map<std::string, QImage> shots;
  for (const char* name : kStripButtons) {
    QToolButton* button = window->Button(name);
    ASSERT_NE(button, nullptr) << name;
    // The volume-up button starts enabled; all seven share one face colour.
    shots[name] = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(InkPixels(shots[name]), 8) << name << " shows no picture";
  }
  for (const char* a : kStripButtons) {
    for (const char* b : kStripButtons) {
      if (std::string(a) < b) {
        EXPECT_NE(shots[a], shots[b]) << a << " and " << b << " look the same";
      }
    }
  }
}

TEST_F(StripInWindow, ModeItemsCarryTheirEnglishCaptions) {
  const std::pair<const char*, const char*> captions[] = {
      {"mnuWinampNone", "Not enabled"},
      {"mnuWinampAutohide", "AutoHide"},
      {"mnuWinampAutohideEvents", "AutoHide showing events (only Winamp/Spotify)"},
      {"mnuWinampVisible", "Visible"},
      {"mnuWinamp", "Winamp/Media Player/Spotify Control"},
  };
  for (const auto& [item, caption] : captions) EXPECT_EQ(harness.Caption(item), caption) << item;
}

}  // namespace
}  // namespace folivant
