// The real main window showing a comic made here through the real opening
// engine, page loading and page cache: grabs of its viewport show page 1
// fitted and centred on the background, the next page, a pair side by side
// in both reading orders, the fit redone after a resize, and a page still
// drawn when its border colour cannot be measured.
#include "mainwindow/main_window_page_view.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/bgr_colour.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

constexpr QRgb kPageColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

std::string PngPage(int width, int height, QRgb colour) { return testing::PlainPngPage(width, height, colour); }

// The smallest rectangle holding every pixel of `colour`.
QRect Extent(const QImage& grab, QRgb colour) {
  QRect extent;
  for (int y = 0; y < grab.height(); ++y) {
    for (int x = 0; x < grab.width(); ++x) {
      if ((grab.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) extent |= QRect(x, y, 1, 1);
    }
  }
  return extent;
}

class MainWindowPageViewTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgFirstPageAlone] = "1";
    harness.store.ConfigLines[CfgMangaDirection] = "0";
    // Fit both ways, keeping the aspect ratio, enlarging small pages.
    for (const char* item : {"menuVerAmbos", "menuPermitirDeformarAlAjustar", "menuPermitirAmpliarAlAjustar"}) {
      window->Item(item)->setChecked(true);
    }
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Numbers.cbz");
    testing::PageFiles files;
    for (int i = 0; i < 4; ++i) files.push_back({"p" + std::to_string(i + 1) + ".png", PngPage(300, 400, kPageColours[i])});
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }

  MainWindowPageView& View() { return opening->ViewerSide().PageDisplay(); }

  QImage Grab() {
    QApplication::processEvents();
    return window->pctImageVisible->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Page `page`'s colour fills a rectangle of the page's shape that fits
  // the viewport one way and is centred the other way; the rest is the
  // back colour.
  void ExpectFittedPage(const QImage& grab, int page) {
    const QRect extent = Extent(grab, kPageColours[page - 1]);
    const QSize viewport = grab.size();
    ASSERT_FALSE(extent.isEmpty());
    EXPECT_NEAR(extent.height(), viewport.height(), 1);
    EXPECT_NEAR(extent.width(), extent.height() * 3 / 4, 2);
    EXPECT_NEAR(extent.left(), viewport.width() - extent.right() - 1, 2) << "centred across";
    const QRgb back = ColourFromBgr(View().BackColour(BackColourPart::ImageVisible)).rgb();
    EXPECT_EQ(grab.pixel(extent.left() / 2, viewport.height() / 2), back);
    EXPECT_EQ(grab.pixel((extent.right() + viewport.width()) / 2, viewport.height() / 2), back);
  }

  std::string comic;
};

TEST_F(MainWindowPageViewTest, PageOneIsFittedThenTheNextPageIsDrawn) {
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_TRUE(window->ImageVisible->isVisible());
  EXPECT_FALSE(View().Layout().State().LayoutBusy);
  ExpectFittedPage(Grab(), 1);

  ASSERT_TRUE(opening->Viewer().GoToPage(2));
  const QImage grab = Grab();
  ExpectFittedPage(grab, 2);
  EXPECT_TRUE(Extent(grab, kPageColours[0]).isEmpty());
}

TEST_F(MainWindowPageViewTest, AResizeFitsThePageAgain) {
  Open(comic);
  ExpectFittedPage(Grab(), 1);
  window->resize(700, 900);
  QApplication::processEvents();
  QApplication::processEvents();
  const QImage grab = Grab();
  const QRect extent = Extent(grab, kPageColours[0]);
  // Now the width limits the page.
  EXPECT_NEAR(extent.width(), grab.width(), 1);
  EXPECT_NEAR(extent.top(), grab.height() - extent.bottom() - 1, 2) << "centred down";
  EXPECT_FALSE(View().Layout().State().LayoutBusy);
}

TEST_F(MainWindowPageViewTest, APairLiesSideBySideInTheReadingOrder) {
  window->Item("menuDoublePage")->setChecked(true);
  window->Item("menuDoublePageH")->setChecked(true);
  for (bool manga : {false, true}) {
    SCOPED_TRACE(manga ? "manga" : "western");
    window->Item("MenuMangaDoublePage")->setChecked(manga);
    Open(comic, 2);
    ASSERT_EQ(CurrentPage, 2);
    ASSERT_EQ(SecondPage, 3);
    const QImage grab = Grab();
    const QRect first = Extent(grab, kPageColours[1]);
    const QRect second = Extent(grab, kPageColours[2]);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(first.top(), second.top());
    if (manga) {
      EXPECT_LT(second.right(), first.left()) << "page 3 on the left";
    } else {
      EXPECT_LT(first.right(), second.left()) << "page 2 on the left";
    }
    // The pair is fitted and centred as one.
    const QRect pair = first | second;
    EXPECT_TRUE(std::abs(pair.height() - grab.height()) <= 1 || std::abs(pair.width() - grab.width()) <= 1);
    EXPECT_NEAR(pair.left(), grab.width() - pair.right() - 1, 2);
    EXPECT_NEAR(pair.top(), grab.height() - pair.bottom() - 1, 2);
  }
}

TEST_F(MainWindowPageViewTest, APageWhoseBorderCannotBeMeasuredIsStillDrawn) {
  harness.store.ConfigLines[CfgAutoBackColour] = "1";
  View().Meter() = BackColourMeter([](const QImage&, bool) {
    BackColourResult result;
    result.error = "libimfx.so: cannot open shared object file";
    return result;
  });
  const std::uint32_t before = View().BackColour(BackColourPart::ImageVisible);
  platform::ScopedMessageBoxAnswerer answers({platform::MsgResult::Ok});
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_TRUE(window->ImageVisible->isVisible());
  EXPECT_FALSE(View().Layout().State().LayoutBusy);
  EXPECT_EQ(View().BackColour(BackColourPart::ImageVisible), before);
  ExpectFittedPage(Grab(), 1);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_NE(answers.shown()[0].text.find("libimfx.so"), std::string::npos);
}

}  // namespace
}  // namespace folivant
