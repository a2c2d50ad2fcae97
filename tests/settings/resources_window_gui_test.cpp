// The hidden resource window, offscreen with real widgets: it is never
// shown, every control and timer is there under its name with its design
// settings, the page list and the typed page list work through it, and the
// configuration writer's timer becomes its tmrReWriteCfg.
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/read_write_file.h"
#include "settings/control_colours.h"
#include "settings/resources_window.h"
#include "tests/support/child_test.h"
#include "tests/support/test_support.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

TEST(ResourceWindow, IsNeverShownAndIsTheProgramsResourceWindow) {
  ConfigStore store;
  // Constructing the window is enough to make it the one Resources() returns. The store is
  // declared first and so outlives it.
  frmResources resources(store);
  EXPECT_EQ(&Resources(), &resources);
  EXPECT_EQ(LoadedResources(), &resources);

  resources.show();
  EXPECT_FALSE(resources.isVisible());
  resources.setVisible(true);
  EXPECT_FALSE(resources.isVisible());

  // Not even while every other window is minimised.
  QMainWindow other;
  other.show();
  other.showMinimized();
  QApplication::processEvents();
  resources.show();
  EXPECT_FALSE(resources.isVisible());
  EXPECT_TRUE(resources.windowFlags().testFlag(Qt::Tool)) << "kept out of the task bar";
  EXPECT_TRUE(resources.windowFlags().testFlag(Qt::FramelessWindowHint));

  bool registered = false;
  for (const auto& window : LoadedWindows()) registered = registered || window == &resources;
  EXPECT_TRUE(registered);
}

// Run by ResourceWindow.LoadsItselfOnFirstUseWhenNoneIsLoaded in a fresh
// process of this program: no test before it has loaded a window there, and
// the window it loads stays with that process, not with later tests.
TEST(ResourceWindowChild, DISABLED_LoadsItselfOnFirstUseWhenNoneIsLoaded) {
  // Stops here if a window is already loaded, because the loading on first use would then not be
  // tested at all.
  ASSERT_EQ(LoadedResources(), nullptr) << "a fresh process has no resource window yet";
  frmResources& loaded = Resources();
  EXPECT_EQ(LoadedResources(), &loaded);
  EXPECT_EQ(&Resources(), &loaded);
  EXPECT_EQ(loaded.objectName(), "frmResources");
  EXPECT_FALSE(loaded.isVisible());
  {
    // A window built by hand takes precedence only while it lives; its end gives the place back to
    // the one loaded on first use.
    ConfigStore store;
    frmResources later(store);
    EXPECT_EQ(&Resources(), &later);
  }
  EXPECT_EQ(&Resources(), &loaded) << "the earlier window is the program's again";
}

TEST(ResourceWindow, LoadsItselfOnFirstUseWhenNoneIsLoaded) {
  // The name has to spell suite, DISABLED_ prefix and test exactly, so renaming the child test
  // means changing this string too.
  const testing::ChildTestRun child =
      testing::RunTestInChild("ResourceWindowChild.DISABLED_LoadsItselfOnFirstUseWhenNoneIsLoaded", {}, 60000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
}

TEST(ResourceWindow, ALaterWindowTakesOverAndHandsBack) {
  ConfigStore store;
  frmResources first(store);
  {
    // The newest living window is the current one, and the end of this block must bring back
    // first, not leave a pointer to the destroyed second.
    frmResources second(store);
    EXPECT_EQ(&Resources(), &second);
  }
  EXPECT_EQ(&Resources(), &first);
}

TEST(ResourceWindow, ControlsCarryTheirNames) {
  ConfigStore store;
  frmResources r(store);
  const std::vector<std::string> names = {
      "ListFilesToLoad", "ListInputAux", "ListAuxOrdenada", "CustomFileSource", "FileSourceFolderCommand",
      "FileCbFilesInFolder", "pctCache(0)", "PictureRotar2", "PictureImprimir(0)", "PictureImprimir(1)",
      "PictureImprimir(2)", "PictureAuxResize(0)", "PictureAuxResize(1)", "pctFreePicture", "pctSourceComputeRatio",
      "PictureExtraerMejora", "ImageEmpty", "ImageMousePointerAux", "PictureTamañoControles", "ImageFileNotValid",
      "ImageFileNotValidgdiplus", "ImageAuxWidthMax", "ImageHandCursor2", "ImageHandCursor3", "ImageCursorNull",
      "ExcelIcon", "pctBat", "pctSpider", "pctHulk", "pctPink", "pctSky", "pctCustom", "lblDefault", "lblBat",
      "lblSpider", "lblHulk", "lblPink", "lblSky", "lblCustom", "lblOrigFont", "lblFont", "lblFontTest", "But01",
      "But09", "But17", "But01b", "But17b", "txtBrowseInfo(0)", "chkRecursive(0)"};
  // Exactly one match is asked for, so a missing control gives 0 and a name given twice gives 2.
  // fromStdString reads UTF-8, which the ñ in one name needs.
  for (const std::string& name : names)
    EXPECT_EQ(r.findChildren<QWidget*>(QString::fromStdString(name)).size(), 1) << name;
  // isVisibleTo tells whether a control would show if the window did. isVisible would prove
  // nothing, being false for each child of a window that is never shown.
  for (QWidget* control : r.findChildren<QWidget*>()) EXPECT_FALSE(control->isVisibleTo(&r)) << control->objectName().toStdString();

  struct TimerDesign {
    const char* name;
    int interval;
  };
  // Only the first row names TimerDesign; the plain braces after it take their type from that row,
  // so it must keep the name.
  for (const TimerDesign& t : {TimerDesign{"tmrReWriteCfg", 400}, {"TimerAutoShow", 50}, {"TimerCursorNull", 2000},
                               {"timerAutoHidePagFullSc", 1500}, {"tmrListActions", 300}, {"tmrWinampStart", 2000},
                               {"tmrWinampCaption", 700}, {"tmrShowTitle", 3200}, {"tmrtxtBrowseInfo", 1},
                               {"tmrChkRecursive", 1}}) {
    const auto timers = r.findChildren<QTimer*>(QLatin1String(t.name));
    ASSERT_EQ(timers.size(), 1) << t.name;
    EXPECT_EQ(timers[0]->interval(), t.interval) << t.name;
    EXPECT_FALSE(timers[0]->isActive()) << t.name << " is stopped until its owner starts it";
  }
  EXPECT_EQ(&r.TimerAutoShow(), r.findChild<QTimer*>("TimerAutoShow"));
  EXPECT_EQ(&r.ListFilesToLoad(), r.findChild<QListWidget*>("ListFilesToLoad"));
}


TEST(ResourceWindow, DesignSettingsOfListsAndPictures) {
  ConfigStore store;
  frmResources r(store);
  EXPECT_TRUE(r.ListAuxOrdenada().Sorted());
  for (ListBox* list : {&r.ListFilesToLoad(), &r.ListInputAux(), &r.CustomFileSource()}) EXPECT_FALSE(list->Sorted());
  EXPECT_EQ(r.FileSourceFolderCommand().Pattern(), "*.png;*.tif;*.jpg;*.gif;*.bmp;*.jpeg;*.jpe");
  EXPECT_EQ(GetBackColor(r.FileSourceFolderCommand()), 0x80000004u) << "the system menu colour, as a reference";
  EXPECT_EQ(r.FileCbFilesInFolder().Pattern(), "*.cbr;*.cbz;*.cba;*. cbr;*. cbz;*. cba");

  EXPECT_EQ(r.PictureImprimir(2).BackColor(), 0xFFFFFFu);
  EXPECT_EQ(r.PictureImprimir(0).BackColor(), 0x80000005u);
  // Indexes start at 0: three PictureImprimir boxes end at 2 and two PictureAuxResize boxes at 1,
  // so 3 and 2 are the first values that throw.
  EXPECT_THROW(r.PictureImprimir(3), std::out_of_range);
  EXPECT_THROW(r.PictureAuxResize(2), std::out_of_range);
  EXPECT_EQ(r.ImageEmpty().BackColor(), 0x80000016u);
  EXPECT_FALSE(r.ImageEmpty().AutoSize());
  EXPECT_TRUE(r.ImageEmpty().acceptDrops());
  EXPECT_FALSE(r.PictureRotar2().AutoSize());
  EXPECT_TRUE(r.pctSourceComputeRatio().HasBorder());
  EXPECT_EQ(r.PictureTamanoControles().objectName(), QString::fromUtf8("PictureTamañoControles"));
  EXPECT_TRUE(r.PictureTamanoControles().AutoSize());
  EXPECT_FALSE(r.PictureTamanoControles().HasBorder());
  EXPECT_EQ(r.PictureTamanoControles().ScaleMode(), PictureBox::kScalePixels);

  // The sizing aid takes the size of a picture put into it.
  r.PictureTamanoControles().SetPicture(r.But(3, false).Picture());
  EXPECT_EQ(r.PictureTamanoControles().size(), QSize(26, 26));
  EXPECT_EQ(r.But(1, false).size(), QSize(26, 26)) << "the toolbar button size";

  EXPECT_EQ(r.ImageHandCursor2().MouseIcon().shape(), Qt::OpenHandCursor);
  EXPECT_EQ(r.ImageHandCursor3().MouseIcon().shape(), Qt::ClosedHandCursor);
  EXPECT_EQ(r.ImageCursorNull().MouseIcon().shape(), Qt::BlankCursor);
  EXPECT_TRUE(r.ImageFileNotValid().Stretch());
  EXPECT_FALSE(r.ImageFileNotValid().Picture().isNull());
  EXPECT_FALSE(r.ImageFileNotValidgdiplus().Picture().isNull());
  EXPECT_NE(r.ImageFileNotValid().Picture(), r.ImageFileNotValidgdiplus().Picture());
  EXPECT_EQ(r.ExcelIcon().Picture().size(), QSize(32, 32));
}

// True only if the picture holds at least one fully clear and one fully opaque pixel; alphas from
// 1 to 254 count as neither. An empty picture gives false, and so does one without an alpha
// channel, whose pixels all read as 255.
bool HasTransparentAndOpaquePixels(const QImage& image) {
  bool clear = false, opaque = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      clear = clear || alpha == 0;
      opaque = opaque || alpha == 255;
    }
  return clear && opaque;
}

TEST(ResourceWindow, OwnIconsExistInTheirSizes) {
  ConfigStore store;
  frmResources r(store);
  for (int n = 1; n <= 17; ++n) {
    for (bool dark : {false, true}) {
      const QImage& icon = r.But(n, dark).Picture();
      EXPECT_EQ(icon.size(), QSize(26, 26)) << n;
      EXPECT_TRUE(HasTransparentAndOpaquePixels(icon)) << n << (dark ? "b" : "");
    }
    EXPECT_NE(r.But(n, false).Picture(), r.But(n, true).Picture()) << n;
    // Each pair of icons with dark false is compared once, 17 x 16 / 2 = 136 pairs, so no two
    // buttons can share a picture. The dark ones are compared only with their own counterpart.
    for (int m = 1; m < n; ++m) EXPECT_NE(r.But(n, false).Picture(), r.But(m, false).Picture()) << n << " " << m;
  }
  EXPECT_THROW(r.But(0, false), std::out_of_range);
  EXPECT_THROW(r.But(18, true), std::out_of_range);
}

TEST(ResourceWindow, StyleIconsAndFontHolders) {
  ConfigStore store;
  frmResources r(store);
  // The index is the style number. Style 0 has no icon of its own and shares pctHulk with style 3,
  // though its font holder is separate.
  const char* icons[] = {"pctHulk", "pctBat", "pctSpider", "pctHulk", "pctPink", "pctSky", "pctCustom"};
  struct Holder {
    const char* name;
    const char* family;
    bool bold;
    bool italic;
  };
  const Holder holders[] = {{"lblDefault", "MS Sans Serif", true, true}, {"lblBat", "Book Antiqua", false, true},
                            {"lblSpider", "Comic Sans MS", true, false}, {"lblHulk", "Impact", false, false},
                            {"lblPink", "Garamond", false, false},       {"lblSky", "Verdana", false, true},
                            {"lblCustom", "Garamond", false, false}};
  // Stops before style 6, whose font follows a configuration line and is tested on its own below.
  for (int style = 0; style <= 5; ++style) {
    PictureBox* icon = r.GetpctIcon(style);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->objectName().toStdString(), icons[style]);
    EXPECT_EQ(icon->Picture().size(), QSize(16, 16));
    EXPECT_TRUE(HasTransparentAndOpaquePixels(icon->Picture())) << icons[style];
    EXPECT_EQ(icon->BackColor(), style == 2 ? 0x0000FFu : 0u);
    PictureBox* holder = r.GetLblFont(style);
    ASSERT_NE(holder, nullptr);
    const Holder& h = holders[style];
    EXPECT_EQ(holder->objectName().toStdString(), h.name);
    // font().family() is the name asked for and QFontInfo gives the font really used, so the two
    // can differ without the name being lost.
    EXPECT_EQ(holder->font().family().toStdString(), h.family) << "kept by name";
    // A style font the system lacks is drawn in the desktop's general font,
    // never in whatever fontconfig ranks first (a symbol font for "Impact"
    // on a stock Debian desktop).
    const QString drawn = QFontInfo(holder->font()).family();
    if (!QFontDatabase::hasFamily(QString::fromUtf8(h.family))) {
      EXPECT_EQ(drawn, QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family()) << h.name;
    }
    EXPECT_DOUBLE_EQ(holder->font().pointSizeF(), 9.75);
    EXPECT_EQ(holder->font().bold(), h.bold) << h.name;
    EXPECT_EQ(holder->font().italic(), h.italic) << h.name;
    // At 96 dots an inch a pixel is 1440 / 96 = 15 twips, hence 855 / 15 = 57 and 255 / 15 = 17.
    EXPECT_EQ(holder->size(), QSize(57, 17)) << "855 x 255 twips";
  }
  EXPECT_EQ(r.GetpctIcon(6)->objectName(), "pctCustom");
  for (int outside : {-1, 7, 1000}) {
    // A style outside 0 to 6 gives a null pointer, not the exception that But and PictureImprimir
    // throw, so callers have to test the result.
    EXPECT_EQ(r.GetpctIcon(outside), nullptr);
    EXPECT_EQ(r.GetLblFont(outside), nullptr);
  }

  // The menu painter sets the icon's back colour to the menu colour: the
  // transparent parts then show it.
  PictureBox& spider = *r.GetpctIcon(2);
  EXPECT_EQ(spider.Composed().pixelColor(0, 0), QColor(255, 0, 0));
  // The corner pixel is transparent in the icon, so it takes the new back colour. Red is the
  // lowest byte, so 0xF0E0D0 comes out as red D0, green E0, blue F0.
  spider.SetBackColor(0x00F0E0D0);
  EXPECT_EQ(spider.Composed().pixelColor(0, 0), QColor(0xD0, 0xE0, 0xF0));
}

TEST(ResourceWindow, CustomStyleFontFollowsItsLine) {
  ConfigStore store;
  store.ConfigLines[CfgCustomFontName] = "DejaVu Serif";
  frmResources r(store);
  EXPECT_EQ(r.GetLblFont(6)->font().family(), "DejaVu Serif");
  // Changed straight in the store, with no call to the window: it has to look the line up through
  // its store rather than keep the name it found at construction.
  store.ConfigLines[CfgCustomFontName] = "DejaVu Sans Mono";
  EXPECT_EQ(r.GetLblFont(6)->font().family(), "DejaVu Sans Mono") << "read again at every call";
  EXPECT_EQ(r.GetLblFont(4)->font().family(), "Garamond") << "the pink style keeps its own";
  // The steps build on each other: the holder keeps the last name it accepted, which is the one
  // read by the previous call for style 6, not the one it was built with.
  store.ConfigLines[CfgCustomFontName] = "";
  EXPECT_EQ(r.GetLblFont(6)->font().family(), "DejaVu Sans Mono") << "an empty name is refused";
  EXPECT_DOUBLE_EQ(r.GetLblFont(6)->font().pointSizeF(), 9.75);
}

TEST(ResourceWindow, PageCacheSlotsLoadLikeTheTemplate) {
  ConfigStore store;
  frmResources r(store);
  PictureBox& model = *r.pctCache(0);
  model.SetBackColor(0x123456);
  model.resize(40, 30);
  EXPECT_EQ(r.pctCache(1), nullptr);

  PictureBox& slot = r.LoadpctCache(3);
  EXPECT_EQ(slot.objectName(), "pctCache(3)");
  EXPECT_EQ(slot.BackColor(), 0x123456u);
  EXPECT_TRUE(slot.AutoSize());
  EXPECT_EQ(slot.size(), QSize(40, 30));
  EXPECT_EQ(&r.LoadpctCache(3), &slot) << "loading a loaded element gives it back";
  EXPECT_EQ(r.pctCache(1), nullptr);
  // The pixels are left unset, as only the size counts: an AutoSize slot gives up the 40 x 30 it
  // began with.
  slot.SetPicture(QImage(64, 48, QImage::Format_RGB32));
  EXPECT_EQ(slot.size(), QSize(64, 48));

  // The slot leaves the child list at once, without a turn of the event loop. The reference slot
  // must not be used from here on.
  r.UnloadpctCache(3);
  EXPECT_EQ(r.pctCache(3), nullptr);
  EXPECT_EQ(r.findChild<QWidget*>("pctCache(3)"), nullptr);
  // Unloading the template is ignored quietly, whereas loading index 0 throws.
  r.UnloadpctCache(0);
  EXPECT_NE(r.pctCache(0), nullptr) << "the template stays";
  EXPECT_THROW(r.LoadpctCache(0), std::out_of_range);
}

TEST(ResourceWindow, ConfigurationWriterTimerBecomesTheWindowsTimer) {
  testing::TempDir dir;
  const std::string path = dir.File("folivant.cfg");
  // The file holds nothing but newlines, 292 * 2 = 584 of them, so the "2" read back at the end
  // can have come only from the writer.
  testing::WriteBytes(path, std::string(292 * 2, '\n'));
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetPath(path, true, false));
  NoFileAssociations associations;
  ConfigStore store;
  // The window is declared last and so destroyed first, together with the writer it comes to own,
  // while the store, the file and the associations are still there.
  frmResources r(store);

  r.tmrReWriteCfg().start();  // the main window switched it on before the writer came
  r.AttachConfigWriter(std::make_unique<ConfigWriter>(store, file, associations, ProgramLocation{"/usr/bin", "folivant"}));
  ASSERT_NE(r.GetConfigWriter(), nullptr);
  const auto timers = r.findChildren<QTimer*>("tmrReWriteCfg");
  ASSERT_EQ(timers.size(), 1);
  EXPECT_EQ(timers[0], &r.GetConfigWriter()->tmrReWriteCfg());
  EXPECT_EQ(&r.tmrReWriteCfg(), timers[0]);
  // The running state must carry over to the writer's timer, or a start made before the writer
  // came would be lost.
  EXPECT_TRUE(timers[0]->isActive()) << "it runs on";
  EXPECT_EQ(timers[0]->interval(), 400);

  store.ChangeLine(CfgWheelJump, "2");
  // Stopped so that only the two direct calls below count as ticks, with no waiting for real time.
  r.tmrReWriteCfg().stop();
  r.GetConfigWriter()->tmrReWriteCfg_Timer();  // the first tick only sets 5 s
  r.GetConfigWriter()->tmrReWriteCfg_Timer();
  std::string line;
  // Read back through the file, not the store, which held the "2" before anything was written.
  ASSERT_TRUE(file.b_ReadOneLine(CfgWheelJump, line));
  EXPECT_EQ(line, "2");
  EXPECT_FALSE(store.ConfigDirty);
}

}  // namespace
}  // namespace folivant
