#include "app/splash_window.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/config_lines.h"
#include "app/product.h"
#include "app/product_web_address.h"
#include "app/window_helpers.h"
#include "platform/rounding.h"
#include "platform/twips.h"

namespace folivant {
namespace {

// Design size and places, in twips.
constexpr int kWidthTwips = 5685;
constexpr int kHeightTwips = 3615;
struct TwipsBox {
  int left, top, width, height;
};
constexpr TwipsBox kVersionBox{160, 2970, 2190, 255};
constexpr TwipsBox kAddressBox{160, 3230, 3675, 330};

constexpr char kVersionText[] = "v2.31 r01  ";

constexpr int kFadeInTicks = 15;
constexpr int kShowMainTick = 25;
constexpr int kFadeOutStartTick = 35;
constexpr int kFadeOutFrom = 40;
constexpr int kFastIntervalMs = 8;
constexpr int kOpaqueIntervalMs = 45;

int ToPixels(int twips, bool horizontal) {
  return platform::PixelsFromTwips(twips, platform::ScreenTwipsPerPixel(nullptr, horizontal));
}

QRect ToPixels(const TwipsBox& box) {
  return {ToPixels(box.left, true), ToPixels(box.top, false), ToPixels(box.width, true),
          ToPixels(box.height, false)};
}

// The splash picture: the product's name over a soft gradient in the
// desktop's window colour.
class SplashPicture final : public QWidget {
 public:
  explicit SplashPicture(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = palette().color(QPalette::Window);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, base.lighter(112));
    gradient.setColorAt(1, base.darker(108));
    painter.fillRect(rect(), gradient);

    QFont name_font = font();
    name_font.setBold(true);
    name_font.setPixelSize(std::max(12, height() / 5));
    painter.setFont(name_font);
    painter.setPen(QColor(0x20, 0x40, 0x80));
    const QRect name_box(0, height() / 6, width(), height() / 2);
    painter.drawText(name_box, Qt::AlignCenter, QString::fromUtf8(kProductName));

    QFont tag_font = font();
    tag_font.setPixelSize(std::max(9, height() / 16));
    painter.setFont(tag_font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, name_box.bottom() - height() / 10, width(), height() / 6), Qt::AlignCenter,
                     QStringLiteral("Comics, magazines and pictures"));
  }
};

}  // namespace

SplashTickAction SplashActionForTick(int tick, int fade_end) {
  SplashTickAction action;
  if (tick >= 1 && tick < kFadeInTicks) {
    action.alpha = tick * 255 / kFadeInTicks;  // whole for these ticks
  } else if (tick == kFadeInTicks) {
    action.alpha = 255;
    action.interval_ms = kOpaqueIntervalMs;
  } else if (tick == kShowMainTick) {
    action.show_main_window = true;
  } else if (tick == kFadeOutStartTick) {
    action.interval_ms = kFastIntervalMs;
  } else if (tick > kFadeOutStartTick && tick < fade_end) {
    const double alpha = 255.0 - (tick - kFadeOutFrom) * 255.0 / (fade_end - kFadeOutFrom);
    action.alpha = static_cast<int>(platform::RoundHalfEven(alpha));
  } else if (tick > fade_end) {
    action.hand_over = true;
  }
  return action;
}

SplashWindow::SplashWindow(SplashHost* host, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      host_(host),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("frmsplash1"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFixedSize(ToPixels(kWidthTwips, true), ToPixels(kHeightTwips, false));

  splash_tick_ = 0;
  auto* picture = new SplashPicture(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setGeometry(0, 0, width(), height());

  auto* version = new QLabel(QString::fromUtf8(kVersionText), this);
  version->setObjectName(QStringLiteral("Label3"));
  QFont version_font(QStringLiteral("Tahoma"));
  version_font.setPointSizeF(9.75);
  version_font.setBold(true);
  version->setFont(version_font);
  version->setGeometry(ToPixels(kVersionBox));

  auto* address = new QLabel(QString::fromStdString(ProductWebAddress()), this);
  address->setObjectName(QStringLiteral("Label2"));
  QFont address_font(QStringLiteral("Arial"));
  address_font.setPointSizeF(9.75);
  address_font.setBold(true);
  address_font.setUnderline(true);
  address->setFont(address_font);
  QPalette address_palette = address->palette();
  address_palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
  address->setPalette(address_palette);
  address->setGeometry(ToPixels(kAddressBox));

  // Transparent labels over the picture.
  for (QLabel* label : {version, address}) {
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
  }

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + static_cast<int>(platform::RoundHalfEven((area.width() - width()) / 2.0)),
         area.y() + static_cast<int>(platform::RoundHalfEven((area.height() - height()) / 2.0)));
  }

  splash_fade_end_ = kSplashFadeEnd;
  int alpha = 0;  // starts fully transparent
  SetWindowAlpha(this, alpha);

  timer_->setObjectName(QStringLiteral("Timer1"));
  connect(timer_, &QTimer::timeout, this, &SplashWindow::Timer1_Timer);
  timer_->start(kFastIntervalMs);
}

void SplashWindow::Timer1_Timer() {
  ++splash_tick_;
  const SplashTickAction action = SplashActionForTick(splash_tick_, splash_fade_end_);
  if (action.alpha) {
    int alpha = *action.alpha;
    SetWindowAlpha(this, alpha);
  }
  // Setting the interval of a running timer restarts its period.
  if (action.interval_ms) timer_->setInterval(*action.interval_ms);
  if (action.show_main_window) ShowMainWindowBehind();
  if (action.hand_over) HandOver();
}

void SplashWindow::ShowMainWindowBehind() {
  const QPointer<SplashWindow> self(this);
  QCoreApplication::processEvents();
  if (!self || host_ == nullptr) return;
  // The main window loads inside this show; it stays unusable until the
  // hand-over.
  host_->ShowMainWindow();
  host_->SetMainWindowEnabled(false);
  if (!self) return;
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}

void SplashWindow::HandOver() {
  timer_->stop();
  SplashHost* host = host_;
  if (host != nullptr) {
    host->SetMainWindowEnabled(true);
    host->FocusMainWindow();
  }
  close();  // deletes the window once control is back in the event loop
  // Nothing of the window is used from here on.
  QCoreApplication::processEvents();
  if (host == nullptr) return;
  host->RemindNewVersion();
  // A document handed over while the splash was up suppresses the library.
  if (host->OpenLibraryAtStart() && host->DocumentKind() == -1) host->OpenLibraryDialog();
}

MainWindowSplashHost::MainWindowSplashHost(QWidget* main_window, Hooks hooks)
    : main_window_(main_window), hooks_(std::move(hooks)) {}

void MainWindowSplashHost::ShowMainWindow() {
  if (main_window_) main_window_->show();
}

void MainWindowSplashHost::SetMainWindowEnabled(bool enabled) {
  if (main_window_) main_window_->setEnabled(enabled);
}

void MainWindowSplashHost::FocusMainWindow() {
  if (!main_window_) return;
  main_window_->activateWindow();
  main_window_->setFocus(Qt::OtherFocusReason);
}

void MainWindowSplashHost::RemindNewVersion() {
  if (hooks_.remind_new_version) hooks_.remind_new_version();
}

bool MainWindowSplashHost::OpenLibraryAtStart() const {
  return GetConfigStore().ConfigLines[CfgOpenLibraryAtStart] == "1";
}

int MainWindowSplashHost::DocumentKind() const { return hooks_.document_kind ? hooks_.document_kind() : -1; }

void MainWindowSplashHost::OpenLibraryDialog() {
  if (hooks_.open_library_dialog) hooks_.open_library_dialog();
}

}  // namespace folivant
