/*
 * Shows, hides, docks and resizes the panel that holds the page list, doing its layout sums in
 * twips and setting widgets in pixels. A change of width or visibility ends in the window's
 * Form_Resize, which comes back to LayoutFilePanel to place the panel and the controls around it.
 * The event filter drives the edge drag: a press on the strip left of the list starts it, moves
 * resize the panel and the release ends it. The window's m_bResizingPageList marks a drag in
 * progress, and CfgShowPageList records whether the list is wanted.
 */
#include "mainwindow/main_window_side_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <utility>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/monitor_geometry.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/side_panel_layout.h"
#include "mainwindow/window_geometry.h"
#include "mainwindow/window_layout.h"
#include "platform/rounding.h"
#include "viewer/page_view.h"

namespace folivant {

MainWindowSidePanel::MainWindowSidePanel(frmMain& window) : QObject(&window), window_(&window) {
  // The "+" label keeps its own height under the list.
  window.cmdListActions->resize(window.cmdListActions->width(), window.cmdListActions->sizeHint().height());
  // Moves over the edge strip arrive without a button held too.
  window.pct_FP->setMouseTracking(true);
  // The panel's events drive the drag; the page picture and the viewport are watched for moves
  // that end the sizing pointer.
  for (QWidget* control : {static_cast<QWidget*>(window.pct_FP), static_cast<QWidget*>(window.ImageVisible),
                           window.pctImageVisible}) {
    control->installEventFilter(this);
  }
}

MainWindowSidePanel::~MainWindowSidePanel() = default;

double MainWindowSidePanel::VerticalScrollUnit() const {
  // Without a window this gives 0, which callers testing for > 0 take as nothing to scroll.
  return window_ ? window_->ScrollUnit(Qt::Vertical) : 0.0;
}

// ---- Showing and hiding ---------------------------------------------------------------

void MainWindowSidePanel::FP_Mostrar() {
  if (!window_) return;
  frmMain& window = *window_;
  std::int64_t screen_width = window.Context().screen_width;
  // Used when the context holds no screen width yet, since a width of 0 would open the panel with
  // no width.
  if (screen_width <= 0) screen_width = CurrentDisplayLayout().screen_width;
  // Opens at a tenth of the screen whatever width it had before: 15360 twips give a panel of 1536.
  window.pct_FP->resize(PixelsX(screen_width / 10), window.pct_FP->height());
  // Must be true before Form_Resize, because LayoutFilePanel returns at once while it is false.
  window.pct_FPVisible = true;
  window.Item("menuVerLista")->setChecked(true);
  window.Context().store->ChangeLine(CfgShowPageList, "1");
  window.pct_FP->show();
  window.Form_Resize();
  // Handles the events queued by showing and resizing before returning. Other waiting events run
  // here as well, so state may have changed when the call comes back.
  QCoreApplication::processEvents();
}

void MainWindowSidePanel::HideFilePanel() {
  if (!window_) return;
  frmMain& window = *window_;
  // ResizeFilePanel can hide the panel in the middle of a drag, so the drag is ended here too.
  window.m_bResizingPageList = false;
  window.pct_FP->hide();
  // Lowered before Form_Resize, so that layout leaves the hidden panel out.
  window.pct_FPVisible = false;
  window.Item("menuVerLista")->setChecked(false);
  window.Context().store->ChangeLine(CfgShowPageList, "0");
  window.Form_Resize();
}

void MainWindowSidePanel::menuVerLista_Click() {
  if (!window_) return;
  QAction* item = window_->Item("menuVerLista");
  // The item's check mark already shows the state being asked for, so unchecked means hide.
  if (!item->isChecked()) {
    HideFilePanel();
  } else if (DocumentKind != kDocumentNone) {
    FP_Mostrar();
  } else {
    // With no document open there are no pages to list: the choice is stored and the panel stays
    // hidden.
    window_->Context().store->ChangeLine(CfgShowPageList, "1");
  }
}

// ---- Geometry ---------------------------------------------------------------------------

void MainWindowSidePanel::LayoutFilePanel() {
  if (!window_ || !window_->pct_FPVisible) return;
  frmMain& window = *window_;
  QWidget* client = window.centralWidget();
  // Measurements go in as twips, LayOutSidePanel does the sums, and the results are applied in
  // pixels. An optional result left empty means that the widget keeps its present value.
  SidePanelInput in;
  in.client_width = TwipsX(client->width());
  in.client_height = TwipsY(client->height());
  in.panel_width = TwipsX(window.pct_FP->width());
  in.list_left = TwipsX(window.List_FP->x());
  in.list_top = TwipsY(window.List_FP->y());
  in.list_height = TwipsY(window.List_FP->height());
  in.actions_height = TwipsY(window.cmdListActions->height());
  // isHidden() reports the bar's own state; isVisible() would also be false while the window
  // around it is not shown.
  in.vscroll_visible = !window.VScroll1->isHidden();
  in.vscroll_width = TwipsX(window.VScroll1->width());
  in.hscroll_visible = !window.HScroll1->isHidden();
  in.bar_at_right = ControlBarPositionFromLine(window.Context().store->ConfigLines[CfgControlBarPosition].c_str()) ==
                    ControlBarPosition::Right;
  in.bar_width = TwipsX(window.frmControles->width());
  const SidePanelLayout out = LayOutSidePanel(in);

  QFrame& panel = *window.pct_FP;
  panel.setGeometry(PixelsX(out.panel_left), panel.y(), PixelsX(out.panel_width),
                    out.panel_height ? PixelsY(*out.panel_height) : panel.height());
  QListWidget& list = *window.List_FP;
  list.resize(PixelsX(out.list_width), out.list_height ? PixelsY(*out.list_height) : list.height());
  QLabel& actions = *window.cmdListActions;
  actions.setGeometry(PixelsX(out.actions_left), out.actions_top ? PixelsY(*out.actions_top) : actions.y(),
                      PixelsX(out.actions_width), actions.height());
  if (out.vscroll_left) window.VScroll1->move(PixelsX(*out.vscroll_left), window.VScroll1->y());
  if (out.hscroll_width) window.HScroll1->resize(PixelsX(*out.hscroll_width), window.HScroll1->height());
  if (out.bar_left) window.frmControles->move(PixelsX(*out.bar_left), window.frmControles->y());
}

void MainWindowSidePanel::ResizeFilePanel(float dx) {
  if (!window_) return;
  frmMain& window = *window_;
  // dx is in twips, like the widths beside it. The answer is to leave the panel alone, hide it or
  // give it a new width.
  const PanelEdgeStep step = StepPanelEdge(TwipsX(window.pct_FP->width()), TwipsX(window.centralWidget()->width()),
                                           TwipsX(window.List_FP->x()), dx);
  switch (step.kind) {
    case PanelEdgeStep::Kind::Keep:
      return;
    case PanelEdgeStep::Kind::Hide:
      // HideFilePanel runs Form_Resize itself, so no further layout is needed.
      HideFilePanel();
      return;
    case PanelEdgeStep::Kind::Resize:
      break;
  }
  window.pct_FP->resize(PixelsX(step.width), window.pct_FP->height());
  // The window's layout puts the viewport beside the panel (for the control
  // bar's edge and pinned state, and under a full-screen menu bar) and docks
  // the panel through LayoutFilePanel.
  window.Form_Resize();
}

// ---- The edge drag and the sizing pointer ---------------------------------------------

bool MainWindowSidePanel::SizingPointerShown() const {
  // Without WA_SetCursor the window has no cursor of its own and cursor() would report an
  // inherited one.
  return window_ && window_->testAttribute(Qt::WA_SetCursor) && window_->cursor().shape() == Qt::SizeHorCursor;
}

void MainWindowSidePanel::pct_FP_MouseDown(bool left_button, double x) {
  frmMain& window = *window_;
  // The strip ends where the list begins: with the list at 60 twips, a press at 45 starts a drag
  // and one at 60 does not.
  if (!left_button || x >= static_cast<double>(TwipsX(window.List_FP->x()))) return;
  window.m_bResizingPageList = true;
  // Stays fixed for the whole drag. Since x is relative to the panel, dx shrinks back towards 0
  // once the panel's edge has followed the pointer.
  drag_start_x_ = static_cast<std::int64_t>(platform::RoundHalfEven(x));
  // Hidden for the drag; the release or EndSizingPointer shows it again if there is something to
  // scroll.
  window.VScroll1->hide();
}

void MainWindowSidePanel::pct_FP_MouseMove(bool left_button, double x) {
  if (hooks_.reset_magnifier) hooks_.reset_magnifier();
  if (!window_) return;
  frmMain& window = *window_;
  if (x < static_cast<double>(TwipsX(window.List_FP->x()))) {
    // Set on the window and not on the panel, because SizingPointerShown looks at the window's
    // cursor.
    window.setCursor(Qt::SizeHorCursor);
    // The moves that end the sizing pointer must arrive without a button
    // held; the magnifier switches the viewport's tracking off with its mode.
    window.pctImageVisible->setMouseTracking(true);
  } else {
    window.setCursor(Qt::ArrowCursor);
  }
  const float dx = static_cast<float>(x) - static_cast<float>(drag_start_x_);
  // A move that leaves x at the starting point is skipped, which saves a full layout of the
  // window.
  if (left_button && window.m_bResizingPageList && dx != 0) ResizeFilePanel(dx);
}

void MainWindowSidePanel::pct_FP_MouseUp() {
  frmMain& window = *window_;
  // Runs one last layout while the drag flag is still up; the flag falls after it.
  if (window.m_bResizingPageList) window.Form_Resize();
  window.m_bResizingPageList = false;
  if (VerticalScrollUnit() > 0) window.VScroll1->show();
}

void MainWindowSidePanel::EndSizingPointer(bool show_vscroll) {
  // Tested first, so ordinary moves over the page change neither the cursor nor the scroll bar.
  if (!SizingPointerShown()) return;
  frmMain& window = *window_;
  window.setCursor(Qt::ArrowCursor);
  // Clears a drag flag that is still up when the pointer has reached the page.
  window.m_bResizingPageList = false;
  if (show_vscroll && VerticalScrollUnit() > 0) window.VScroll1->show();
}

bool MainWindowSidePanel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only mouse events are looked at, and the window only for them: while it
  // is being destroyed its controls still get others (focus, hiding), when
  // it is no longer a whole frmMain.
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
    return false;
  }
  if (!window_) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  frmMain& window = *window_;
  if (watched == window.pct_FP) {
    // Qt reports pixels, while the handlers compare x with positions in twips.
    const double x = mouse->position().x() * TwipsPerPixelX();
    if (type == QEvent::MouseButtonPress) pct_FP_MouseDown(mouse->button() == Qt::LeftButton, x);
    if (type == QEvent::MouseMove) pct_FP_MouseMove(mouse->buttons().testFlag(Qt::LeftButton), x);
    if (type == QEvent::MouseButtonRelease) pct_FP_MouseUp();
    event->accept();
    return true;
  }
  if (type != QEvent::MouseMove) return false;
  // The page picture only ends the pointer; the viewport also brings back
  // the scroll bar (the control bar's own mouse handler ends it there).
  EndSizingPointer(watched != window.ImageVisible);
  // Not consumed, so the picture and the viewport still get the move for their own handling.
  return false;
}

}  // namespace folivant
