// The pointer without a held button over the page, the viewport and the
// control bar: it brings in and sends away the auto-hiding control bar and
// media strip, and in full screen the menu bar and the scroll bars. Also
// the page turn at the end of a drag, with its own transition.
#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>

#include "app/config_lines.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_layout.h"
#include "viewer/magnifier.h"

namespace folivant {
namespace {

// The transition a drag's page turn plays when the reader chose none: the
// old page slides out while the new one slides in (total shift), along
// the pull, fast.
constexpr int kDragTurnTransition = 4;
constexpr int kDragTurnSpeed = 9;


}  // namespace

void MainWindowPageMouse::pctImageVisible_MouseMove(double x, double y) {
  if (window_) PointerZones(x, y);
}

void MainWindowPageMouse::LensMove(double x, double y) {
  if (window_) ControlBarZone(x, y);
}

void MainWindowPageMouse::PointerZones(double vx, double vy) {
  QPointer<MainWindowPageMouse> self(this);
  ControlBarZone(vx, vy);
  if (!self || !window_) return;
  MediaStripZone(vx, vy);
  if (!self || !window_) return;
  if (window_->m_bFullScreen) FullScreenZones(vx, vy);
}

void MainWindowPageMouse::ControlBarZone(double vx, double vy) {
  QFrame& bar = *window_->frmControles;
  if (!bar.isVisibleTo(window_)) return;
  const int tx = view_.TwipsPerPixelX(), ty = view_.TwipsPerPixelY();
  // The bar's rectangle is in the window's client twips and the pointer in
  // the viewport's twips; the two are compared as they are, without moving
  // either to the other's origin.
  const LayoutRect rect{static_cast<std::int64_t>(bar.x()) * tx, static_cast<std::int64_t>(bar.y()) * ty,
                        static_cast<std::int64_t>(bar.width()) * tx, static_cast<std::int64_t>(bar.height()) * ty};
  const bool near = IsCloseToControlBar(rect, vx, vy);
  // Only a crossing of the bar's neighbourhood slides it, once; the flag is
  // set first, so moves handled during the slide start no second one.
  if (near == window_->PointerNearControlBar) return;
  window_->PointerNearControlBar = near;
  if (ControlBarPinned) return;
  if (near) {
    window_->SacarfrmControles();
  } else {
    window_->MeterfrmControles();
  }
}

void MainWindowPageMouse::MediaStripZone(double vx, double vy) {
  if (!window_->ItemChecked("mnuWinampAutohide") && !window_->ItemChecked("mnuWinampAutohideEvents")) return;
  const float tx = static_cast<float>(view_.TwipsPerPixelX()), ty = static_cast<float>(view_.TwipsPerPixelY());
  const float strip_width = static_cast<float>(window_->pctWinamp->width()) * tx;
  const float strip_height = static_cast<float>(window_->pctWinamp->height()) * ty;
  const float client_height = static_cast<float>(window_->centralWidget()->height()) * ty;
  const float hbar_height = static_cast<float>(window_->HScroll1->height()) * ty;
  // The strip's corner at the bottom left, grown by half its width and
  // three tenths of its height, above the horizontal bar's place.
  if (static_cast<float>(vx) <= strip_width * 1.5f &&
      static_cast<float>(vy) > client_height - strip_height * 1.3f - hbar_height) {
    window_->Table().Run("ShowMediaStrip");
  } else {
    window_->Table().Run("HideMediaStrip");
  }
}

void MainWindowPageMouse::frmControles_MouseMove(double x, double y) {
  if (!window_) return;
  QPointer<MainWindowPageMouse> self(this);
  // The magnifier hides while the pointer is on the bar.
  magnifier_.ResetLupa();
  if (!self || !window_) return;
  const PageLayoutState& layout = view_.Layout().State();
  // The side list's edge drag ends here; it hid the vertical bar.
  window_->SidePanel().EndSizingPointer(true);
  if (!window_->PointerNearControlBar) {
    // The bar comes in however it hides.
    window_->PointerNearControlBar = true;
    window_->SacarfrmControles();
    if (!self || !window_) return;
  }
  const std::string position = state_.store != nullptr ? state_.store->Line(CfgControlBarPosition) : std::string();
  if (window_->m_bFullScreen && menu_bar_height && set_menu_bar_hidden) {
    // Over a bar at the top, left of its last button plus one button's
    // width, the menus come only at the topmost twip.
    const QToolButton* save = window_->Button("CmdGuardarGirada");
    const double tx = view_.TwipsPerPixelX();
    const double last_button_end = save != nullptr ? (save->x() + 2.0 * save->width()) * tx : 0;
    const float limit = position == "2" && static_cast<float>(x) < static_cast<float>(last_button_end)
                            ? 1.0f
                            : static_cast<float>(menu_bar_height());
    const bool shown = window_->menuBar()->isVisible();
    if (static_cast<float>(y) <= limit) {
      if (!shown) set_menu_bar_hidden(false);
    } else if (static_cast<float>(y) >= static_cast<float>(view_.ScreenHeight() / 100.0) && shown) {
      set_menu_bar_hidden(true);
    }
    if (!self || !window_) return;
  }
  if (position == "1") {
    // A bar on the right stands over the scroll bars' edge: they show, the
    // strip above the horizontal one.
    if (layout.VerticalScrollUnit > 0) window_->VScroll1->show();
    if (layout.HorizontalScrollUnit > 0) {
      QWidget& strip = *window_->pctWinamp;
      strip.move(strip.x(), window_->centralWidget()->height() - strip.height() - window_->HScroll1->height());
      window_->HScroll1->show();
    }
  }
}

void MainWindowPageMouse::DragTurnPage(DragTurn turn, bool vertical) {
  const bool forward = turn == DragTurn::Forward;
  // With no transition chosen the turn still shows its direction: the
  // pages shift along the pull. The reader's transition lines are only read.
  if (turn_page && state_.store != nullptr && state_.store->Line(CfgTransitionType) == "0") {
    turn_page(forward, TransitionChoice{kDragTurnTransition, vertical ? 1 : 0, kDragTurnSpeed});
    return;
  }
  // The toolbar buttons' commands are those of the page menu items.
  RunItem(forward ? "MenuSiguiente" : "MenuAnterior");
}

}  // namespace folivant
