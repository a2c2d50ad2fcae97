// SetButtonIcons on a main window built like the program's (control bar,
// 17 toolbar buttons, the "+" label, the page-list panel and the media
// strip, all found by name): colours for light and dark bars, the "on"
// state carried over, the icon set chosen, and nothing changed by a
// second call.
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "app/config_lines.h"
#include "settings/control_colours.h"
#include "settings/interface_theme.h"
#include "settings/resources_window.h"

namespace folivant {
namespace {

// Builds a small window with the control names that SetButtonIcons looks for, paints it in a known
// "before" state, calls SetButtonIcons and reads the colours and icons back. The bar's colour must
// be set before the call, because the new button colour is worked out from it. A button counts as
// "on" when its colour differs from the normal one its group wore before the call, so each test
// first paints a whole group alike and then the exceptions. Colours are 0xBBGGRR numbers: 0xFFFF00
// is cyan and 0xFF0000 is blue.
constexpr std::uint32_t Grey(std::uint32_t v) { return v | (v << 8) | (v << 16); }

const char* const kMediaNames[] = {"CmdWinampPlay", "CmdWinampPause", "CmdWinampStop", "CmdWinampFw",
                                   "CmdWinampRev", "CmdWinampVolumeUp", "CmdWinampVolumeDown"};

// The widgets are plain Qt ones: the recolouring goes by object name, so the names matter here and
// the layout hardly does.
class MainWindowShape : public QMainWindow {
 public:
  MainWindowShape() {
    // The call of SetButtonIcons without a window finds this one by that name.
    setObjectName("frmMain");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    bar = new QFrame(central);
    bar->setObjectName("frmControles");
    layout->addWidget(bar);
    auto* bar_layout = new QVBoxLayout(bar);
    for (const char* name : kToolbarButtonNames) Add(bar_layout, new QPushButton(bar), name);
    Add(bar_layout, new QLabel("+", bar), "cmdListActions");
    // The panel and the media buttons are children of the central widget, not of the bar, so they
    // are reached only by a search of the whole window.
    Add(layout, new QWidget(central), "pct_FP");
    for (const char* name : kMediaNames) Add(layout, new QPushButton(central), name);
    setCentralWidget(central);
  }

  // The search goes through all levels below the window. The name must exist, as the result is
  // dereferenced at once.
  QWidget& Get(const char* name) { return *findChild<QWidget*>(name); }
  std::uint32_t Back(const char* name) { return GetBackColor(Get(name)); }
  void SetBack(const char* name, std::uint32_t colour) { SetBackColor(Get(name), colour); }
  // Every toolbar button "off" in `toolbar`, every media button in `media`.
  void SetAllOff(std::uint32_t toolbar, std::uint32_t media) {
    for (const char* name : kToolbarButtonNames) SetBack(name, toolbar);
    for (const char* name : kMediaNames) SetBack(name, media);
  }

  // Every colour the recolouring may touch, by control.
  std::map<std::string, std::uint32_t> Colours() {
    std::map<std::string, std::uint32_t> colours;
    // Widgets without a name are left out, since they would all share one key of the map.
    for (QWidget* w : findChildren<QWidget*>())
      if (!w->objectName().isEmpty()) colours[w->objectName().toStdString()] = GetBackColor(*w);
    // The label's text colour needs a key of its own, because its background already stands under
    // "cmdListActions".
    colours["+text"] = GetForeColor(Get("cmdListActions"));
    return colours;
  }

  // Owned by the central widget, its Qt parent; the tests use it to set the colour everything else
  // follows from.
  QFrame* bar;

 private:
  void Add(QLayout* layout, QWidget* w, const char* name) {
    w->setObjectName(name);
    layout->addWidget(w);
  }
};

// Images of different formats compare unequal even when they look the same, so both sides are
// brought to one format first.
QImage Normalised(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The cast is unchecked: pass push buttons only, not the "+" label or the panel.
QImage IconOf(QWidget& button) {
  return Normalised(static_cast<QPushButton&>(button).icon().pixmap(QSize(26, 26)).toImage());
}

class ToolbarRecolour : public ::testing::Test {
 protected:
  // `resources` is built on `store`, so the store must be declared first; it is then also
  // destroyed after it.
  ConfigStore store;
  frmResources resources{store};
  MainWindowShape main;
};

TEST_F(ToolbarRecolour, WhiteBarGivesDarkerButtonsCyanHighlightAndLightIcons) {
  SetBackColor(*main.bar, Grey(255));
  main.SetAllOff(Grey(200), Grey(200));
  // Any colour other than the group's Grey(200) means "on"; the value itself is not kept, as the
  // new highlight replaces it.
  main.SetBack("cmdDoublePage", 0x123456);  // on
  main.SetBack("CmdWinampPlay", Grey(100));  // playing

  resources.SetButtonIcons(main);

  // The bar's 255 goes 25 down to 230. The list holds the toolbar buttons except cmdDoublePage,
  // plus the label and the panel, which take the same colour.
  for (const char* name : {"cmdSig", "cmdAnt", "cmdPreviews", "cmdDoublePagePairs", "cmdZoomMas", "cmdZoomMenos",
                           "cmdTrans", "cmdGirarHorario", "CmdGuardarGirada", "cmdListActions", "pct_FP", "cmdAuto",
                           "cmdFullScreen", "cmdAjustarAmbos", "cmdAjustar", "cmd100", "cmdFilter", "cmdModoZoom"})
    EXPECT_EQ(main.Back(name), Grey(230)) << name;
  EXPECT_EQ(main.Back("cmdDoublePage"), 0xFFFF00u) << "on, with the new highlight";
  // Grey 230 is light already: the media strip takes it unchanged.
  for (const char* name : kMediaNames)
    EXPECT_EQ(main.Back(name), std::string(name) == "CmdWinampPlay" ? 0xFFFF00u : Grey(230)) << name;
  EXPECT_EQ(GetForeColor(main.Get("cmdListActions")), 0u) << "black text on light buttons";
  // Pictures are numbered from 1 in the order of kToolbarButtonNames, hence k + 1; `false` asks
  // for the set used on light bars.
  for (int k = 0; k < 17; ++k)
    EXPECT_EQ(IconOf(main.Get(kToolbarButtonNames[k])), Normalised(resources.But(k + 1, false).Picture()))
        << kToolbarButtonNames[k];
}

TEST_F(ToolbarRecolour, BlackBarGivesLighterButtonsBlueHighlightDarkIconsAndLightenedMedia) {
  SetBackColor(*main.bar, Grey(0));
  main.SetAllOff(Grey(230), Grey(230));
  main.SetBack("cmdAuto", 0xFFFF00);         // on
  main.SetBack("CmdWinampPause", 0xFFFF00);  // paused

  resources.SetButtonIcons(main);

  EXPECT_EQ(main.Back("cmdSig"), Grey(25));
  EXPECT_EQ(main.Back("cmdAuto"), 0xFF0000u);
  EXPECT_EQ(main.Back("cmdFullScreen"), Grey(25));
  EXPECT_EQ(main.Back("pct_FP"), Grey(25));
  // Six steps of 10 take 25 to 85.
  EXPECT_EQ(main.Back("CmdWinampFw"), Grey(85)) << "lightened from 25 in six steps";
  // The media highlight follows the strip's own colour and not the bar's: cyan here, while cmdAuto
  // on the same window turns blue.
  EXPECT_EQ(main.Back("CmdWinampPause"), 0xFFFF00u) << "highlight of grey 85, which is light";
  for (const char* name : {"CmdWinampPlay", "CmdWinampStop", "CmdWinampRev", "CmdWinampVolumeUp", "CmdWinampVolumeDown"})
    EXPECT_EQ(main.Back(name), Grey(85)) << name;
  EXPECT_EQ(GetForeColor(main.Get("cmdListActions")), 0xFFFFFFu);
  EXPECT_EQ(IconOf(main.Get("cmdSig")), Normalised(resources.But(1, true).Picture()));
  EXPECT_EQ(IconOf(main.Get("CmdGuardarGirada")), Normalised(resources.But(17, true).Picture()));
  // Were the two sets alike, the icon checks above would pass whichever set was chosen.
  EXPECT_NE(Normalised(resources.But(1, true).Picture()), Normalised(resources.But(1, false).Picture()));
}

TEST_F(ToolbarRecolour, SecondCallWithTheSameBarChangesNothing) {
  SetBackColor(*main.bar, Grey(240));
  main.SetAllOff(Grey(240), Grey(240));
  main.SetBack("cmdFilter", 0x00FF00);
  main.SetBack("cmdModoZoom", 0x00FF00);
  main.SetBack("CmdWinampStop", 0x0000FF);

  resources.SetButtonIcons(main);
  // The first call leaves 215 as the normal colour (240 - 25) and cyan as "on". The second must
  // read its own result back as the same states and start again from the bar, not from the
  // buttons, or the colours would drift.
  const auto first = main.Colours();
  EXPECT_EQ(main.Back("cmdSig"), Grey(215));
  EXPECT_EQ(main.Back("cmdFilter"), 0xFFFF00u);
  EXPECT_EQ(main.Back("CmdWinampStop"), 0xFFFF00u);

  resources.SetButtonIcons();  // finds the window by its name
  EXPECT_EQ(main.Colours(), first);
}

TEST_F(ToolbarRecolour, OnColourEqualToTheOldNormalColourCountsAsOff) {
  SetBackColor(*main.bar, Grey(255));
  main.SetAllOff(0x8080FF, Grey(255));
  main.SetBack("cmd100", 0x8080FF);  // meant as "on", but equal to the normal colour
  // Near black, yet different from the normal 0x8080FF, so it counts as "on".
  main.SetBack("cmdAjustar", Grey(1));

  resources.SetButtonIcons(main);

  EXPECT_EQ(main.Back("cmd100"), Grey(230));
  EXPECT_EQ(main.Back("cmdAjustar"), 0xFFFF00u);
}

// The main window paints a toggle "on" through the button's palette between
// two recolourings: the second one still sees it on.
TEST_F(ToolbarRecolour, ButtonTurnedOnThroughItsPaletteStaysOn) {
  SetBackColor(*main.bar, Grey(255));
  main.SetAllOff(Grey(200), Grey(200));
  resources.SetButtonIcons(main);
  ASSERT_EQ(main.Back("cmdAjustarAmbos"), Grey(230));

  auto& button = main.Get("cmdAjustarAmbos");
  QPalette palette = button.palette();
  palette.setColor(QPalette::Button, QColor(0, 255, 255));  // cyan: "on"
  button.setPalette(palette);
  // The bar turns from white to black, so a lost "on" state would show as Grey(25) instead of
  // blue.
  SetBackColor(*main.bar, Grey(0));
  resources.SetButtonIcons(main);

  EXPECT_EQ(main.Back("cmdAjustarAmbos"), 0xFF0000u) << "on, in the dark bar's highlight";
  EXPECT_EQ(main.Back("cmdAjustar"), Grey(25));
}

TEST(ToolbarRecolourPartial, WindowWithoutSomeControlsIsRecolouredWhereItCan) {
  ConfigStore store;
  frmResources resources(store);
  QMainWindow main;
  auto* bar = new QFrame(&main);
  bar->setObjectName("frmControles");
  SetBackColor(*bar, Grey(0));
  auto* next = new QPushButton(bar);
  next->setObjectName("cmdSig");
  auto* play = new QPushButton(bar);
  play->setObjectName("CmdWinampPlay");
  // Differs from anything the recolouring gives, so the check below proves the button was
  // repainted.
  SetBackColor(*play, Grey(7));

  resources.SetButtonIcons(main);

  EXPECT_EQ(GetBackColor(*next), Grey(25));
  // Without CmdWinampFw the playing state cannot be told: plain colour.
  EXPECT_EQ(GetBackColor(*play), Grey(85));
}

}  // namespace
}  // namespace folivant
