// The main window's frame: the arrangement of the client area around the
// page viewport, and the control bar's buttons.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <string_view>
#include <utility>

#include "app/config_lines.h"
#include "mainwindow/control_bar_slide.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "mainwindow/toolbar_layout.h"
#include "mainwindow/window_geometry.h"
#include "mainwindow/window_layout.h"
#include "platform/bgr_colour.h"
#include "platform/form_controls.h"
#include "settings/picture_box.h"
#include "settings/resources_window.h"

namespace folivant {
namespace {

// Buttons keep this size (pixels) while the resource window has no icons.
constexpr int kPlainButtonSide = 32;

// The control bar's widgets as the slides see them, in twips.
class BarOfWindow final : public ControlBarHost {
 public:
  explicit BarOfWindow(frmMain& window) : window_(window) {}
  int Position() const override {
    const std::string& line = window_.Context().store->ConfigLines[CfgControlBarPosition];
    // The stored text must match exactly: anything but "0", "1" or "2", an empty line included,
    // gives -1.
    return line == "0" ? 0 : line == "1" ? 1 : line == "2" ? 2 : -1;
  }
  double BarLeft() const override { return static_cast<double>(TwipsX(window_.frmControles->x())); }
  double BarTop() const override { return static_cast<double>(TwipsY(window_.frmControles->y())); }
  void SetBarLeft(double left) override { window_.frmControles->move(PixelsX(left), window_.frmControles->y()); }
  void SetBarTop(double top) override { window_.frmControles->move(window_.frmControles->x(), PixelsY(top)); }
  double BarWidth() const override { return static_cast<double>(TwipsX(window_.frmControles->width())); }
  double BarHeight() const override { return static_cast<double>(TwipsY(window_.frmControles->height())); }
  double RightEdge() const override {
    const int edge = window_.pct_FPVisible ? window_.pct_FP->x() : window_.centralWidget()->width();
    return static_cast<double>(TwipsX(edge));
  }
  double ViewportWidth() const override { return static_cast<double>(TwipsX(window_.pctImageVisible->width())); }
  bool PointerNear() const override { return window_.PointerNearControlBar; }
  bool Pinned() const override { return ControlBarPinned; }
  bool HintRunning() const override { return window_.tmrTryme->isActive(); }
  void ParkFocus() override {
    if (window_.cmdHaveFocus->isEnabled() && (MainWindowFocused || window_.PointerNearControlBar)) {
      window_.cmdHaveFocus->setFocus();
    }
  }

 private:
  frmMain& window_;
};

// The slides' clock: one single-shot timer of the window, or the clock a
// test sets.
class WindowTicker final : public SlideTicker {
 public:
  explicit WindowTicker(frmMain& window) : window_(window), timer_(&window) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &window, [this] { Fire(); });
  }
  // Holds one pending tick: a new Start replaces the former one. The tick is stored before either
  // clock starts, so that Fire finds it even if a test clock calls back at once.
  void Start(int milliseconds, std::function<void()> tick) override {
    tick_ = std::move(tick);
    if (clock != nullptr) {
      clock->Start(milliseconds, [this] { Fire(); });
    } else {
      timer_.start(milliseconds);
    }
  }
  void Stop() override {
    timer_.stop();
    if (clock != nullptr) clock->Stop();
    tick_ = nullptr;
  }
  ControlBarSlider* slider = nullptr;
  SlideTicker* clock = nullptr;

 private:
  // The tick is moved out before it runs because it may call Start for the next step, which would
  // overwrite tick_ while the function in it is still executing. The slide may end in that tick,
  // so the window's flag is copied from the slider afterwards.
  void Fire() {
    if (auto tick = std::move(tick_)) tick();
    window_.ControlBarSliding = slider->Sliding();
  }

  frmMain& window_;
  QTimer timer_;
  std::function<void()> tick_;
};

}  // namespace

// Keeps the three parts of the slide together. slider comes last since it is built from bar and
// ticker, and the constructor body then gives ticker the way back. That pointer leads into the
// same object, so a BarSlides must stay where it was created.
struct frmMain::BarSlides {
  explicit BarSlides(frmMain& window) : bar(window), ticker(window), slider(bar, ticker) { ticker.slider = &slider; }
  BarOfWindow bar;
  WindowTicker ticker;
  ControlBarSlider slider;
};

ControlBarSlider& frmMain::Slides() {
  // Built on first use. The shared_ptr records here, where BarSlides is complete, how to delete
  // it, so other code can destroy the window knowing only the type's name.
  if (!bar_slides_) bar_slides_ = std::shared_ptr<BarSlides>(new BarSlides(*this));
  return bar_slides_->slider;
}

void frmMain::SetControlBarClock(SlideTicker* clock) {
  Slides();
  bar_slides_->ticker.clock = clock;
}

void frmMain::SacarfrmControles() {
  Slides().SlideIn();
  ControlBarSliding = Slides().Sliding();
}

void frmMain::MeterfrmControles() {
  Slides().SlideOut();
  ControlBarSliding = Slides().Sliding();
}

// isVisibleTo ignores whether the window itself is showing, so a pinned bar keeps its room while
// the window is hidden or not shown yet.
bool frmMain::ControlBarTakesRoom() const { return ControlBarPinned && frmControles->isVisibleTo(this); }

ControlBarPosition frmMain::BarPosition() const {
  return ControlBarPositionFromLine(context_.store->ConfigLines[CfgControlBarPosition].c_str());
}

std::int64_t frmMain::RightEdgeTwips() const {
  QWidget* client = centralWidget();
  return pct_FPVisible ? TwipsX(pct_FP->x()) : TwipsX(client ? client->width() : width());
}

// Measures the widgets in twips, lets LayOutWindow compute the places and writes them back in
// pixels. Some inputs, such as the vertical bar's height and the horizontal bar's top, are results
// of the previous arrangement, so they must be read before the first setGeometry below.
void frmMain::ArrangeClientArea(int client_width, int client_height) {
  WindowLayoutInput in;
  in.client_width = TwipsX(client_width);
  in.client_height = TwipsY(client_height);
  // The window's height less the client area's: in full screen, with no
  // title bar, that is the menu bar over the top of the screen.
  in.menu_offset = MenuOffset(m_bFullScreen, menuBar()->isVisible(), static_cast<double>(TwipsY(height())),
                              static_cast<double>(TwipsY(centralWidget()->height())));
  in.bar_position = BarPosition();
  in.bar_pinned = ControlBarTakesRoom();
  in.pointer_near_bar = PointerNearControlBar;
  in.bar_left = TwipsX(frmControles->x());
  in.bar_width = TwipsX(frmControles->width());
  in.bar_height = TwipsY(frmControles->height());
  in.list_shown = pct_FPVisible;
  in.list_left = TwipsX(pct_FP->x());
  in.list_width = TwipsX(pct_FP->width());
  in.vscroll_width = TwipsX(VScroll1->sizeHint().width());
  in.hscroll_height = TwipsY(HScroll1->sizeHint().height());
  in.vscroll_height = TwipsY(VScroll1->height());
  in.hscroll_top = TwipsY(HScroll1->y());
  in.badge_width = TwipsX(pctNumeroImagen->width());
  in.badge_height = TwipsY(pctNumeroImagen->height());
  const WindowLayout out = LayOutWindow(in);

  // Only a bar on the right takes its left from this layout; in the other positions its place is
  // left to LayoutToolbar and the slides.
  if (in.bar_position == ControlBarPosition::Right) frmControles->move(PixelsX(out.bar_left), frmControles->y());
  pctImageVisible->setGeometry(PixelsX(out.viewport.left), PixelsY(out.viewport.top), PixelsX(out.viewport.width),
                               PixelsY(out.viewport.height));
  VScroll1->setGeometry(PixelsX(out.vscroll.left), 0, PixelsX(out.vscroll.width), PixelsY(out.vscroll.height));
  HScroll1->setGeometry(0, PixelsY(out.hscroll.top), PixelsX(out.hscroll.width), PixelsY(out.hscroll.height));
  pctNumeroImagen->move(PixelsX(out.badge_left), PixelsY(out.badge_top));
}

ToolbarLayoutInput frmMain::ToolbarInput() const {
  ToolbarLayoutInput in;
  in.position = BarPosition();
  in.pinned = ControlBarPinned;
  in.save_button_shown = Button("CmdGuardarGirada")->isVisibleTo(frmControles);
  // One icon's size serves for all buttons. Without resources, or with a null picture, it stays 32
  // by 32 pixels.
  QSize icon(kPlainButtonSide, kPlainButtonSide);
  if (context_.resources) {
    const QImage& picture = context_.resources->But(1, false).Picture();
    if (!picture.isNull()) icon = picture.size();
  }
  in.button_width = TwipsX(icon.width());
  in.button_height = TwipsY(icon.height());
  in.vscroll_width = TwipsX(VScroll1->sizeHint().width());
  in.right_edge = RightEdgeTwips();
  return in;
}

// With place_buttons false the buttons and the frame's position are left alone and only the sizes
// change, so a bar that has slid out isn't pulled back into place.
void frmMain::ApplyToolbarLayout(const ToolbarLayout& layout, bool place_buttons) {
  const ToolbarLayoutInput in = ToolbarInput();
  if (place_buttons) {
    for (const ToolbarPlacedButton& placed : layout.buttons) {
      Button(placed.name)->setGeometry(PixelsX(placed.left), PixelsY(placed.top), PixelsX(static_cast<double>(in.button_width)),
                                       PixelsY(static_cast<double>(in.button_height)));
    }
    frmControles->move(PixelsX(layout.frame_left), PixelsY(layout.frame_top));
  }
  frmControles->resize(PixelsX(layout.frame_width), PixelsY(layout.frame_height));
  Shape1->setGeometry(PixelsX(layout.shape_left), PixelsY(layout.shape_top), PixelsX(layout.shape_width),
                      PixelsY(layout.shape_height));
  Shape1->lower();
}

void frmMain::SetButtonActive(std::string_view name, bool active) {
  QToolButton* button = Button(name);
  if (button == nullptr) return;
  // cmdSig is the sample of an ordinary face, so it must not be highlighted itself: the active
  // colour is derived from it and the inactive one is copied from it.
  const QColor normal = Button("cmdSig")->palette().color(QPalette::Button);
  SetButtonFaceColour(button, active ? ColourFromBgr(frmResources::GetColorActivado(BgrFromColour(normal))) : normal);
}

// The first mark unpins the bar everywhere, the second only in full screen. With just the second
// checked, the result is true for a window and false for full screen; with neither it is true in
// both.
bool frmMain::ControlBarPinnedWhen(bool full_screen) const {
  return !Item("mnuBloquearBarra")->isChecked() &&
         !(Item("mnuBloquearBarraSoloFullScreen")->isChecked() && full_screen);
}

void frmMain::LayoutToolbar() {
  if (tmrTryme->isActive()) StopAllTrymeTemp();
  // The frame stays hidden while its buttons move and shows once at the end.
  const bool was_visible = frmControles->isVisibleTo(this);
  frmControles->hide();
  ApplyToolbarLayout(LayOutToolbar(ToolbarInput()), true);
  // No resize here: ControlBarTakesRoom is false while the frame is hidden, so an arrangement made
  // now would give the page the bar's room.
  UpdateToolbarSaveButton(true, false);
  frmControles->setVisible(was_visible);
  // One layout, once the bar is back: a shown, pinned bar takes its room.
  Form_Resize();
}

void frmMain::UpdateToolbarSaveButton(bool bForce, bool bResize) {
  QToolButton* save = Button("CmdGuardarGirada");
  const SaveButtonChange change = DecideSaveButton(DocumentKind == kDocumentImages,
                                                   Item("mnuAutoSaveRotated")->isChecked(),
                                                   save->isVisibleTo(frmControles), bForce);
  if (change != SaveButtonChange::None) save->setVisible(change == SaveButtonChange::Show);
  // Laid out after the visibility change above, because ToolbarInput reads from the button whether
  // it is shown.
  ToolbarLayout layout = LayOutToolbar(ToolbarInput());
  if (change == SaveButtonChange::None) {
    // The frame keeps its size; only the edge shape follows it.
    layout.frame_width = static_cast<double>(TwipsX(frmControles->width()));
    layout.frame_height = static_cast<double>(TwipsY(frmControles->height()));
    // The shape is 15 twips larger than the frame each way: a frame of 600 by 3000 gives a shape
    // of 615 by 3015.
    layout.shape_width = layout.frame_width + 15;
    layout.shape_height = layout.frame_height + 15;
  }
  ApplyToolbarLayout(layout, false);
  if (change != SaveButtonChange::None && bResize) Form_Resize();
}

// Prepares the page badge while it is hidden, then shows it as the stored mode says: "0" leaves it
// hidden, other values show it unless b_no_hacer_visible is set. Mode "2" starts the hiding timer
// even when the badge was not shown here.
void frmMain::SetFullScreenNumeroImagen(const std::string& text, bool b_no_hacer_visible) {
  pctNumeroImagen->hide();
  lblNumeroImagen->setText(QString::fromStdString(text));
  // The label must take its new size first: the badge copies it, and the left position below is
  // computed from the badge's width.
  lblNumeroImagen->adjustSize();
  lblNumeroImagen->move(0, 0);
  pctNumeroImagen->resize(lblNumeroImagen->size());
  const std::int64_t left =
      BadgeLeft(BarPosition() == ControlBarPosition::Right && ControlBarTakesRoom(), TwipsX(frmControles->x()),
                TwipsX(VScroll1->x()), TwipsX(pctImageVisible->x()), TwipsX(pctNumeroImagen->width()));
  pctNumeroImagen->move(PixelsX(static_cast<double>(left)), pctNumeroImagen->y());

  const std::string& mode = context_.store->ConfigLines[CfgFullScreenPageNumber];
  if (mode == "0") return;
  if (!b_no_hacer_visible) {
    pctNumeroImagen->show();
    pctNumeroImagen->raise();
  }
  // Shown for a moment after each page change: the tick hides it.
  if (mode == "2") StartBadgeHidingTimer();
}

void frmMain::StartBadgeHidingTimer() {
  if (!context_.resources) return;
  QTimer& timer = context_.resources->timerAutoHidePagFullSc();
  // Connected once only; a second connection would run the handler twice for each timeout.
  if (!badge_timer_connected_) {
    badge_timer_connected_ = true;
    connect(&timer, &QTimer::timeout, this, [this, &timer] {
      pctNumeroImagen->hide();
      timer.stop();
    });
  }
  // Starting a running QTimer restarts its interval, so quick page changes keep the badge up until
  // the last one has had its full time.
  timer.start();
}

void frmMain::PlacePageBadge() {
  const bool pinned_right = BarPosition() == ControlBarPosition::Right && ControlBarTakesRoom() &&
                            pctNumeroImagen->isVisibleTo(this);
  const std::int64_t left = BadgeLeft(pinned_right, TwipsX(frmControles->x()), TwipsX(VScroll1->x()),
                                      TwipsX(pctImageVisible->x()), TwipsX(pctNumeroImagen->width()));
  pctNumeroImagen->move(PixelsX(static_cast<double>(left)), pctNumeroImagen->y());
}

void frmMain::mnuBloquearBarra_Click() { ApplyControlBarLock("mnuBloquearBarra", "mnuBloquearBarraSoloFullScreen", "1"); }

void frmMain::mnuBloquearBarraSoloFullScreen_Click() {
  ApplyControlBarLock("mnuBloquearBarraSoloFullScreen", "mnuBloquearBarra", "2");
}

// value is what the store gets when the item is checked, and "0" when it is not. Example: in a
// normal window with neither mark set, checking mnuBloquearBarraSoloFullScreen stores "2", but the
// bar was pinned and stays so, and nothing slides.
void frmMain::ApplyControlBarLock(const char* item, const char* other, const char* value) {
  // A blinking hint ends without being recorded.
  if (tmrTryme->isActive()) StopAllTrymeTemp();
  // The item's mark has already turned; the two marks exclude each other.
  const bool checked = Item(item)->isChecked();
  if (checked) Item(other)->setChecked(false);
  const bool was_pinned = ControlBarPinned;
  ControlBarPinned = ControlBarPinnedWhen(m_bFullScreen);
  const bool changed = was_pinned != ControlBarPinned;
  context_.store->ChangeLine(CfgControlBarLock, checked ? value : "0");
  if (changed) {
    // A bar being pinned is sized before it slides in; one being released slides out first and is
    // laid out afterwards.
    if (ControlBarPinned) {
      UpdateToolbarSaveButton(true, true);
      SacarfrmControles();
    } else {
      MeterfrmControles();
      UpdateToolbarSaveButton(true, true);
    }
    PlacePageBadge();
  }
}

// A value other than "0", "1" or "2" unchecks all six items and is stored all the same.
void frmMain::SetControlBarPosition(const char* value) {
  const std::string_view line = value;
  const std::pair<const char*, const char*> items[] = {{"mnuBarraIzq", "mnuPopupBarraIzq"},
                                                       {"mnuBarraDcha", "mnuPopupBarraDcha"},
                                                       {"mnuBarraArriba", "mnuPopupBarraArriba"}};
  for (int i = 0; i < 3; ++i) {
    const bool chosen = line == std::to_string(i);
    Item(items[i].first)->setChecked(chosen);
    Item(items[i].second)->setChecked(chosen);
  }
  // Stored before LayoutToolbar, which reads the position back from this line through BarPosition.
  context_.store->ChangeLine(CfgControlBarPosition, std::string(line));
  // A bar that moves to another edge starts from that edge's hidden place.
  PointerNearControlBar = false;
  LayoutToolbar();
  PlacePageBadge();
  if (!ControlBarPinned) MeterfrmControles();
}

}  // namespace folivant
