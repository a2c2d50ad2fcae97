// frmFilter offscreen over a recording host: the value labels, Apply's
// state machine (nothing applied twice, the improvement switched on,
// Esc ignored after an Apply), Cancel's restoring, auto-apply, the
// containers-only box by document, and lines that hold no valid value.
#include "settings/frm_filter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/language.h"

namespace folivant {
namespace {

// Drives a real frmFilter over a ConfigStore and a host that only records, then reads back the six
// filter lines, the host's palette and switch, and the log of switches and page reloads. The
// fixture starts every test from the same lines, with auto-apply off and no change marks, so marks
// and log entries seen later come from the dialog. Comparing the whole log vector also proves that
// no extra redraw took place. Tests prepare lines and host before Open, because the dialog fills
// its controls from them when it opens.
struct RecordingHost final : FilterDialogHost {
  bool ImprovementOn() const override { return improvement; }
  void ToggleImprovement() override {
    improvement = !improvement;
    log.push_back(improvement ? "on" : "off");
  }
  int DocumentKind() const override { return kind; }
  std::string ContainerPath() const override { return path; }
  int PaletteMode() const override { return palette; }
  void SetPaletteMode(int mode) override { palette = mode; }
  void ReloadCurrentPage() override { log.push_back("reload"); }

  bool improvement = true;
  int kind = 2;
  std::string path = "/books/Saga.cbz";
  int palette = 0;
  std::vector<std::string> log;
};

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    // The order is that of kFilterLines: the Option1, Option2 and Option3 choices, brightness,
    // saturation, then the containers-only box. Current() returns the lines in the same order.
    Lines({"2", "1", "0", "5", "6", "0"});
    store.ConfigLines[CfgFilterAutoApply] = "0";
    store.ClearChangeMarks();
  }

  void Lines(const std::vector<std::string>& texts) {
    // The loop runs over kFilterLines, not over texts, so a caller must pass at least as many
    // texts as there are filter lines.
    for (std::size_t i = 0; i < kFilterLines.size(); ++i) store.ConfigLines[kFilterLines[i]] = texts[i];
  }
  std::vector<std::string> Current() const {
    std::vector<std::string> texts;
    for (const int line : kFilterLines) texts.push_back(store.Line(line));
    return texts;
  }
  // Counts over the whole store, so a mark on a line outside the six would also change the number.
  int MarkedLines() const {
    int marked = 0;
    for (const bool changed : store.ConfigLineChanged) marked += changed ? 1 : 0;
    return marked;
  }

  std::unique_ptr<frmFilter> Open() {
    // The dialog has owner as its parent and a unique_ptr as well. That works because the pointer
    // dies with the test body, before the fixture's owner, and a destroyed child leaves its
    // parent's list.
    auto dialog = std::make_unique<frmFilter>(store, host, &owner);
    dialog->show();
    // The simulated keys need an active window to have a focused control.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  QWidget owner;
  ConfigStore store;
  RecordingHost host;
};

TEST_F(FilterTest, TheControlsShowTheLinesAndTheBarsReadFromMinusFiveToPlusFive) {
  Lines({"3", "0", "2", "7", "0", "1"});
  host.palette = 2;
  auto dialog = Open();
  EXPECT_TRUE(dialog->Option1[3]->isChecked());
  EXPECT_TRUE(dialog->Option2[0]->isChecked());
  EXPECT_TRUE(dialog->Option3[2]->isChecked());
  EXPECT_EQ(dialog->Label1[5]->text(), "+2");
  EXPECT_EQ(dialog->Label1[7]->text(), "-5");
  EXPECT_TRUE(dialog->chkOnlyCb->isChecked());
  EXPECT_EQ(dialog->Combo1->currentIndex(), 2);
  EXPECT_EQ(dialog->Combo1->count(), 3);
  // The bar runs from 0 to 10 and the label shows the value less 5 with its sign: 4 gives "-1", 6
  // gives "+1". Zero has a space in place of the sign.
  const std::pair<int, const char*> labels[] = {{0, "-5"}, {4, "-1"}, {5, " 0"}, {6, "+1"}, {10, "+5"}};
  for (const auto& [value, text] : labels) {
    dialog->HScrollSaturation->setValue(value);
    EXPECT_EQ(dialog->Label1[7]->text(), text);
  }
  EXPECT_TRUE(host.log.empty()) << "auto-apply is off";
}

TEST_F(FilterTest, ApplyWritesUnmarkedRedrawsAndThenEscIsIgnored) {
  auto dialog = Open();
  // Nothing changed and the improvement on: nothing applies, Esc still closes.
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  EXPECT_TRUE(host.log.empty());
  EXPECT_FALSE(dialog->FilterApplied());
  // Two controls change before the one click, yet a single "reload" is expected: Apply gathers the
  // changes into one redraw.
  dialog->Option2[3]->setChecked(true);
  dialog->Combo1->setCurrentIndex(1);
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  EXPECT_EQ(host.log, std::vector<std::string>{"reload"});
  EXPECT_EQ(Current(), (std::vector<std::string>{"2", "3", "0", "5", "6", "0"}));
  EXPECT_EQ(host.palette, 1);
  EXPECT_EQ(MarkedLines(), 0) << "OK and Cancel mark the lines";
  EXPECT_TRUE(dialog->cmdApply->isEnabled());
  EXPECT_TRUE(dialog->cmdAceptar->isEnabled());
  QTest::keyClick(dialog->Combo1, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "Esc is ignored after an Apply";
  // OK has nothing left to apply here, so the work it still does is to mark the six lines; the
  // redraw already happened at Apply.
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(MarkedLines(), 6);
  EXPECT_TRUE(store.ConfigDirty);
  EXPECT_EQ(host.palette, 1);
}

TEST_F(FilterTest, ApplyWithTheImprovementOffSwitchesItOn) {
  host.improvement = false;
  auto dialog = Open();
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  // No filter value differs, so the switched-off improvement alone makes Apply act. The exact log
  // shows that switching on takes the place of a reload.
  EXPECT_EQ(host.log, std::vector<std::string>{"on"});
  EXPECT_TRUE(dialog->FilterApplied());
}

TEST_F(FilterTest, CancelPutsBackLinesPaletteAndImprovement) {
  host.improvement = false;
  host.palette = 0;
  Lines({"2", "1", "0", "5", "6", "1"});
  auto dialog = Open();
  dialog->Option1[0]->setChecked(true);
  dialog->HScrollBrightness->setValue(9);
  dialog->chkOnlyCb->setChecked(false);
  dialog->Combo1->setCurrentIndex(1);
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  // Apply has written the three changed lines: normalise 2 to 0, brightness 5 to 9,
  // containers-only 1 to 0. Checking this first makes sure Cancel really has something to restore.
  EXPECT_EQ(Current(), (std::vector<std::string>{"0", "1", "0", "9", "6", "0"}));
  EXPECT_TRUE(host.improvement);
  QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Current(), (std::vector<std::string>{"2", "1", "0", "5", "6", "1"}));
  EXPECT_EQ(host.palette, 0);
  EXPECT_FALSE(host.improvement);
  // Switching the improvement back off stands in for the redraw, so Cancel adds "off" and no
  // "reload".
  EXPECT_EQ(host.log, (std::vector<std::string>{"on", "off"}));
  EXPECT_EQ(MarkedLines(), 6);
  EXPECT_TRUE(store.ConfigDirty);
}

TEST_F(FilterTest, CancelAfterAnApplyWithTheImprovementOnReloadsThePage) {
  auto dialog = Open();
  dialog->Option3[1]->setChecked(true);
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
  // The first reload is Apply's, the second Cancel's. The improvement was on all along, so there
  // is no switch to redraw the page with the old values.
  EXPECT_EQ(host.log, (std::vector<std::string>{"reload", "reload"}));
  EXPECT_EQ(store.Line(CfgSmoothLevel), "0");
}

TEST_F(FilterTest, EscBeforeAnyApplyWritesNothing) {
  auto dialog = Open();
  dialog->Option1[1]->setChecked(true);
  // Unlike Cancel, which marks the lines it restores, Esc leaves the store without a single mark,
  // and the choice of Option1[1] is lost.
  QTest::keyClick(dialog->HScrollBrightness, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(MarkedLines(), 0);
  EXPECT_EQ(store.Line(CfgNormaliseLevel), "2");
  EXPECT_TRUE(host.log.empty());
}

TEST_F(FilterTest, AutoApplyAppliesEachChangeAndKeepsItsLineOnCancel) {
  auto dialog = Open();
  dialog->chkAutoApply->setChecked(true);
  EXPECT_FALSE(dialog->cmdApply->isEnabled());
  // Ticking the box stores its own line at once, marked, without waiting for OK.
  EXPECT_EQ(store.Line(CfgFilterAutoApply), "1");
  EXPECT_TRUE(store.ConfigLineChanged[CfgFilterAutoApply]);
  EXPECT_TRUE(host.log.empty()) << "nothing differed yet";
  dialog->Option1[3]->setChecked(true);
  EXPECT_EQ(store.Line(CfgNormaliseLevel), "3");
  // Dragging the thumb moves only the label until it is let go.
  dialog->HScrollSaturation->setSliderDown(true);
  // With the slider held down, setValue still reports the new value, so the label reads 9 - 5 =
  // "+4" while the stored saturation stays at 6.
  dialog->HScrollSaturation->setValue(9);
  EXPECT_EQ(dialog->Label1[7]->text(), "+4");
  EXPECT_EQ(store.Line(CfgSaturation), "6");
  dialog->HScrollSaturation->setSliderDown(false);
  EXPECT_EQ(store.Line(CfgSaturation), "9");
  // One reload for the option and one for the released thumb; the value change during the drag
  // caused none.
  EXPECT_EQ(host.log, (std::vector<std::string>{"reload", "reload"}));
  dialog->chkAutoApply->setChecked(false);
  EXPECT_TRUE(dialog->cmdApply->isEnabled());
  dialog->chkAutoApply->setChecked(true);
  // Cancel takes back the filter values, normalise from 3 to 2, but the auto-apply line is not
  // among those it restores.
  QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
  EXPECT_EQ(store.Line(CfgFilterAutoApply), "1");
  EXPECT_EQ(store.Line(CfgNormaliseLevel), "2");
}

TEST_F(FilterTest, TheContainersOnlyBoxFollowsTheDocument) {
  store.ConfigLines[CfgImproveOnlyComics] = "1";
  // The extension counts in any letter case, and ".zip" does not qualify. With kind -1 the box
  // keeps its tick and stays usable, although Apply and auto-apply are disabled.
  const struct {
    int kind;
    const char* path;
    bool enabled, ticked;
  } cases[] = {{2, "/b/Saga.CBR", true, true}, {2, "/b/Saga.zip", false, false}, {-1, "", true, true},
               {1, "/pictures", false, false}, {3, "/b/x.pdf", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    host.kind = c.kind;
    host.path = c.path;
    auto dialog = Open();
    EXPECT_EQ(dialog->chkOnlyCb->isEnabled(), c.enabled);
    EXPECT_EQ(dialog->chkOnlyCb->isChecked(), c.ticked);
    EXPECT_EQ(dialog->cmdApply->isEnabled(), c.kind != -1);
    EXPECT_EQ(dialog->chkAutoApply->isEnabled(), c.kind != -1);
    // Esc without an Apply writes nothing, so the line is still "1" when the next case opens.
    QTest::keyClick(dialog->Combo1, Qt::Key_Escape);
  }
  // With a cleared box the line's "1" alone makes Apply write "0".
  host.kind = 1;
  auto dialog = Open();
  QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
  EXPECT_EQ(store.Line(CfgImproveOnlyComics), "0");
  EXPECT_EQ(host.log, std::vector<std::string>{"reload"});
}

TEST_F(FilterTest, NothingOpenOkSwitchesTheImprovementOnWithoutARedraw) {
  host.kind = -1;
  host.improvement = false;
  auto dialog = Open();
  dialog->Option1[0]->setChecked(true);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  // With kind -1 a "reload" would be wrong, and the exact log rules it out. OK still stores the
  // choice that was never applied.
  EXPECT_EQ(host.log, std::vector<std::string>{"on"});
  EXPECT_EQ(store.Line(CfgNormaliseLevel), "0");
  EXPECT_EQ(MarkedLines(), 6);
}

TEST_F(FilterTest, LinesWithoutValidValuesShowAndStoreTheirDefaults) {
  const std::string long_text(10000, '9');
  // The braces need one element type, hence c_str() on the long text; each entry then becomes a
  // std::string for the loop.
  for (const std::string junk : {"", "-1", "99999999999", "abc", "1,5", long_text.c_str()}) {
    // Cut to 20 characters so that a failure does not print ten thousand nines.
    SCOPED_TRACE(junk.substr(0, 20));
    Lines({junk, junk, junk, junk, junk, junk});
    host.palette = 7;
    store.ClearChangeMarks();
    for (const bool ok : {true, false}) {
      auto dialog = Open();
      // std::stoi throws on text without a leading number, so ShownFilterLine must turn each junk
      // text into digits here.
      EXPECT_EQ(dialog->HScrollSaturation->value(), std::stoi(ShownFilterLine(CfgSaturation, junk)));
      if (ok) {
        QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
      } else {
        QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
      }
      for (std::size_t i = 0; i < kFilterLines.size(); ++i) {
        // A stored line must be its own shown form: passing it through ShownFilterLine again may
        // not change it. This holds after Cancel as well as after OK.
        EXPECT_EQ(store.Line(kFilterLines[i]), ShownFilterLine(kFilterLines[i], store.Line(kFilterLines[i])));
        EXPECT_FALSE(store.Line(kFilterLines[i]).empty());
      }
      EXPECT_GE(host.palette, 0);
      EXPECT_LE(host.palette, 2);
      // The first pass replaced the junk with valid values, so it is put back for the Cancel pass.
      Lines({junk, junk, junk, junk, junk, junk});
    }
  }
}

}  // namespace
}  // namespace folivant
