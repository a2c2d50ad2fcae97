#include "mainwindow/main_window_magnifier.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>
#include <string>

#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_page_view.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

int Pixels(double twips, int twips_per_pixel) { return static_cast<int>(std::lround(twips / twips_per_pixel)); }

// The controls whose pointer moves place the lens.
std::vector<QWidget*> WatchedControls(frmMain& window) {
  return {window.centralWidget(), window.pctImageVisible, static_cast<QWidget*>(window.ImageVisible),
          static_cast<QWidget*>(window.pctLupa), static_cast<QWidget*>(window.ImageLupa)};
}

}  // namespace

MainWindowMagnifier::MainWindowMagnifier(frmMain& window, MainWindowPageView& view, ViewerWindow& items,
                                         ViewingState state)
    : window_(&window),
      view_(view),
      items_(items),
      state_(state),
      magnifier_(*this, *state.store),
      twips_x_(view.TwipsPerPixelX()),
      twips_y_(view.TwipsPerPixelY()) {
  if (QToolButton* button = window.Button("cmdModoZoom")) {
    // The right button opens the magnifier menu without switching the mode.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connections_.push_back(QObject::connect(button, &QWidget::customContextMenuRequested, this,
                                            [this, button](const QPoint& at) {
                                              if (QMenu* menu = window_ ? window_->Menu("menuLupa") : nullptr) {
                                                menu->popup(button->mapToGlobal(at));
                                              }
                                            }));
  }
  for (QScrollBar* bar : {window.VScroll1, window.HScroll1}) {
    connections_.push_back(
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { magnifier_.ResetLupa(); }));
  }
  for (QWidget* control : WatchedControls(window)) control->installEventFilter(this);
  view_.reload_magnifier = [this] { magnifier_.RecargarLupa(); };
}

MainWindowMagnifier::~MainWindowMagnifier() {
  view_.reload_magnifier = nullptr;
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  if (window_) {
    for (QWidget* control : WatchedControls(*window_)) control->removeEventFilter(this);
  }
}

bool MainWindowMagnifier::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && window_ && window_->m_bModoZoom) {
    auto* widget = static_cast<QWidget*>(watched);
    MoveOver(*widget, static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  return false;
}

void MainWindowMagnifier::MoveOver(QWidget& widget, QPoint position) {
  QWidget* client = window_->centralWidget();
  const QPoint point = &widget == client ? position : widget.mapTo(client, position);
  magnifier_.MoveLoupe(static_cast<float>(point.x() * twips_x_), static_cast<float>(point.y() * twips_y_));
}

// ---- MagnifierWindow ------------------------------------------------------------------

bool MainWindowMagnifier::ModeOn() const { return window_ && window_->m_bModoZoom; }
void MainWindowMagnifier::SetModeOn(bool on) {
  if (!window_) return;
  window_->m_bModoZoom = on;
  // Moves without a button pressed reach the watched controls only while
  // they track the pointer.
  // The page picture and the viewport always track: the resting pointer
  // hides and shows, and the auto-hiding bars follow the pointer.
  for (QWidget* control : WatchedControls(*window_)) {
    control->setMouseTracking(on || control == window_->ImageVisible || control == window_->pctImageVisible);
  }
}
void MainWindowMagnifier::ShowModeState(bool on) {
  items_.SetButtonActive("cmdModoZoom", on);
  if (window_) window_->Item("mnuLupaActivate")->setChecked(on);
}
void MainWindowMagnifier::ParkFocus() {
  if (window_ && window_->cmdHaveFocus != nullptr && window_->cmdHaveFocus->isEnabled()) {
    window_->cmdHaveFocus->setFocus(Qt::OtherFocusReason);
  }
}
int MainWindowMagnifier::CheckedLevel() const {
  for (int level = 0; level < 3; ++level) {
    if (window_ && window_->Item("menuLupaZoom" + std::to_string(level + 1))->isChecked()) return level;
  }
  return -1;
}
int MainWindowMagnifier::CheckedSize() const {
  for (int size = 0; size < 3; ++size) {
    if (window_ && window_->Item("menuLupaSize" + std::to_string(size + 1))->isChecked()) return size;
  }
  return -1;
}
void MainWindowMagnifier::CheckLevel(int level) {
  for (int other = 0; other < 3; ++other) {
    if (window_) window_->Item("menuLupaZoom" + std::to_string(other + 1))->setChecked(other == level);
  }
}
void MainWindowMagnifier::CheckSize(int size) {
  for (int other = 0; other < 3; ++other) {
    if (window_) window_->Item("menuLupaSize" + std::to_string(other + 1))->setChecked(other == size);
  }
}
double MainWindowMagnifier::ScreenWidth() const { return view_.ScreenWidth(); }
double MainWindowMagnifier::ScreenHeight() const { return view_.ScreenHeight(); }
double MainWindowMagnifier::ZoomX() const { return view_.Layout().State().ZoomFactorWidth; }
double MainWindowMagnifier::ZoomY() const { return view_.Layout().State().ZoomFactorHeight; }
bool MainWindowMagnifier::PagePictureVisible() const {
  return window_ && window_->ImageVisible->isVisibleTo(window_);
}
PagePictureBox MainWindowMagnifier::PagePicture() const {
  if (!window_) return {};
  const QPoint at = window_->ImageVisible->mapTo(window_->centralWidget(), QPoint(0, 0));
  return {static_cast<double>(at.x() * twips_x_), static_cast<double>(at.y() * twips_y_),
          static_cast<double>(view_.PagePictureWidth()), static_cast<double>(view_.PagePictureHeight())};
}
bool MainWindowMagnifier::LensVisible() const { return window_ && window_->pctLupa->isVisibleTo(window_); }
void MainWindowMagnifier::SetLensVisible(bool visible) {
  if (!window_) return;
  window_->pctLupa->setVisible(visible);
  if (visible) window_->pctLupa->raise();
}
void MainWindowMagnifier::PlaceLens(double left, double top, double width, double height) {
  if (!window_) return;
  window_->pctLupa->setGeometry(Pixels(left, twips_x_), Pixels(top, twips_y_), Pixels(width, twips_x_),
                                Pixels(height, twips_y_));
}
void MainWindowMagnifier::HidePointerOverLens() {
  if (!window_) return;
  window_->pctLupa->setCursor(Qt::BlankCursor);
  window_->ImageLupa->setCursor(Qt::BlankCursor);
}
void MainWindowMagnifier::SetMagnifiedPicture(double width, double height, MagnifierScale scale) {
  picture_.picture_size = QSize(Pixels(width, twips_x_), Pixels(height, twips_y_));
  picture_.scale_x = scale.x;
  picture_.scale_y = scale.y;
  picture_.gap_factor_x = ZoomX() > 0 ? scale.x / ZoomX() : 1;
  picture_.gap_factor_y = ZoomY() > 0 ? scale.y / ZoomY() : 1;
  picture_.arrangement = view_.PairArrangement();
  has_picture_ = true;
}
void MainWindowMagnifier::ClearMagnifiedPicture() {
  has_picture_ = false;
  if (window_) window_->ImageLupa->clear();
}
void MainWindowMagnifier::ShowMagnifiedAt(double left, double top) {
  if (!window_) return;
  const QSize size = window_->pctLupa->size();
  if (lens_.size() != size) lens_ = QImage(size, QImage::Format_RGB32);
  const QPoint origin(-Pixels(left, twips_x_), -Pixels(top, twips_y_));
  // The colour of the moment: a colour chosen meanwhile shows at once.
  picture_.back_colour = view_.BackColour(BackColourPart::ImageLupa);
  static const QImage kNoPage;
  RenderLensRegion(lens_, has_picture_ ? view_.FirstPicture() : kNoPage, view_.SecondPicture(), picture_, origin);
  window_->ImageLupa->setGeometry(0, 0, size.width(), size.height());
  window_->ImageLupa->setPixmap(QPixmap::fromImage(lens_));
}

}  // namespace folivant
