// The real main window's caption while documents are read, offscreen,
// through the real opening engine and page loading: names, page numbers and
// zoom for single pages and pairs, the dates of loose pictures, the loading
// text, the name cut to the title bar; then the boss key pressed on the real
// keyboard and undone by restoring the window, and the always-on-top item.
#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/caption_fitting.h"
#include "app/config_lines.h"
#include "app/value_helpers.h"
#include "platform/clock.h"
#include "settings/picture_box.h"
#include "tests/mainwindow/real_opening_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace folivant {
namespace {

using testing::LocalTime;
using testing::SetModificationTime;

// Every caption the window is given, in order.
class TitleRecorder : public QObject {
 public:
  // Recording starts at construction, so captions set earlier are missing from titles. The
  // recorder holds a bare reference and must be destroyed before the window.
  explicit TitleRecorder(QWidget& window) : window_(window) { window.installEventFilter(this); }
  ~TitleRecorder() override { window_.removeEventFilter(this); }
  // Qt sends the event after storing the new title, so windowTitle() already gives the new text
  // here. Returning false lets the window still handle the event.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowTitleChange) titles.push_back(window_.windowTitle().toStdString());
    return false;
  }
  std::vector<std::string> titles;

 private:
  QWidget& window_;
};

class MainWindowCaptionTest : public testing::RealOpeningTest {
 protected:
  // A failed ASSERT inside this helper leaves only the helper; the failure is recorded, but the
  // calling test runs on. GoTo works the same way.
  void ShowWindow() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  // A comic of `count` portrait pages of one size, p1.png to p<count>.png.
  std::string MakeComic(const std::string& name, int count) {
    // The red value steps by 40 a page, so page 5 gets 200 and the pages differ in colour but not
    // in size.
    testing::PageFiles files;
    for (int page = 1; page <= count; ++page) {
      files.push_back({"p" + std::to_string(page) + ".png", testing::PlainPngPage(30, 40, qRgb(page * 40, 0, 0))});
    }
    const std::string comic = docs.File(name);
    EXPECT_TRUE(testing::MakeZip(comic, files));
    return comic;
  }

  // Gives a reference to the live layout state, so fields read through it after a new fit are the
  // new ones.
  const PageLayoutState& Layout() { return opening->ViewerSide().PageDisplay().Layout().State(); }

  void GoTo(int page) { ASSERT_TRUE(opening->Viewer().GoToPage(page)); }

  // Fixes day/month/year for the whole of each test, so expected dates do not depend on the
  // machine's own settings.
  ScopedUserDateFormat dates{std::string("%d/%m/%Y")};
};

TEST_F(MainWindowCaptionTest, NamesAndNumbersOfSinglePagesAndPairs) {
  const std::string comic = MakeComic("Comic.cbz", 5);
  window->Item("menuDoublePage")->setChecked(true);
  Open(comic);
  struct Case {
    const char* what;
    // "1" groups five pages as 1, 2-3, 4-5; "0" groups them as 1-2, 3-4, 5.
    const char* first_page_alone;  // line 81
    bool manga;
    // The page asked for may be either half of its pair: asking for 3 gives 2-3 when page 1 stands
    // alone, and 3-4 when it does not.
    int page;
    const char* names;
    const char* numbers;
  };
  const Case cases[] = {
      {"page 1 stands alone", "1", false, 1, "p1.png", "1/5"},
      {"page 1 in a pair", "0", false, 1, "p1.png-p2.png", "1-2/5"},
      {"a pair after the lone first page", "1", false, 3, "p2.png-p3.png", "2-3/5"},
      {"the last page of an odd count alone", "0", false, 5, "p5.png", "5/5"},
      {"manga order names the second page first", "0", true, 3, "p4.png-p3.png", "4-3/5"},
      {"manga order after the lone first page", "1", true, 4, "p5.png-p4.png", "5-4/5"},
      {"manga order of a lone page", "1", true, 1, "p1.png", "1/5"},
  };
  // The cases share one open comic, and both settings are made before GoTo so that the page change
  // groups the pages by them. The second case asks for page 1 while it is already current, so
  // going to the same page must regroup too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness.store.ConfigLines[CfgFirstPageAlone] = c.first_page_alone;
    window->Item("MenuMangaDoublePage")->setChecked(c.manga);
    GoTo(c.page);
    // CaptionZoom() supplies the expected ending with its leading space, such as " (100%)",
    // because the zoom depends on the window's size.
    EXPECT_EQ(Caption(), std::string("Comic.cbz \\ ") + c.names + "  " + c.numbers + CaptionZoom());
  }
}

TEST_F(MainWindowCaptionTest, ZoomShowsBothFactorsWhenAFitStretchesThePage) {
  ShowWindow();
  const std::string comic = MakeComic("Comic.cbz", 2);
  Open(comic);
  EXPECT_EQ(Caption(), "Comic.cbz \\ p1.png  1/2 (100%)") << "a small page is not enlarged";

  // Fitting both ways with the page free to grow, each direction on its own.
  window->Item("menuPermitirAmpliarAlAjustar")->setChecked(true);
  // Both options are set before the fit item is triggered, since the factors read below come from
  // that fit.
  window->Item("menuPermitirDeformarAlAjustar")->setChecked(false);
  window->Item("menuVerAmbos")->trigger();
  const PageLayoutState& layout = Layout();
  // With equal factors the two-number caption expected below would prove nothing; at 100% both
  // ways the caption above shows a single number.
  ASSERT_NE(layout.ZoomFactorWidth, layout.ZoomFactorHeight);
  // The caption gives whole percentages, rounded to the nearest: a factor of 2.346 reads 235%.
  const std::string width = std::to_string(std::lround(layout.ZoomFactorWidth * 100));
  const std::string height = std::to_string(std::lround(layout.ZoomFactorHeight * 100));
  EXPECT_EQ(Caption(), "Comic.cbz \\ p1.png  1/2 (" + width + "% " + height + "%)");

  // A smaller window fits the page again, and the caption follows the zoom.
  const std::string before = Caption();
  window->resize(window->width() - 200, window->height() - 100);
  // Both conditions are needed. Until the page is fitted again the old caption still agrees with
  // the old zoom, so the second alone could pass before anything had changed.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Caption() != before && Caption() == "Comic.cbz \\ p1.png  1/2" + CaptionZoom(); }, 5000))
      << Caption();
}

TEST_F(MainWindowCaptionTest, LoosePicturesShowTheirDatesInPageOrder) {
  // One picture keeps its date in its EXIF item, the others have none and
  // give their files' dates.
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(docs.File("a.jpg")), "JPEG"));
  {
    // The metadata is read first so that writing it back keeps what the file already had. The
    // block ends before the folder is opened, which releases the image object.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(docs.File("a.jpg"));
    image->readMetadata();
    // EXIF separates the date's parts with colons. The file itself is dated at the time of the
    // run, so a caption with 2012 can come only from this item; its seconds, 09, are not shown.
    image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2012:05:17 14:03:09");
    image->writeMetadata();
  }
  ASSERT_TRUE(picture.save(QString::fromStdString(docs.File("b.png"))));
  ASSERT_TRUE(picture.save(QString::fromStdString(docs.File("c.png"))));
  // The last picture by name gets the oldest file date, so a list sorted by date would not pass
  // for page order.
  SetModificationTime(docs.File("b.png"), LocalTime(2020, 2, 1, 8, 30));
  SetModificationTime(docs.File("c.png"), LocalTime(1999, 12, 31, 23, 59));
  Open(docs.path());
  // Loose pictures have no document name or backslash before the page name, and the date follows
  // the zoom after four spaces.
  EXPECT_EQ(Caption(), "a.jpg  1/3" + CaptionZoom() + "    17/05/2012 14:03");

  window->Item("menuDoublePage")->setChecked(true);
  harness.store.ConfigLines[CfgFirstPageAlone] = "0";
  GoTo(1);
  EXPECT_EQ(Caption(), "a.jpg-b.png  1-2/3" + CaptionZoom() + "    17/05/2012 14:03 / 01/02/2020 08:30");
  // Manga order must swap names, numbers and dates together, or a date would stand against the
  // wrong picture.
  window->Item("MenuMangaDoublePage")->setChecked(true);
  GoTo(1);
  EXPECT_EQ(Caption(), "b.png-a.jpg  2-1/3" + CaptionZoom() + "    01/02/2020 08:30 / 17/05/2012 14:03");
  GoTo(3);
  EXPECT_EQ(Caption(), "c.png  3/3" + CaptionZoom() + "    31/12/1999 23:59");

  // Pairs and manga order are still on, so page 1 brings back the pair 2-1, now without its dates.
  harness.store.ConfigLines[CfgCaptionImageDate] = "0";
  GoTo(1);
  EXPECT_EQ(Caption(), "b.png-a.jpg  2-1/3" + CaptionZoom()) << "the date switched off";
}

TEST_F(MainWindowCaptionTest, PagesLoadUnderTheLoadingTextThenShowTheirZoom) {
  const std::string comic = MakeComic("Comic.cbz", 5);
  Open(comic);
  // Attached after Open, so the first title recorded belongs to the change to page 2.
  TitleRecorder recorder(*window);
  GoTo(2);
  const std::string loading = LanguageCatalogue().GetString("FRM1_TITLELOADING");
  ASSERT_EQ(loading, " (LOADING)");
  // Calling front() or back() on an empty vector is undefined, so the test must stop here if
  // nothing was recorded.
  ASSERT_FALSE(recorder.titles.empty());
  EXPECT_EQ(recorder.titles.front(), "Comic.cbz \\ p2.png  2/5" + loading);
  EXPECT_EQ(recorder.titles.back(), "Comic.cbz \\ p2.png  2/5" + CaptionZoom());
}

TEST_F(MainWindowCaptionTest, NameIsCutToTheTitleBarAndKeepsItsLengthWhileLoading) {
  ShowWindow();
  const std::string comic = MakeComic("A Rather Long Name For A Comic Book Volume.cbz", 5);
  Open(comic);
  const std::string full_name = "A Rather Long Name For A Comic Book Volume.cbz \\ p1.png";
  ASSERT_EQ(Caption(), full_name + "  1/5" + CaptionZoom());

  window->resize(330, window->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Caption().find("..") != std::string::npos; }, 5000)) << Caption();
  // The substr below counts this ending off the caption, so the caption must have settled on the
  // current zoom first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Caption().ends_with("  1/5" + CaptionZoom()); }, 5000)) << Caption();
  const std::string cut = Caption().substr(0, Caption().size() - ("  1/5" + CaptionZoom()).size());
  ASSERT_TRUE(cut.ends_with("..")) << cut;
  // Without its two dots, the cut text must be a prefix of document and page name taken as one
  // string, so the cut falls at the end and the page name goes first.
  const std::string kept = cut.substr(0, cut.size() - 2);
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(full_name.starts_with(kept)) << kept;
  EXPECT_LT(kept.size(), full_name.size());
  // The caption fits the room the window measured, in the title-bar font.
  const QFontMetricsF title(GetNonClientFont(window, false, 1000));
  // MaxFormTitle is in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so a
  // caption 200 pixels wide needs 3000; the comparison below allows one twip for rounding.
  const double twips_per_pixel = 1440.0 / window->screen()->logicalDotsPerInchX();
  EXPECT_GT(window->MaxFormTitle, 0);
  EXPECT_LE(title.horizontalAdvance(QString::fromStdString(Caption())) * twips_per_pixel, window->MaxFormTitle + 1);

  // The loading caption cuts the name alike, for the wider of its endings.
  TitleRecorder recorder(*window);
  GoTo(2);
  ASSERT_GE(recorder.titles.size(), 2u);
  const std::string loading_title = recorder.titles.front();
  const std::string shown_title = recorder.titles.back();
  ASSERT_TRUE(loading_title.ends_with("  2/5 (LOADING)")) << loading_title;
  ASSERT_TRUE(shown_title.ends_with("  2/5" + CaptionZoom())) << shown_title;
  // The 15 characters are five for the two spaces and "2/5" and ten for " (LOADING)". The shown
  // title loses the same five and its zoom, and what remains must match, so the name does not jump
  // when loading ends.
  const std::string loading_name = loading_title.substr(0, loading_title.size() - 15);
  EXPECT_EQ(loading_name, shown_title.substr(0, shown_title.size() - 5 - CaptionZoom().size()));
  EXPECT_TRUE(loading_title.find("..") != std::string::npos) << loading_title;

  // A wider window shows the whole name again without a page change.
  window->resize(1400, window->height());
  const std::string whole = "A Rather Long Name For A Comic Book Volume.cbz \\ p2.png  2/5";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Caption() == whole + CaptionZoom(); }, 5000)) << Caption();
}

TEST_F(MainWindowCaptionTest, FullScreenLeavesTheCaptionAlone) {
  const std::string comic = MakeComic("Comic.cbz", 3);
  Open(comic);
  const std::string before = Caption();
  window->Item("MenuFullScreen")->trigger();
  ASSERT_TRUE(window->m_bFullScreen);
  // Blanking the title by hand makes a caption written by the page change in full screen visible
  // to the next check.
  window->setWindowTitle("");
  GoTo(2);
  EXPECT_EQ(Caption(), "");
  window->Item("MenuFullScreen")->trigger();
  ASSERT_FALSE(window->m_bFullScreen);
  GoTo(3);
  EXPECT_EQ(Caption(), "Comic.cbz \\ p3.png  3/3" + CaptionZoom());
  EXPECT_NE(before, Caption());
}

// ---- Boss key ----------------------------------------------------------------

class BossKeyTest : public MainWindowCaptionTest {
 protected:
  // QImage equality also compares formats, so both pictures are converted to one format and taken
  // at the same size.
  bool ShowsNeutralIcon() const {
    const QImage neutral = resources->ExcelIcon().Picture().convertToFormat(QImage::Format_ARGB32);
    const QImage shown = window->windowIcon().pixmap(neutral.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    return !window->windowIcon().isNull() && shown == neutral;
  }

  // Presses the boss key with the clock at 4 March 2021, 10:20.
  void PressBossKey() {
    // The clock is declared before the override that points to it, so it is destroyed after it.
    // Both last just for the key press, and local time keeps the date the same in any time zone.
    platform::FakeClock clock;
    clock.SetNow(std::chrono::system_clock::from_time_t(LocalTime(2021, 3, 4, 10, 20)));
    platform::ScopedClockOverride use_clock(&clock);
    QTest::keyClick(window, Qt::Key_X);
  }
};

TEST_F(BossKeyTest, HidesTheReadingAndRestoringTheWindowShowsItAgain) {
  ShowWindow();
  const std::string comic = MakeComic("Comic.cbz", 3);
  Open(comic);
  const std::string caption = Caption();
  ASSERT_EQ(caption, "Comic.cbz \\ p1.png  1/3" + CaptionZoom());
  // A running slide show gives the boss key something to stop.
  window->Item("menuAutoShow")->trigger();
  ASSERT_TRUE(resources->TimerAutoShow().isActive());

  PressBossKey();
  EXPECT_FALSE(resources->TimerAutoShow().isActive()) << "the slide show stops";
  EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->pctImageVisible->isHidden());
  EXPECT_TRUE(ShowsNeutralIcon());
  EXPECT_TRUE(window->m_bBossKeyActive);
  EXPECT_EQ(Caption(), "04/03/2021");

  // Restoring the window is the whole undo: the test makes no other call before it checks icon,
  // picture, caption and page.
  window->showNormal();
  EXPECT_FALSE(window->m_bBossKeyActive);
  EXPECT_FALSE(window->pctImageVisible->isHidden());
  EXPECT_FALSE(ShowsNeutralIcon());
  EXPECT_EQ(Caption(), caption);
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(BossKeyTest, InFullScreenItLeavesFullScreenFirst) {
  ShowWindow();
  Open(MakeComic("Comic.cbz", 3));
  window->Item("MenuFullScreen")->trigger();
  ASSERT_TRUE(window->m_bFullScreen);
  // Checked beforehand so that the missing flag after the key press proves a change. The date can
  // then appear as the caption, although page changes in full screen leave the caption alone.
  ASSERT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  PressBossKey();
  EXPECT_FALSE(window->m_bFullScreen);
  EXPECT_FALSE(window->Item("MenuFullScreen")->isChecked());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the frame is back";
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(Caption(), "04/03/2021");
}

TEST_F(BossKeyTest, WithNothingOpenRestoringShowsTheProgramsCaption) {
  ShowWindow();
  ASSERT_EQ(Caption(), "Folivant 2.31");
  PressBossKey();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(Caption(), "04/03/2021");
  EXPECT_TRUE(ShowsNeutralIcon());
  window->showNormal();
  EXPECT_EQ(Caption(), "Folivant 2.31");
  EXPECT_FALSE(ShowsNeutralIcon());
  // The picture area must come back even when no document is open.
  EXPECT_FALSE(window->pctImageVisible->isHidden());
}

// ---- Always on top ---------------------------------------------------------------

TEST_F(MainWindowCaptionTest, AlwaysOnTopItemPutsTheWindowOnTheTopLevelAndTakesItOff) {
  ShowWindow();
  QAction* item = window->Item("mnuSiempreEncima");
  ASSERT_FALSE(item->isChecked()) << "every run starts with it off";
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Qt hides a window whose flags are changed with setWindowFlags, so visibility is checked after
  // switching on and again after switching off.
  EXPECT_TRUE(window->isVisible()) << "the window stays shown";
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace folivant
