// The control bar's forwarding buttons and the context menu's forwarding
// items on the real window over a comic opened through the real engine:
// real clicks run the buttons' commands and leave the focus on the focus
// box, real right presses open the context menu or the double-page submenu,
// and each context-menu item runs its main-menu twin's command.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

class ToolbarButtonsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgControlBarPosition] = "0";
    window->Item("menuDoublePage")->setChecked(false);
    window->Item("menuVerAmbos")->setChecked(true);
    window->resize(900, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->frmControles->show();
    window->LayoutToolbar();
    window->Form_Resize();
    comic = docs.File("Twelve.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        12, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(20 * i, 255 - 20 * i, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic, 4);
    QApplication::processEvents();
    opening->Commands().PageMouse().context_menu = [this] { ++context_menus; };
  }

  void TearDown() override {
    if (resources) resources->TimerAutoShow().stop();
    RealOpeningTest::TearDown();
  }

  // A real left click on `button`, which had the focus.
  void Click(const char* name) {
    QToolButton* button = window->Button(name);
    ASSERT_NE(button, nullptr) << name;
    button->setEnabled(true);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  void RightPress(QWidget* control, QPoint at = QPoint(3, 3)) {
    QTest::mousePress(control, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(control, Qt::RightButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  double Zoom() { return opening->ViewerSide().PageDisplay().Layout().State().ZoomFactorWidth; }

  std::string comic;
  int context_menus = 0;
  int previews = 0;
  double zoom_before = 0;
};

// Each click reaches its command, and the focus ends on the focus box,
// never on the button.
TEST_F(ToolbarButtonsTest, ClicksRunTheCommandAndParkTheFocus) {
  struct Case {
    const char* button;
    std::function<void()> before;
    std::function<void()> check;
  } cases[] = {
      {"cmdSig", [] {}, [] { EXPECT_EQ(CurrentPage, 5); }},
      {"cmdAnt", [] {}, [] { EXPECT_EQ(CurrentPage, 4); }},
      {"cmdAuto", [] {}, [this] {
         EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());
         EXPECT_TRUE(resources->TimerAutoShow().isActive());
       }},
      {"cmdAuto", [] {}, [this] {
         EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
         EXPECT_FALSE(resources->TimerAutoShow().isActive());
       }},
      {"cmd100", [] {}, [this] {
         EXPECT_EQ(CheckedFit(), "MenuVista100");
         EXPECT_DOUBLE_EQ(Zoom(), 1.0);
       }},
      {"cmdAjustar", [] {}, [this] { EXPECT_EQ(CheckedFit(), "MenuVerAncho"); }},
      {"cmdAjustarAmbos", [] {}, [this] { EXPECT_EQ(CheckedFit(), "menuVerAmbos"); }},
      {"cmdZoomMas", [this] { zoom_before = Zoom(); }, [this] {
         EXPECT_GT(Zoom(), zoom_before);
         EXPECT_EQ(CheckedFit(), "");
       }},
      {"cmdZoomMenos", [this] { zoom_before = Zoom(); }, [this] { EXPECT_LT(Zoom(), zoom_before); }},
      {"cmdPreviews", [this] { window->Item("mnuPreviews")->setEnabled(true); },
       [this] { EXPECT_EQ(previews, 1); }},
      // A container's pages have no file to save: only the focus moves.
      {"CmdGuardarGirada", [this] { window->Button("CmdGuardarGirada")->show(); }, [] {}},
  };
  QObject::connect(window->Item("mnuPreviews"), &QAction::triggered, window, [this] { ++previews; });
  // The thumbnail window itself is not the subject here.
  CommandTable::Scope stand_ins(window->Table());
  stand_ins.Bind("ThumbnailsDialog", [] {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    c.before();
    Click(c.button);
    c.check();
    EXPECT_TRUE(window->cmdHaveFocus->hasFocus());
    EXPECT_FALSE(window->Button(c.button)->hasFocus());
  }
  EXPECT_EQ(context_menus, 0);
}

// The full-screen button switches full screen. The window gets a new
// frame (the offscreen platform does not make a new frame active), and
// the focus it gives back when active is the focus box's.
TEST_F(ToolbarButtonsTest, TheFullScreenButtonEntersFullScreenAndParksTheFocus) {
  window->Item("MenuFullScreen")->setEnabled(true);
  Click("cmdFullScreen");
  EXPECT_TRUE(window->m_bFullScreen);
  EXPECT_EQ(window->focusWidget(), window->cmdHaveFocus);
  window->Item("MenuFullScreen")->trigger();
  EXPECT_FALSE(window->m_bFullScreen);
}

// The next-page button runs whatever its item's state; the previous-page,
// preview and full-screen buttons only while their items are enabled.
TEST_F(ToolbarButtonsTest, DisabledItemsStopSomeButtons) {
  window->Item("MenuSiguiente")->setEnabled(false);
  Click("cmdSig");
  EXPECT_EQ(CurrentPage, 5);

  window->Item("MenuAnterior")->setEnabled(false);
  Click("cmdAnt");
  EXPECT_EQ(CurrentPage, 5);
  EXPECT_TRUE(window->Button("cmdAnt")->hasFocus()) << "a button that runs nothing parks nothing";

  QObject::connect(window->Item("mnuPreviews"), &QAction::triggered, window, [this] { ++previews; });
  window->Item("mnuPreviews")->setEnabled(false);
  Click("cmdPreviews");
  EXPECT_EQ(previews, 0);
}

// The right button opens the context menu on the bar's free area and on the
// reading buttons, and on no button that has a menu of its own.
TEST_F(ToolbarButtonsTest, RightPressesOpenTheContextMenu) {
  for (const char* name : {"cmdSig", "cmdAnt", "cmdAuto", "cmdFullScreen", "cmdPreviews", "cmdAjustarAmbos",
                           "cmdAjustar", "cmd100", "cmdZoomMas", "cmdZoomMenos"}) {
    SCOPED_TRACE(name);
    const int before = context_menus;
    const int page = CurrentPage;
    RightPress(window->Button(name));
    EXPECT_EQ(context_menus, before + 1);
    EXPECT_EQ(CurrentPage, page) << "the right button runs no command";
  }

  // A point of the bar that no button covers.
  QFrame& bar = *window->frmControles;
  QPoint free_point(-1, -1);
  for (int y = 0; y < bar.height() && free_point.x() < 0; ++y) {
    for (int x = 0; x < bar.width(); ++x) {
      if (qobject_cast<QToolButton*>(bar.childAt(QPoint(x, y))) == nullptr) {
        free_point = QPoint(x, y);
        break;
      }
    }
  }
  ASSERT_GE(free_point.x(), 0);
  const int before = context_menus;
  RightPress(&bar, free_point);
  EXPECT_EQ(context_menus, before + 1);

  // The context-menu request the platform sends after a right press opens
  // nothing more, on the bar or on a button that leaves it to the bar.
  for (QWidget* control : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(window->Button("cmdDoublePage")),
                           static_cast<QWidget*>(window->Button("cmdSig"))}) {
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &request);
  }
  EXPECT_EQ(context_menus, before + 1);

  for (const char* name : {"cmdDoublePage", "cmdFilter", "cmdModoZoom", "cmdDoublePagePairs"}) {
    SCOPED_TRACE(name);
    const int count = context_menus;
    window->Button(name)->setEnabled(true);
    RightPress(window->Button(name));
    EXPECT_EQ(context_menus, count);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QApplication::processEvents();
  }
}

// The right button on the double-page button pops up its submenu at the
// pointer; any press leaves the submenu shown in the menu bar.
TEST_F(ToolbarButtonsTest, DoublePageButtonPressesShowTheSubmenu) {
  QToolButton& button = *window->Button("cmdDoublePage");
  QAction& submenu_item = *window->Item("menuDoublePageIndex");
  QMenu& submenu = *window->Menu("menuDoublePageIndex");

  submenu_item.setVisible(false);
  RightPress(&button, QPoint(4, 5));
  EXPECT_TRUE(submenu.isVisible());
  EXPECT_TRUE(submenu.geometry().contains(button.mapToGlobal(QPoint(4, 5))) ||
              submenu.pos() == button.mapToGlobal(QPoint(4, 5)))
      << "at the pointer";
  EXPECT_TRUE(submenu_item.isVisible());
  submenu.close();
  EXPECT_FALSE(window->Item("menuDoublePage")->isChecked()) << "the right button switches nothing";

  for (Qt::MouseButton press : {Qt::LeftButton, Qt::MiddleButton}) {
    submenu_item.setVisible(false);
    QTest::mousePress(&button, press);
    EXPECT_TRUE(submenu_item.isVisible());
    EXPECT_FALSE(submenu.isVisible()) << "only the right button pops the submenu up";
    QTest::mouseRelease(&button, press);
    QApplication::processEvents();
  }
  EXPECT_TRUE(window->Item("menuDoublePage")->isChecked()) << "the left click ran the double-page command";

  // A disabled button still sees presses: they show nothing.
  button.setEnabled(false);
  for (Qt::MouseButton press : {Qt::LeftButton, Qt::RightButton}) {
    submenu_item.setVisible(false);
    QTest::mousePress(&button, press);
    EXPECT_FALSE(submenu_item.isVisible()) << press;
    EXPECT_FALSE(submenu.isVisible()) << press;
    QTest::mouseRelease(&button, press);
    QApplication::processEvents();
  }
}

// Each context-menu item runs its twin's command; the previous-page item
// only while its twin is enabled.
TEST_F(ToolbarButtonsTest, ContextMenuItemsRunTheirTwinsCommands) {
  int list_clicks = 0, on_top_clicks = 0;
  QObject::connect(window->Item("menuVerLista"), &QAction::triggered, window, [&] { ++list_clicks; });
  QObject::connect(window->Item("mnuSiempreEncima"), &QAction::triggered, window, [&] { ++on_top_clicks; });
  const bool list_shown = window->Item("menuVerLista")->isChecked();
  const bool on_top = window->Item("mnuSiempreEncima")->isChecked();
  struct Case {
    const char* item;
    std::function<void()> before;
    std::function<void()> check;
  } cases[] = {
      {"mnuPopupSiguiente", [this] { window->Item("MenuSiguiente")->setEnabled(false); },
       [] { EXPECT_EQ(CurrentPage, 5); }},
      {"MnuPopupAnterior", [] {}, [] { EXPECT_EQ(CurrentPage, 4); }},
      {"MnuPopupAnterior", [this] { window->Item("MenuAnterior")->setEnabled(false); },
       [] { EXPECT_EQ(CurrentPage, 4) << "the previous page's twin is disabled"; }},
      {"MnuPopupVista100", [] {}, [this] { EXPECT_EQ(CheckedFit(), "MenuVista100"); }},
      {"MnuPopupVerAlto", [] {}, [this] { EXPECT_EQ(CheckedFit(), "MenuVerAlto"); }},
      {"MnuPopupVerAncho", [] {}, [this] { EXPECT_EQ(CheckedFit(), "MenuVerAncho"); }},
      {"MnuPopupVerAmbos", [] {}, [this] { EXPECT_EQ(CheckedFit(), "menuVerAmbos"); }},
      {"mnuPopupAumentar", [this] { zoom_before = Zoom(); }, [this] { EXPECT_GT(Zoom(), zoom_before); }},
      {"mnuPopupReducir", [this] { zoom_before = Zoom(); }, [this] { EXPECT_LT(Zoom(), zoom_before); }},
      {"mnuPopupVerLista", [] {}, [&] {
         EXPECT_EQ(list_clicks, 1);
         EXPECT_NE(window->Item("menuVerLista")->isChecked(), list_shown);
       }},
      {"mnuPopupSiempreEncima", [] {}, [&] {
         EXPECT_EQ(on_top_clicks, 1);
         EXPECT_NE(window->Item("mnuSiempreEncima")->isChecked(), on_top);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    c.before();
    window->Item(c.item)->trigger();
    QApplication::processEvents();
    c.check();
  }
}

}  // namespace
}  // namespace folivant
