// The side page-list panel of the real main window, offscreen: its edge
// dragged with real mouse events, shown and hidden through its menu item,
// and the sizing pointer over its edge, over a comic of tall pages made here.
#include "mainwindow/main_window_side_panel.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// Pixels of the list's left margin at the test screen's 1920 pixels.
constexpr int kListLeft = 6;
// The panel's width as shown: a tenth of the test screen.
constexpr int kShownWidth = 192;

class SidePanelTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Tall.cbz");
    testing::PageFiles files;
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
      files.push_back({name, testing::PlainPngPage(300, 1200, qRgb(40, 90, 160))});
    }
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }
  void TearDown() override {
    // A press a test left held is let go, so that the next test starts with
    // no button down.
    if (held_) Release();
    RealOpeningTest::TearDown();
  }

  void OpenComic() {
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    ASSERT_TRUE(window->pct_FPVisible);
    QApplication::processEvents();
  }
  // The page at its own size: taller than the viewport, narrower than it.
  void ActualSize() {
    window->Item("MenuVista100")->trigger();
    QApplication::processEvents();
    ASSERT_GT(opening->ViewerSide().PageDisplay().Layout().State().VerticalScrollUnit, 0);
  }

  // The control bar as the first document of a run shows it.
  void ShowControlBar() {
    window->LayoutToolbar();
    window->frmControles->show();
    window->Form_Resize();
    ASSERT_TRUE(window->ControlBarTakesRoom());
  }

  // A point of the control bar itself, not of one of its buttons, inside
  // the client area (the column of buttons may reach past it).
  QPoint BarPointBesideTheButtons() const {
    QFrame* bar = window->frmControles;
    // (0, 0) would be taken for no point at all.
    for (int y = 1; y < std::min(bar->height(), Client()->height()); ++y) {
      for (int x = 1; x < bar->width(); ++x) {
        if (!qobject_cast<QToolButton*>(bar->childAt(x, y))) return {x, y};
      }
    }
    ADD_FAILURE() << "the bar is all buttons";
    return {};
  }

  QWidget* Client() const { return window->centralWidget(); }
  QFrame* Panel() const { return window->pct_FP; }
  QRect ViewportRect() const { return window->pctImageVisible->geometry(); }
  // A point of the panel's edge strip, left of the list.
  QPoint Edge() const { return {kListLeft / 2, 300}; }

  // The left button pressed on the edge strip, the pointer moved with it
  // held to `client_x` of the client area, and let go there: through the
  // window system, so the panel holds the pointer while the button is down,
  // wherever the pointer goes.
  QWindow* Screen() const { return window->windowHandle(); }
  void PressEdge() {
    pointer_ = Panel()->mapTo(window, Edge());
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, pointer_);
    held_ = true;
  }
  void DragTo(int client_x) {
    pointer_ = Client()->mapTo(window, QPoint(client_x, 300));
    QTest::mouseMove(Screen(), pointer_);
  }
  void Release() {
    QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, pointer_);
    held_ = false;
  }
  // Drags the edge `pixels` to the left (negative: to the right).
  void DragEdgeLeft(int pixels) {
    const int edge = Panel()->x() + Edge().x();
    PressEdge();
    DragTo(edge - pixels);
    Release();
  }

  // The window's own pointer: the sizing arrow, the arrow, or none set.
  std::optional<Qt::CursorShape> WindowPointer() const {
    if (!window->testAttribute(Qt::WA_SetCursor)) return std::nullopt;
    return window->cursor().shape();
  }
  // A pointer move without a button, as the platform delivers it to the
  // control under the pointer.
  void Hover(QWidget* control, QPoint at) {
    // The platform sends a move only when the pointer goes somewhere else.
    if (QCursor::pos() == control->mapToGlobal(at)) QTest::mouseMove(control, at + QPoint(0, 1));
    QTest::mouseMove(control, at);
    QApplication::processEvents();
  }
  // The panel lies docked at the right edge, the whole client area high,
  // with the list and the "+" label under it sized to it.
  void ExpectDocked(int width) {
    EXPECT_EQ(Panel()->width(), width);
    EXPECT_EQ(Panel()->x() + Panel()->width(), Client()->width());
    EXPECT_EQ(Panel()->height(), Client()->height());
    const int list_width = width - kListLeft * 3 / 2;
    EXPECT_NEAR(window->List_FP->width(), list_width, 1);
    EXPECT_EQ(window->cmdListActions->x(), window->List_FP->x());
    EXPECT_EQ(window->cmdListActions->width(), window->List_FP->width());
    EXPECT_EQ(window->cmdListActions->y(), window->List_FP->y() + window->List_FP->height());
  }

  std::string comic;
  bool held_ = false;
  QPoint pointer_;  // where the pointer is, in the window
};

TEST_F(SidePanelTest, DraggingTheEdgeLeftWidensTheListUpToHalfTheWindow) {
  OpenComic();
  ExpectDocked(kShownWidth);

  PressEdge();
  EXPECT_TRUE(window->m_bResizingPageList);
  EXPECT_TRUE(window->VScroll1->isHidden());
  const int edge = Panel()->x() + Edge().x();
  DragTo(edge - 100);
  ExpectDocked(kShownWidth + 100);
  EXPECT_EQ(ViewportRect().right() + 1, Panel()->x()) << "the page takes the room the list leaves";
  // The panel moved with its edge: a further step goes on from there.
  DragTo(edge - 150);
  ExpectDocked(kShownWidth + 150);

  const int half = PixelsFromTwips(TwipsFromPixels(Client()->width(), TwipsPerPixelX()) / 2, TwipsPerPixelX());
  DragTo(10);
  ExpectDocked(half);
  DragTo(5);
  ExpectDocked(half);
  Release();
  EXPECT_FALSE(window->m_bResizingPageList);
  ExpectDocked(half);
  EXPECT_EQ(ViewportRect().right() + 1, Panel()->x());
}

TEST_F(SidePanelTest, DraggingTheEdgeRightUntilTheListIsTooNarrowHidesItAndRemembersThat) {
  OpenComic();
  harness.store.ConfigLineChanged[CfgShowPageList] = false;
  DragEdgeLeft(-(kShownWidth - 40));
  ExpectDocked(40);
  EXPECT_TRUE(window->pct_FPVisible);

  PressEdge();
  // 9 pixels are 1.5 x the list's margin: one pixel less hides the panel.
  DragTo(Panel()->x() + Edge().x() + (40 - 9));
  EXPECT_TRUE(window->pct_FPVisible) << "9 pixels wide is still shown";
  EXPECT_EQ(Panel()->width(), 9);
  DragTo(Panel()->x() + Edge().x() + 1);
  EXPECT_FALSE(window->pct_FPVisible);
  EXPECT_TRUE(Panel()->isHidden());
  EXPECT_FALSE(window->m_bResizingPageList);
  EXPECT_FALSE(window->Item("menuVerLista")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgShowPageList], "0");
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgShowPageList]);
  EXPECT_EQ(ViewportRect().right() + 1, Client()->width()) << "the page takes the whole width again";
}

TEST_F(SidePanelTest, TheViewportStaysBesideTheDraggedEdgeForEveryBarArrangement) {
  OpenComic();
  ShowControlBar();
  struct Case {
    const char* position;
    bool sliding;
  };
  const Case cases[] = {{"0", false}, {"1", false}, {"2", false}, {"1", true}, {"0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bar position " << c.position << (c.sliding ? " sliding" : " pinned"));
    if (window->Item("mnuBloquearBarra")->isChecked() != c.sliding) window->Item("mnuBloquearBarra")->trigger();
    window->SetControlBarPosition(c.position);
    QApplication::processEvents();
    const int before = Panel()->width();
    DragEdgeLeft(20);
    ASSERT_EQ(Panel()->width(), before + 20);
    const QRect viewport = ViewportRect();
    const QRect bar = window->frmControles->geometry();
    const std::string position = c.position;
    if (c.sliding) {
      EXPECT_EQ(viewport, QRect(0, 0, Panel()->x(), Client()->height()));
      if (position == "1") {
        // Out of view, under the panel.
        EXPECT_EQ(bar.x(), Panel()->x());
        EXPECT_EQ(Client()->childAt(bar.center())->window(), window);
        EXPECT_TRUE(Panel()->isAncestorOf(Client()->childAt(bar.center())) ||
                    Client()->childAt(bar.center()) == Panel());
      }
    } else if (position == "0") {
      EXPECT_EQ(viewport, QRect(bar.width(), 0, Panel()->x() - bar.width(), Client()->height()));
    } else if (position == "1") {
      EXPECT_EQ(bar.x() + bar.width(), Panel()->x()) << "the bar stands against the panel";
      EXPECT_EQ(viewport, QRect(0, 0, bar.x(), Client()->height()));
    } else {
      EXPECT_EQ(viewport, QRect(0, bar.height(), Panel()->x(), Client()->height() - bar.height()));
    }
  }
}

TEST_F(SidePanelTest, UnderAFullScreenMenuBarTheViewportBesideTheEdgeReachesUpUnderIt) {
  OpenComic();
  ASSERT_TRUE(window->menuBar()->isVisible());
  const int menu = window->height() - Client()->height();
  ASSERT_GT(menu, 0);
  window->m_bFullScreen = true;
  DragEdgeLeft(20);
  const QRect viewport = ViewportRect();
  window->m_bFullScreen = false;
  EXPECT_EQ(viewport.top(), -menu);
  EXPECT_EQ(viewport.bottom() + 1, Client()->height());
  EXPECT_EQ(viewport.right() + 1, Panel()->x());
}

TEST_F(SidePanelTest, TheItemHidesThePanelAndShowsItAgainATenthOfTheScreenWide) {
  OpenComic();
  DragEdgeLeft(60);
  ASSERT_EQ(Panel()->width(), kShownWidth + 60);
  QAction* item = window->Item("menuVerLista");

  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(window->pct_FPVisible);
  EXPECT_TRUE(Panel()->isHidden());
  EXPECT_EQ(harness.store.ConfigLines[CfgShowPageList], "0");
  EXPECT_EQ(ViewportRect().right() + 1, Client()->width());

  harness.store.ConfigLineChanged[CfgShowPageList] = false;
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(window->pct_FPVisible);
  EXPECT_TRUE(Panel()->isVisibleTo(window));
  EXPECT_EQ(harness.store.ConfigLines[CfgShowPageList], "1");
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgShowPageList]);
  ExpectDocked(kShownWidth);
  EXPECT_EQ(ViewportRect().right() + 1, Panel()->x());
}

TEST_F(SidePanelTest, WithNothingOpenTheItemOnlyRemembersThatTheNextDocumentShowsThePanel) {
  QAction* item = window->Item("menuVerLista");
  ASSERT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgShowPageList], "0");

  harness.store.ConfigLineChanged[CfgShowPageList] = false;
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgShowPageList], "1");
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgShowPageList]);
  EXPECT_FALSE(window->pct_FPVisible);
  EXPECT_TRUE(Panel()->isHidden());

  Open(comic);
  EXPECT_TRUE(window->pct_FPVisible);
  ExpectDocked(kShownWidth);
}

TEST_F(SidePanelTest, PicturesAddedFromOutsideFillTheListButLeaveAHiddenPanelHidden) {
  window->Item("menuVerLista")->trigger();
  ASSERT_FALSE(window->Item("menuVerLista")->isChecked());
  ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(docs.File("single.png"))));
  engine->OpenDocument(docs.File("single.png"), true, false, kPictureNow, 1, false);
  ASSERT_EQ(window->List_FP->count(), 1);
  EXPECT_FALSE(window->pct_FPVisible);
  EXPECT_TRUE(Panel()->isHidden());
}

TEST_F(SidePanelTest, TheSizingPointerShowsOverTheEdgeOnlyAndTheArrowOverTheList) {
  OpenComic();
  Hover(Panel(), Edge());
  EXPECT_EQ(WindowPointer(), Qt::SizeHorCursor);
  // The panel's own area right of the list's left edge: its right margin.
  Hover(Panel(), QPoint(Panel()->width() - 1, 300));
  EXPECT_EQ(WindowPointer(), Qt::ArrowCursor);
  Hover(Panel(), Edge());
  EXPECT_EQ(WindowPointer(), Qt::SizeHorCursor);
  EXPECT_FALSE(window->m_bResizingPageList) << "a move alone starts no drag";
}

TEST_F(SidePanelTest, APointerMoveOverThePanelHidesTheMagnifier) {
  OpenComic();
  window->Item("mnuLupaActivate")->trigger();
  ASSERT_TRUE(window->m_bModoZoom);
  Hover(window->ImageVisible, QPoint(100, 150));
  ASSERT_TRUE(window->pctLupa->isVisibleTo(window));
  Hover(Panel(), QPoint(Panel()->width() - 1, 300));
  EXPECT_FALSE(window->pctLupa->isVisibleTo(window));
  EXPECT_TRUE(window->m_bModoZoom) << "the mode stays on";
}

TEST_F(SidePanelTest, AMoveOverThePageTheViewportOrTheBarEndsTheSizingPointer) {
  OpenComic();
  ShowControlBar();
  ActualSize();
  struct Case {
    const char* over;
    bool scroll_bar_back;
  };
  const Case cases[] = {{"page", false}, {"viewport", true}, {"control bar", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.over);
    const std::string over = c.over;
    // A press on the edge whose release never reached the panel.
    QMouseEvent press(QEvent::MouseButtonPress, Edge(), Panel()->mapToGlobal(Edge()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Panel(), &press);
    Hover(Panel(), Edge());
    ASSERT_EQ(WindowPointer(), Qt::SizeHorCursor);
    ASSERT_TRUE(window->m_bResizingPageList);
    ASSERT_TRUE(window->VScroll1->isHidden());

    QWidget* target = window->ImageVisible;
    QPoint at(10, 10);
    if (over == "viewport") {
      target = window->pctImageVisible;
      at = QPoint(window->ImageVisible->x() / 2, 200);
    } else if (over == "control bar") {
      target = window->frmControles;
      at = BarPointBesideTheButtons();
    }
    QWidget* under = Client()->childAt(target->mapTo(Client(), at));
    ASSERT_TRUE(under == target || target->isAncestorOf(under));
    Hover(target, at);
    EXPECT_EQ(WindowPointer(), Qt::ArrowCursor);
    EXPECT_FALSE(window->m_bResizingPageList);
    EXPECT_EQ(!window->VScroll1->isHidden(), c.scroll_bar_back);
    window->VScroll1->hide();
  }
}

TEST_F(SidePanelTest, APressOnTheEdgeHidesTheScrollBarAndItsReleaseBringsItBackOnlyForAPageThatScrollsDown) {
  OpenComic();
  for (const bool scrolls : {true, false}) {
    SCOPED_TRACE(scrolls ? "the page scrolls down" : "the page fits");
    if (scrolls) {
      ActualSize();
    } else {
      window->Item("menuVerAmbos")->trigger();
      QApplication::processEvents();
      ASSERT_LE(opening->ViewerSide().PageDisplay().Layout().State().VerticalScrollUnit, 0);
    }
    window->VScroll1->show();
    PressEdge();
    EXPECT_TRUE(window->VScroll1->isHidden());
    Release();
    EXPECT_EQ(!window->VScroll1->isHidden(), scrolls);
  }
  // Dragged, the page follows the viewport's new size and its bar stands
  // against the panel.
  ActualSize();
  PressEdge();
  DragTo(Panel()->x() + Edge().x() - 30);
  Release();
  EXPECT_FALSE(window->VScroll1->isHidden());
  EXPECT_EQ(window->VScroll1->x() + window->VScroll1->width(), Panel()->x());
}

}  // namespace
}  // namespace folivant
