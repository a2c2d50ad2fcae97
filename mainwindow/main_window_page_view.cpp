/*
 * Connects the layout, repaint and page-showing routines to the real widgets of the main window:
 * they ask for sizes, menu marks and pointers through the overrides here and hand their results
 * back the same way. A page change enters through ShowSlots; a resize of the viewport enters
 * through a zero-interval timer into Relayout. Lengths are exchanged in twips, so pixel sizes are
 * multiplied by twips_x_ or twips_y_ on the way out and divided on the way in. The page picture's
 * position and size live in the twips fields, and the widget's geometry is derived from them.
 * window_ turns null when the window is destroyed, and yields and callbacks can bring that about
 * midway, hence the repeated checks.
 */
#include "mainwindow/main_window_page_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "app/product.h"
#include "app/value_helpers.h"
#include "imaging/filter_library.h"
#include "imaging/page_filters.h"
#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/window_geometry.h"
#include "platform/bgr_colour.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "viewer/page_view.h"
#include "viewer/transitions/transition_plan.h"
#include "viewer/viewport_placement.h"

namespace folivant {
namespace {

// Gives the string under which items_ looks the menu item up. The mixed spelling and case are part
// of that key, so tidying them here alone would break the lookup. The switch has no default, which
// lets a compiler warn about an enumerator added without a name.
const char* MenuName(LayoutMenu item) {
  switch (item) {
    case LayoutMenu::menuVerAmbos: return "menuVerAmbos";
    case LayoutMenu::MenuVerAncho: return "MenuVerAncho";
    case LayoutMenu::MenuVerAlto: return "MenuVerAlto";
    case LayoutMenu::MenuVista100: return "MenuVista100";
    case LayoutMenu::menuPermitirDeformarAlAjustar: return "menuPermitirDeformarAlAjustar";
    case LayoutMenu::menuPermitirAmpliarAlAjustar: return "menuPermitirAmpliarAlAjustar";
    case LayoutMenu::menuDoublePage: return "menuDoublePage";
    case LayoutMenu::menuDoublePageH: return "menuDoublePageH";
    case LayoutMenu::menudoublepagseparation: return "menudoublepagseparation";
    case LayoutMenu::menuVCentrarZoom: return "menuVCentrarZoom";
    case LayoutMenu::menuHCentrarZoom: return "menuHCentrarZoom";
    case LayoutMenu::menuHVCentrarZoom: return "menuHVCentrarZoom";
    case LayoutMenu::MenuAumentar: return "MenuAumentar";
    case LayoutMenu::MenuReducir: return "MenuReducir";
  }
  // Reached only by a value outside the enumerators above.
  return "";
}

// Same scheme as MenuName, for the names passed to SetButtonActive and SetButtonEnabled; a new
// button needs its case here.
const char* ButtonName(LayoutButton button) {
  switch (button) {
    case LayoutButton::cmdAjustar: return "cmdAjustar";
    case LayoutButton::cmdAjustarAmbos: return "cmdAjustarAmbos";
    case LayoutButton::cmd100: return "cmd100";
    case LayoutButton::cmdZoomMas: return "cmdZoomMas";
    case LayoutButton::cmdZoomMenos: return "cmdZoomMenos";
  }
  return "";
}

// The result is used as a divisor throughout the class, so it is held at 1 or more. A screen of 96
// DPI gives 1440 / 96 = 15, one of 144 DPI gives 10.
int WholeTwipsPerPixel(double twips) { return std::max(1, WholeTwips(twips)); }

// Colours in window order, 0x00BBGGRR.
std::uint32_t WindowOrder(const QColor& colour) {
  // Red lands in the lowest byte: red 0x11, green 0x22, blue 0x33 become 0x00332211. Alpha is
  // dropped.
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// Changes the Window role alone in a copy of the widget's palette, keeping its other colours.
// Without autoFillBackground a child widget would not paint that role behind its contents.
void Colour(QWidget* widget, std::uint32_t colour) {
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColourFromBgr(colour));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// A widget without a cursor of its own reports the one inherited from its parent, so WA_SetCursor
// is tested first and such a widget counts as Default. The open hand and the blank cursor both
// come back as Custom; page_icon_ holds which of the two it is.
PointerShape PointerOf(const QWidget* widget) {
  if (widget == nullptr || !widget->testAttribute(Qt::WA_SetCursor)) return PointerShape::Default;
  switch (widget->cursor().shape()) {
    case Qt::WaitCursor: return PointerShape::Hourglass;
    case Qt::ArrowCursor: return PointerShape::Arrow;
    case Qt::OpenHandCursor:
    case Qt::BlankCursor: return PointerShape::Custom;
    default: return PointerShape::Default;
  }
}

}  // namespace

// Re-applies the layout once the viewport has its new size: after the event
// that resized it, so the layout's yield never runs inside a resize.
class MainWindowPageView::ResizeWatcher final : public QObject {
 public:
  explicit ResizeWatcher(QTimer& timer) : timer_(timer) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Starting a timer that is already running restarts it, so a burst of resize events ends in a
    // single relayout.
    if (event->type() == QEvent::Resize) timer_.start();
    // False lets the viewport handle the event itself as usual.
    return false;
  }

 private:
  // Belongs to the page view, so the watcher must go first: either with the viewport, its parent,
  // or in the page view's destructor body, which runs before the members are destroyed.
  QTimer& timer_;
};

// Reads the twips per pixel first, since later conversions divide by them, then takes the starting
// colours from the widgets' palettes, and last wires up the resize watcher, the scrolling helper
// and the two bars.
MainWindowPageView::MainWindowPageView(frmMain& window, ViewerWindow& items, const PageListControl& pages,
                                       ViewingState state)
    : window_(&window), items_(items), pages_(pages), state_(state), meter_(ProgramFilterLibrary()) {
  // The qualification is needed: unqualified, the name would find the member function, which
  // merely returns twips_x_ with its initial 15.
  twips_x_ = WholeTwipsPerPixel(folivant::TwipsPerPixelX());
  twips_y_ = WholeTwipsPerPixel(folivant::TwipsPerPixelY());
  for (BackColourPart part : {BackColourPart::frmMain, BackColourPart::pctImageVisible, BackColourPart::pctLupa,
                              BackColourPart::ImageLupa}) {
    // The casts give the branches of the conditional a common type, QWidget*.
    QWidget* widget = part == BackColourPart::frmMain           ? static_cast<QWidget*>(&window)
                      : part == BackColourPart::pctImageVisible ? window.pctImageVisible
                      : part == BackColourPart::pctLupa         ? static_cast<QWidget*>(window.pctLupa)
                                                                : static_cast<QWidget*>(window.ImageLupa);
    colours_[static_cast<int>(part)] = WindowOrder(widget->palette().color(QPalette::Window));
  }
  // The page picture starts with the viewport's colour, so the two match before the first repaint.
  // It is told through SetBackColour, as PageView takes its colour that way and not through the
  // palette.
  colours_[static_cast<int>(BackColourPart::ImageVisible)] = colours_[static_cast<int>(BackColourPart::pctImageVisible)];
  window.ImageVisible->SetBackColour(colours_[static_cast<int>(BackColourPart::ImageVisible)]);

  // A single shot with no delay fires once control is back in the event loop, which is after the
  // resize event has been handled.
  relayout_timer_.setSingleShot(true);
  relayout_timer_.setInterval(0);
  // No context object is needed: the timer is a member, so the connection ends with this object.
  QObject::connect(&relayout_timer_, &QTimer::timeout, [this] { Relayout(); });
  watcher_ = new ResizeWatcher(relayout_timer_);
  // With the viewport as parent, the watcher also goes when the window is destroyed first; window_
  // is then null and the destructor leaves the watcher alone.
  watcher_->setParent(window.pctImageVisible);
  window.pctImageVisible->installEventFilter(watcher_);
  scrolling_ = new MainWindowScrolling(window, *this, state_, pages_);
  // The reader moving a bar places the page there.
  QObject::connect(window.VScroll1, &QScrollBar::valueChanged, watcher_, [this] { VScroll1_Scroll(); });
  // watcher_ is the context object of both connections, so deleting it in the destructor cuts
  // them. valueChanged also fires when SetScrollBarValue or a shrinking range moves a bar, so
  // these handlers run for program changes as well.
  QObject::connect(window.HScroll1, &QScrollBar::valueChanged, watcher_, [this] { HScroll1_Scroll(); });
}

MainWindowPageView::~MainWindowPageView() {
  // The watcher belongs to the viewport; with the window still there it goes
  // now, so that no event reaches this object afterwards.
  if (window_) delete watcher_;
  // A child of the window, so it may already be gone; the QPointer is null then and the delete
  // does nothing.
  delete scrolling_.data();
}

// ---- Showing and re-laying out -------------------------------------------------

void MainWindowPageView::ShowSlots(PageCacheArray& cache, int slot1, int slot2, bool restore_scroll, bool forward,
                                   bool backward, const TransitionOverride& transition) {
  PageShowingParts parts;
  parts.window = this;
  parts.layout = &layout_;
  parts.cache = &cache;
  parts.state = state_;
  // New pages end whatever still moves over the old ones.
  if (scrolling_) scrolling_->Stop();
  // A showing that fails halfway could leave LayoutBusy set, and Relayout would then return early
  // at each later resize. The handler resets the flags before passing the error on.
  try {
    ShowPages(parts, slot1, slot2, restore_scroll, forward, backward, transition);
  } catch (...) {
    // The view stays usable: shown, not busy, the old view's snapshot gone.
    layout_.State().LayoutBusy = false;
    layout_.State().ScrollChangedByProgram = false;
    if (window_) {
      window_->ImageVisible->show();
      window_->ImageTrans->hide();
    }
    // The overlay lies over the viewport and would cover the page picture if it stayed visible.
    if (overlay_) overlay_->hide();
    throw;
  }
}

// Returns at once when the window is gone, no page is shown, or a layout is already under way.
// relayout_running_ stays set through the yield at the end, because events handled there can fire
// the timer and call this method again.
void MainWindowPageView::Relayout() {
  if (!window_ || first_.isNull() || relayout_running_ || layout_.State().LayoutBusy) return;
  relayout_running_ = true;
  QPointer<frmMain> window = window_;
  try {
    if (layout_.LayoutPages(LayoutCurrentMode) == LayoutOutcome::LaidOut) {
      // The bars follow the new size, keeping the reading position.
      PointerShape pointer = PagePointer();
      PlaceViewport(*this, layout_.State(), pointer);
      SetPagePointer(pointer);
      // A fit may have changed the zoom the caption shows.
      items_.SetFrmMainCaption(state_.viewer->PageCaption, false, *state_.CurrentPage, *state_.SecondPage);
    }
  } catch (...) {
  }
  // Reached after a successful layout, after any other outcome and after an error alike, so the
  // page picture is shown and the flags are cleared however the block above ended.
  if (window) window->ImageVisible->show();
  YieldOnce();
  layout_.State().LayoutBusy = false;
  relayout_running_ = false;
}

std::optional<PageView::NextLayout> MainWindowPageView::NextTurnLayout(QSize first, QSize second) const {
  if (!window_ || first_.isNull()) return std::nullopt;
  const int count = pages_.ListCount();
  // SecondPage is -1 when one page is shown. With pages 3 and 4 on screen the next is 5; with page
  // 3 alone it is 4.
  const int next = (*state_.SecondPage != -1 ? *state_.SecondPage : *state_.CurrentPage) + 1;
  if (*state_.CurrentPage < 1 || next > count) return std::nullopt;
  BlitArrangement arrangement = Arrangement();
  // A pair needs two pages left. Of 9 pages, page 1 alone is followed by the pair 2 and 3, since 3
  // <= 9; the pair 7 and 8 is followed by 9 alone, since 10 > 9.
  const bool pair_next = arrangement.double_page && next + 1 <= count;
  // The same number of pages before and after means there is no different layout to prepare.
  if (pair_next == arrangement.second_shown) return std::nullopt;
  if (first.isEmpty()) first = first_.size();
  // When one page comes next, any size passed for the second is discarded, so the layout cannot
  // reserve room for it. A missing size in a pair falls back to that of the first page shown now.
  if (second.isEmpty() || !pair_next) second = pair_next ? first_.size() : QSize();
  ShownPages pages;
  pages.first_width = first.width() * twips_x_;
  pages.first_height = first.height() * twips_y_;
  pages.second_shown = pair_next;
  pages.second_width = second.width() * twips_x_;
  pages.second_height = second.height() * twips_y_;
  // The next page is taken to have the rotation of the page shown now.
  pages.first_rotation = state_.viewer->FirstPageRotation;
  const std::optional<LaidOutSize> laid = layout_.CurrentModeFor(pages);
  if (!laid) return std::nullopt;
  // Arrangement() described the pages on screen; from here on it has to describe the coming ones.
  arrangement.second_shown = pair_next;
  PageView::NextLayout layout;
  layout.first = first;
  layout.second = second;
  layout.arrangement = arrangement;
  layout.zoom_x = laid->zoom_x;
  layout.zoom_y = laid->zoom_y;
  // The same helper sizes the widget in PlacePagePicture, so the prepared size agrees to the pixel
  // with the one placed after the turn.
  layout.view_size = PagePictureSizeInPixels(laid->width, laid->height, twips_x_, twips_y_);
  return layout;
}

// ---- What is shown ----------------------------------------------------------------

ShownPages MainWindowPageView::Pages() const {
  ShownPages pages;
  pages.first_width = first_.width() * twips_x_;
  pages.first_height = first_.height() * twips_y_;
  // Both are required: a second page number and a decoded picture for it. Arrangement applies the
  // same test, and the two must agree, or the layout would reserve room for a page that is not
  // drawn.
  pages.second_shown = *state_.SecondPage != -1 && !second_.isNull();
  if (pages.second_shown) {
    pages.second_width = second_.width() * twips_x_;
    pages.second_height = second_.height() * twips_y_;
  }
  pages.first_rotation = state_.viewer->FirstPageRotation;
  return pages;
}

double MainWindowPageView::DoublePageGapDivisor() const {
  return GetDoublePageGapDivisor(state_.store->Line(CfgReduceMargins), *state_.DocumentKind, pages_.Tag());
}

// ---- Screen and window ----------------------------------------------------------------

int MainWindowPageView::ScreenWidth() const {
  // The context's size is already in twips and is returned unscaled; the fallback is in pixels and
  // has to be multiplied. Zero or less in the context means the primary screen is asked.
  if (window_ && window_->Context().screen_width > 0) return static_cast<int>(window_->Context().screen_width);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size().width() * twips_x_ : 0;
}
int MainWindowPageView::ScreenHeight() const {
  if (window_ && window_->Context().screen_height > 0) return static_cast<int>(window_->Context().screen_height);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size().height() * twips_y_ : 0;
}
bool MainWindowPageView::Minimised() const { return window_ && window_->isMinimized(); }
bool MainWindowPageView::FullScreen() const { return window_ && window_->m_bFullScreen; }
bool MainWindowPageView::MenuBarVisible() const { return window_ && window_->menuBar()->isVisible(); }
// frameGeometry includes the title bar and borders, unlike ClientHeight, which measures the
// central widget alone.
int MainWindowPageView::WindowHeight() const { return window_ ? window_->frameGeometry().height() * twips_y_ : 0; }
int MainWindowPageView::ClientWidth() const {
  return window_ && window_->centralWidget() ? window_->centralWidget()->width() * twips_x_ : 0;
}
int MainWindowPageView::ClientHeight() const {
  return window_ && window_->centralWidget() ? window_->centralWidget()->height() * twips_y_ : 0;
}
bool MainWindowPageView::ControlBarPinned() const { return window_ && window_->ControlBarTakesRoom(); }
std::string MainWindowPageView::ControlBarPosition() const {
  return window_ ? window_->Context().store->ConfigLines[CfgControlBarPosition] : "0";
}
int MainWindowPageView::ControlBarWidth() const { return window_ ? window_->frmControles->width() * twips_x_ : 0; }
int MainWindowPageView::ControlBarHeight() const { return window_ ? window_->frmControles->height() * twips_y_ : 0; }
bool MainWindowPageView::SidePanelVisible() const { return window_ && window_->pct_FPVisible; }
int MainWindowPageView::SidePanelWidth() const { return window_ ? window_->pct_FP->width() * twips_x_ : 0; }

// ---- Menu items and buttons ----------------------------------------------------------

bool MainWindowPageView::MenuChecked(LayoutMenu item) const { return items_.ItemChecked(MenuName(item)); }
void MainWindowPageView::SetMenuChecked(LayoutMenu item, bool checked) { items_.SetItemChecked(MenuName(item), checked); }
void MainWindowPageView::SetMenuEnabled(LayoutMenu item, bool enabled) { items_.SetItemEnabled(MenuName(item), enabled); }
void MainWindowPageView::SetButtonHighlighted(LayoutButton button, bool highlighted) {
  items_.SetButtonActive(ButtonName(button), highlighted);
}
void MainWindowPageView::SetButtonEnabled(LayoutButton button, bool enabled) {
  items_.SetButtonEnabled(ButtonName(button), enabled);
}

// ---- The viewport and its page picture ---------------------------------------------

int MainWindowPageView::ViewportWidth() const { return window_ ? window_->pctImageVisible->width() * twips_x_ : 0; }
int MainWindowPageView::ViewportHeight() const {
  return window_ ? window_->pctImageVisible->height() * twips_y_ : 0;
}

// Derives the widget's rectangle from the twips fields and never reads it back, so rounding does
// not add up over repeated moves. The division is done in double because integer division would
// cut off the fraction first: 40 twips at 15 per pixel are 2.67 and go to pixel 3, not 2.
void MainWindowPageView::PlacePagePicture() {
  if (!window_) return;
  window_->ImageVisible->setGeometry(
      QRect(QPoint(WholeTwips(static_cast<double>(page_left_) / twips_x_),
                   WholeTwips(static_cast<double>(page_top_) / twips_y_)),
            PagePictureSizeInPixels(page_width_, page_height_, twips_x_, twips_y_)));
}

// Like the setters for left and top, records the new twips and then places the whole rectangle
// again, so the values not being set keep their exact earlier amounts.
void MainWindowPageView::SetPagePictureSize(int width, int height) {
  page_width_ = width;
  page_height_ = height;
  PlacePagePicture();
}
void MainWindowPageView::SetPagePictureLeft(int left) {
  page_left_ = left;
  PlacePagePicture();
}
void MainWindowPageView::SetPagePictureTop(int top) {
  page_top_ = top;
  PlacePagePicture();
}
void MainWindowPageView::SetPagePictureVisible(bool visible) {
  if (window_) window_->ImageVisible->setVisible(visible);
}
// The page view draws from the pair pictures at paint time and keeps no
// drawing of its own to drop; the next repaint shows the new layout.
void MainWindowPageView::ClearPagePicture() {}

// ---- Scroll bars ------------------------------------------------------------------------

namespace {
// Any value other than VScroll1 selects the horizontal bar. Null once the window is gone, which
// the callers below test for.
QScrollBar* Bar(frmMain* window, LayoutScrollBar bar) {
  if (window == nullptr) return nullptr;
  return bar == LayoutScrollBar::VScroll1 ? window->VScroll1 : window->HScroll1;
}
}  // namespace

int MainWindowPageView::ScrollBarMax(LayoutScrollBar bar) const {
  const QScrollBar* control = Bar(window_, bar);
  return control ? control->maximum() : 1;
}
// A maximum below the present value makes Qt pull the value down to it, which emits valueChanged
// and so runs the scroll handler.
void MainWindowPageView::SetScrollBarMax(LayoutScrollBar bar, int maximum) {
  if (QScrollBar* control = Bar(window_, bar)) control->setRange(0, maximum);
}
int MainWindowPageView::ScrollBarValue(LayoutScrollBar bar) const {
  const QScrollBar* control = Bar(window_, bar);
  return control ? control->value() : 0;
}
// Qt clamps the value to the current range, so a larger maximum has to be set before the value:
// 500 set while the maximum is 300 ends as 300.
void MainWindowPageView::SetScrollBarValue(LayoutScrollBar bar, int value) {
  if (QScrollBar* control = Bar(window_, bar)) control->setValue(value);
}
void MainWindowPageView::SetScrollBarEnabled(LayoutScrollBar bar, bool enabled) {
  if (QScrollBar* control = Bar(window_, bar)) control->setEnabled(enabled);
}
// Asks whether the bar would show if the window did, so a hidden window does not make its bars
// count as hidden.
bool MainWindowPageView::ScrollBarVisible(LayoutScrollBar bar) const {
  const QScrollBar* control = Bar(window_, bar);
  return control && control->isVisibleTo(window_);
}
void MainWindowPageView::SetScrollBarVisible(LayoutScrollBar bar, bool visible) {
  if (QScrollBar* control = Bar(window_, bar)) {
    control->setVisible(visible);
    // Sibling widgets higher in the stacking order could otherwise cover the bar.
    if (visible) control->raise();
  }
}
// Uses the size hint, not the present width, so the answer holds even while the bar is hidden or
// not yet sized.
int MainWindowPageView::VScrollBarWidth() const {
  return window_ ? window_->VScroll1->sizeHint().width() * twips_x_ : 0;
}
int MainWindowPageView::HScrollBarHeight() const {
  return window_ ? window_->HScroll1->sizeHint().height() * twips_y_ : 0;
}
void MainWindowPageView::SetHScrollBarWidth(int width) {
  // A negative width is taken as 0; the bar's height stays as it is.
  if (window_) window_->HScroll1->resize(std::max(0, WholeTwips(static_cast<double>(width) / twips_x_)),
                                         window_->HScroll1->height());
}
// Called both by the bar's own signal and through the layout's interface. scrolling_ is a child of
// the window and can be gone before this object.
void MainWindowPageView::VScroll1_Scroll() {
  if (scrolling_) scrolling_->VScroll1_Scroll();
}
void MainWindowPageView::HScroll1_Scroll() {
  if (scrolling_) scrolling_->HScroll1_Scroll();
}

// ---- Pointers ---------------------------------------------------------------------------------

PointerShape MainWindowPageView::MainPointer() const { return PointerOf(window_); }
void MainWindowPageView::SetMainPointer(PointerShape pointer) {
  if (!window_) return;
  switch (pointer) {
    case PointerShape::Hourglass: window_->setCursor(Qt::WaitCursor); break;
    case PointerShape::Arrow: window_->setCursor(Qt::ArrowCursor); break;
    // The window has no custom pointer of its own, so Custom is treated like Default here.
    default: window_->unsetCursor(); break;
  }
}
PointerShape MainWindowPageView::PagePointer() const { return PointerOf(window_ ? window_->ImageVisible : nullptr); }
// Counterpart of PagePointer, which reports the open hand and the blank cursor alike as Custom:
// page_icon_ decides which one returns. After ShowPagePointer(true), PagePointer gives Custom; an
// hourglass may be set meanwhile, and passing Custom back brings the open hand again.
void MainWindowPageView::SetPagePointer(PointerShape pointer) {
  if (!window_) return;
  QWidget* page = window_->ImageVisible;
  switch (pointer) {
    case PointerShape::Hourglass: page->setCursor(Qt::WaitCursor); break;
    case PointerShape::Arrow: page->setCursor(Qt::ArrowCursor); break;
    case PointerShape::Custom:
      if (page_icon_ == PageIcon::Ordinary) {
        page->unsetCursor();
      } else {
        page->setCursor(page_icon_ == PageIcon::OpenHand ? Qt::OpenHandCursor : Qt::BlankCursor);
      }
      break;
    case PointerShape::Default: page->unsetCursor(); break;
  }
}
bool MainWindowPageView::PageIconIsEmptyCursor() const { return page_icon_ == PageIcon::EmptyCursor; }
// Records the icon without touching the cursor; it shows at the next SetPagePointer(Custom).
void MainWindowPageView::SetPageIconOpenHand() { page_icon_ = PageIcon::OpenHand; }
void MainWindowPageView::HidePagePointer() {
  if (!window_) return;
  // Recorded together with the cursor, so a later SetPagePointer(Custom) restores the blank cursor
  // and does not bring the pointer back.
  page_icon_ = PageIcon::EmptyCursor;
  window_->ImageVisible->setCursor(Qt::BlankCursor);
}
void MainWindowPageView::ShowPagePointer(bool open_hand) {
  if (!window_) return;
  if (open_hand) {
    page_icon_ = PageIcon::OpenHand;
    window_->ImageVisible->setCursor(Qt::OpenHandCursor);
  } else {
    page_icon_ = PageIcon::Ordinary;
    window_->ImageVisible->unsetCursor();
  }
}
// Enabling restarts a timer that is already running, so the wait begins anew;
// StartPointerHidingTimerIfStopped leaves a running one to finish.
void MainWindowPageView::SetPointerHidingTimerEnabled(bool enabled) {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (resources == nullptr) return;
  if (enabled) {
    resources->TimerCursorNull().start();
  } else {
    resources->TimerCursorNull().stop();
  }
}
int MainWindowPageView::LeftClickAction() const { return GetMouseActionTables().MouseClickActions[1][0]; }

// ---- Routines of the window ----------------------------------------------------------------

BlitArrangement MainWindowPageView::Arrangement() const {
  // Built anew from the menu marks on each call, which lets DrawPages notice a changed mark by
  // comparing with the arrangement it last passed on.
  BlitArrangement arrangement;
  arrangement.double_page = items_.ItemChecked("menuDoublePage");
  arrangement.side_by_side = items_.ItemChecked("menuDoublePageH");
  arrangement.manga = items_.ItemChecked("MenuMangaDoublePage");
  arrangement.separation = items_.ItemChecked("menudoublepagseparation");
  arrangement.first_rotation = state_.viewer->FirstPageRotation;
  arrangement.second_shown = *state_.SecondPage != -1 && !second_.isNull();
  // Pixels, unlike the twips that ScreenWidth and ScreenHeight return.
  arrangement.screen_width = ScreenWidth() / twips_x_;
  arrangement.screen_height = ScreenHeight() / twips_y_;
  arrangement.gap_divisor = DoublePageGapDivisor();
  return arrangement;
}

PageRefreshState MainWindowPageView::RefreshState() const {
  PageRefreshState refresh;
  refresh.auto_back_colour = state_.store->Line(CfgAutoBackColour);
  refresh.high_quality_enlarge = state_.store->Line(CfgHighQualityEnlarge);
  refresh.document_kind = *state_.DocumentKind;
  refresh.margin_crop = MarginCropApplies(ReadPageFilterSettings(*state_.store, state_.globals->PaletteMode),
                                          *state_.DocumentKind, pages_.Tag());
  refresh.arrangement = Arrangement();
  // QImage shares its pixels on copying, so handing both pictures over by value is cheap.
  refresh.first = first_;
  refresh.second = second_;
  refresh.zoom_x = layout_.State().ZoomFactorWidth;
  refresh.zoom_y = layout_.State().ZoomFactorHeight;
  return refresh;
}

// The qualification picks the free function; the member of the same name would hide it. This
// object goes along as the window, so the results come back through SetBackColour and DrawPages.
void MainWindowPageView::RefreshPages() { folivant::RefreshPages(*this, RefreshState(), meter_); }
void MainWindowPageView::ApplyAutoBackColour() { folivant::ApplyAutoBackColour(*this, RefreshState(), meter_); }

void MainWindowPageView::RecargarLupa() {
  // Calling an empty std::function would throw, and the hook stays empty until someone sets it.
  if (reload_magnifier) reload_magnifier();
}
// A visible media strip follows the scroll bars to the bottom edge.
void MainWindowPageView::AjustarPosicionPctWinamp() {
  if (window_) window_->Media().AjustarPosicionPctWinamp();
}

// ---- Showing pages ------------------------------------------------------------------------------

void MainWindowPageView::SetPairPictures(const QImage& first, const QImage& second) {
  // Only recorded: the page view keeps drawing the old pages (which the
  // snapshot copies) until the layout repaints it.
  first_ = first;
  second_ = second;
}

// Copies what the page view shows now onto a picture of the viewport's size and lays it on top, so
// the pages beneath can change unseen. It has to run before DrawPages hands over the new pages,
// because grab paints the widget as it is at that moment.
void MainWindowPageView::ShowSnapshot(const SnapshotCopy& copy) {
  if (!window_) return;
  QPixmap snapshot(window_->pctImageVisible->size());
  snapshot.fill(ColourFromBgr(colours_[static_cast<int>(BackColourPart::pctImageVisible)]));
  // With nothing to copy, or the page picture hidden, the snapshot is the plain viewport colour.
  if (copy.width > 0 && copy.height > 0 && window_->ImageVisible->isVisible()) {
    QPainter painter(&snapshot);
    painter.drawPixmap(copy.dest_x, copy.dest_y,
                       window_->ImageVisible->grab(QRect(copy.source_x, copy.source_y, copy.width, copy.height)));
  }
  window_->ImageTrans->setGeometry(QRect(QPoint(0, 0), snapshot.size()));
  window_->ImageTrans->setPixmap(snapshot);
  window_->ImageTrans->show();
  window_->ImageTrans->raise();
}

bool MainWindowPageView::MagnifierVisible() const { return window_ && window_->pctLupa->isVisibleTo(window_); }
void MainWindowPageView::SetMagnifierVisible(bool visible) {
  if (window_) window_->pctLupa->setVisible(visible);
}

void MainWindowPageView::RunPageTransition(const TransitionRequest& request) {
  // One animation at a time: a page change that got through during one
  // shows its pages at once.
  if (!window_ || transition_running_) return;
  if (transition_started) transition_started(request);
  // The callback just run is outside code and may have led to the window closing, so window_ is
  // tested again before the reference is taken.
  if (!window_) return;
  frmMain& window = *window_;
  TransitionView view;
  view.twips_x = twips_x_;
  view.twips_y = twips_y_;
  view.view_width = ViewportWidth();
  view.view_height = ViewportHeight();
  view.page_left = page_left_;
  view.page_top = page_top_;
  view.page_width = page_width_;
  view.page_height = page_height_;
  view.auto_back_colour = state_.store->Line(CfgAutoBackColour) != "0";
  // Either the configuration line or the menu mark is enough.
  view.manga = state_.store->Line(CfgMangaDirection) == "1" || items_.ItemChecked("MenuMangaDoublePage");
  view.new_is_pair = *state_.SecondPage != -1;
  // Pixels, while the view and page lengths above are in twips.
  view.screen_width = ScreenWidth() / twips_x_;
  view.screen_height = ScreenHeight() / twips_y_;
  const std::optional<TransitionPlan> plan =
      PlanPageTransition(request, view, [] { return QRandomGenerator::global()->generateDouble(); });
  if (!plan) return;

  // The pictures the effect draws from belong to this call alone, so
  // nothing that runs between frames can free them.
  const QSize size = window.pctImageVisible->size();
  // An image of empty size is null and cannot be painted on.
  if (size.isEmpty()) return;
  const QColor back = ColourFromBgr(colours_[static_cast<int>(BackColourPart::pctImageVisible)]);
  QImage old_view(size, QImage::Format_RGB32);
  old_view.fill(back);
  {
    // The old view as the snapshot shows it.
    QPainter painter(&old_view);
    // Relies on the snapshot ShowSnapshot left in ImageTrans; RevealNewView clears it, so it must
    // come after this method.
    painter.drawPixmap(0, 0, window.ImageTrans->pixmap());
  }
  QImage new_view(size, QImage::Format_RGB32);
  new_view.fill(back);
  {
    // The visible part of the newly laid-out page picture, where it shows.
    PageView& page = *window.ImageVisible;
    const QRect placed = page.geometry();
    // Clips the page to the viewport. A page 1000 wide placed at x = -200 in a viewport 600 wide
    // shows viewport x 0 to 599; shifted back by 200, that is the page's own area from x = 200,
    // 600 wide. The translated painter puts it at x = 0.
    const QRect visible = placed & QRect(QPoint(0, 0), size);
    if (!visible.isEmpty()) {
      QPainter painter(&new_view);
      painter.translate(placed.topLeft());
      page.PaintArea(painter, visible.translated(-placed.topLeft()));
    }
  }
  // Created at the first transition and then reused.
  if (!overlay_) overlay_ = new TransitionOverlay(window.pctImageVisible);
  // The overlay covers the page picture, so it takes over its cursor to keep the pointer from
  // changing during the effect.
  overlay_->setCursor(window.ImageVisible->cursor());
  overlay_->Start(old_view);
  // Effects that draw from the new view alone need no second full-size picture kept while they
  // play.
  if (!plan->needs_old_view) old_view = QImage();

  transition_running_ = true;
  // Clears the flag on leaving the scope, also when PlayTransition throws. Left set, it would make
  // later calls return at the first test.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{transition_running_};
  TransitionFrames frames(plan->effect, plan->arguments);
  PlayTransition(frames, overlay_, new_view, old_view, back, transition_clock_);
}

void MainWindowPageView::RevealNewView() {
  if (!window_) return;
  // The page picture is shown before the surfaces above it are hidden, so the bare viewport does
  // not appear in between.
  window_->ImageVisible->show();
  window_->ImageTrans->hide();
  if (overlay_) overlay_->hide();
  if (frmResources* resources = window_->Context().resources) resources->ImageMousePointerAux().hide();
  window_->ImageVisible->update();
  window_->ImageTransB->update();
  window_->ImageTrans->clear();
  window_->ImageTransB->clear();
}

void MainWindowPageView::YieldOnce() {
  // A yield inside a yield would let a second page change run inside the
  // first one's events; the window may close meanwhile.
  if (yielding_ || !window_) return;
  yielding_ = true;
  // Handles whatever is pending, including input, timers and a closing window, so callers have to
  // test window_ again afterwards.
  QCoreApplication::processEvents();
  yielding_ = false;
}

void MainWindowPageView::StartPointerHidingTimerIfStopped() {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (resources != nullptr && !resources->TimerCursorNull().isActive()) resources->TimerCursorNull().start();
}

// ---- Background colour and drawing ----------------------------------------------------------

void MainWindowPageView::SetBackColour(BackColourPart part, std::uint32_t colour) {
  // Kept even when the window is gone, as BackColour answers from this record and not from the
  // widgets. The top byte is masked off: 0xFF332211 is stored as 0x00332211.
  colours_[static_cast<int>(part)] = colour & 0x00FFFFFFu;
  if (!window_) return;
  switch (part) {
    case BackColourPart::frmMain: Colour(window_, colour); break;
    case BackColourPart::pctImageVisible: Colour(window_->pctImageVisible, colour); break;
    case BackColourPart::ImageVisible: window_->ImageVisible->SetBackColour(colour); break;
    case BackColourPart::pctLupa: Colour(window_->pctLupa, colour); break;
    case BackColourPart::ImageLupa: Colour(window_->ImageLupa, colour); break;
  }
}
std::uint32_t MainWindowPageView::BackColour(BackColourPart part) const { return colours_[static_cast<int>(part)]; }
void MainWindowPageView::SetViewportVisible(bool visible) {
  if (window_) window_->pctImageVisible->setVisible(visible);
}

// Passes the pictures on only when they or the arrangement changed since the last call; the zoom
// is set each time, so a change of zoom alone does not hand the pages over again.
void MainWindowPageView::DrawPages(double scale_x, double scale_y, bool high_quality_enlarge) {
  if (!window_) return;
  PageView& view = *window_->ImageVisible;
  const BlitArrangement arrangement = Arrangement();
  // cacheKey changes when an image's contents do, so comparing keys detects new pictures without
  // looking at pixels. view_has_pages_ covers the first call, when null pictures with key 0 would
  // match the initial fields.
  const bool same = view_has_pages_ && shown_first_key_ == first_.cacheKey() &&
                    shown_second_key_ == second_.cacheKey() && arrangement == shown_arrangement_;
  if (!same) {
    view.SetPages(first_, second_, arrangement);
    shown_first_key_ = first_.cacheKey();
    shown_second_key_ = second_.cacheKey();
    shown_arrangement_ = arrangement;
    view_has_pages_ = true;
  }
  view.SetZoom(scale_x, scale_y, high_quality_enlarge);
}

void MainWindowPageView::ReportBackColourFailure(const std::string& description) {
  platform::ShowMessageBox(kProductName, description, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                           window_);
}

}  // namespace folivant
