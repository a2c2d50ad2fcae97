// The media strip as the real main window shows it, offscreen: the
// pictures its buttons draw, the captions of its four mode items, and its
// place beside the control bar with a comic open.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "media/mpris_windows.h"
#include "platform/message_box.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/mainwindow/real_opening_fixture.h"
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

// A comic open through the real engine, the window's default layout.
class StripBesideTheBar : public testing::RealOpeningTest {
 protected:
  NoPlayers players;
};

// Whether each control is what the window shows at its middle and near
// its corners: no other control lies over it.
void ExpectUncovered(frmMain& window, const std::vector<QWidget*>& controls) {
  for (QWidget* control : controls) {
    const std::string name = control->objectName().toStdString();
    const QRect inner = control->rect().adjusted(2, 2, -2, -2);
    for (const QPoint at : {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
      const QPoint in_window = control->mapTo(&window, at);
      QWidget* shown = window.childAt(in_window);
      EXPECT_TRUE(shown == control || (shown && control->isAncestorOf(shown)))
          << name << " is covered at " << in_window.x() << "," << in_window.y() << " by "
          << (shown ? shown->objectName().toStdString() : std::string("nothing"));
    }
  }
}

// The strip's seven buttons and the bar's buttons on view.
void ExpectStripAndBarUncovered(frmMain& window) {
  std::vector<QWidget*> strip;
  for (const char* name : kStripButtons) strip.push_back(window.Button(name));
  ASSERT_EQ(std::count(strip.begin(), strip.end(), nullptr), 0);
  ExpectUncovered(window, strip);
  std::vector<QWidget*> bar;
  for (QToolButton* button : window.frmControles->findChildren<QToolButton*>())
    if (button->isVisible()) bar.push_back(button);
  ExpectUncovered(window, bar);
}

TEST_F(StripBesideTheBar, TheBarAtItsDefaultPlaceLeavesTheStripsButtonsUncovered) {
  ShowForReading();
  // The first document of the run brings the control bar in.
  GetViewerGlobals().DocumentShownBefore = false;
  platform::ScopedMessageBoxAnswerer boxes;
  window->Table().Click("mnuWinampVisible");
  const std::string comic = docs.File("Three.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(3, [](int i) {
                                 return testing::PlainPngPage(300, 400, qRgb(40 * i, 90, 160));
                               })));
  Open(comic);
  QApplication::processEvents();

  // The defaults: the bar is pinned at the left edge, down to the bottom,
  // where the strip stands too.
  ASSERT_TRUE(window->frmControles->isVisible());
  ASSERT_TRUE(window->pctWinamp->isVisible());
  const QRect bar(window->frmControles->mapTo(window, QPoint(0, 0)), window->frmControles->size());
  const QRect strip(window->pctWinamp->mapTo(window, QPoint(0, 0)), window->pctWinamp->size());
  ASSERT_TRUE(bar.intersects(strip)) << "the bar is not where it could cover the strip";
  ExpectStripAndBarUncovered(*window);

  // Each layout of the window keeps it so.
  window->resize(800, 600);
  QApplication::processEvents();
  ASSERT_TRUE(window->pctWinamp->isVisible());
  ExpectStripAndBarUncovered(*window);
}

}  // namespace
}  // namespace folivant
