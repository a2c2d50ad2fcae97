#include "containers/sevenz_progress.h"

#include <QApplication>
#include <algorithm>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/product.h"
#include "app/window_helpers.h"
#include "platform/clock.h"
#include "platform/shown_text.h"
#include "text/language.h"

namespace folivant {
namespace {

// How often the wait wakes up to look at the program, the clock and the folder.
constexpr int kPollMs = 20;

}  // namespace

std::optional<std::uint64_t> BytesReadBy(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
  // "rchar: N" among the lines of the process's I/O counts.
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

SevenZipProgressWindow::SevenZipProgressWindow(const std::string& archive, QWidget* parent) : QDialog(parent) {
  setObjectName("frmSevenZipProgress");
  setWindowTitle(QString::fromStdString(kProductName));
  setWindowModality(Qt::ApplicationModal);
  const CLanguage& text = LanguageCatalogue();
  label_ = new QLabel(QString::fromStdString(text.GetString("FRMPDF_EXTRACTINGFROM")) +
                          platform::ShownText(std::filesystem::path(archive).filename().string()),
                      this);
  label_->setObjectName("lblArchive");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("prgUnpack");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  cancel_ = new QPushButton(QString::fromStdString(text.GetString("CANCEL")), this);
  cancel_->setObjectName("cmdCancel");
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
}

void SevenZipProgressWindow::SetPercent(int percent) { bar_->setValue(percent); }

SevenZipWait::SevenZipWait(std::string archive, std::chrono::milliseconds show_after)
    : archive_(std::move(archive)), show_at_ms_(platform::GetClock().MonotonicMs() + show_after.count()) {}

SevenZipWait::~SevenZipWait() { delete window_.data(); }

void SevenZipWait::ShowWindowWhenDue() {
  if (window_ || cancelled_ || platform::GetClock().MonotonicMs() < show_at_ms_) return;
  // A process without widgets (a test, a tool) waits without a window.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  window_ = new SevenZipProgressWindow(archive_, MainWindowForHelpers());
  window_->SetPercent(percent_);
  // Cancel, Esc and closing the window all end as a rejection.
  QObject::connect(window_.data(), &QDialog::rejected, [this] { cancelled_ = true; });
  window_->show();
}

SevenZipWaitEnd SevenZipWait::Until(const std::function<bool()>& done, std::int64_t deadline_ms,
                                    const std::function<void()>& tick) {
  QTimer poll;
  poll.start(kPollMs);
  for (;;) {
    if (tick) tick();
    if (cancelled_) return SevenZipWaitEnd::kCancelled;
    if (done()) return SevenZipWaitEnd::kDone;
    if (platform::GetClock().MonotonicMs() >= deadline_ms) return SevenZipWaitEnd::kTimedOut;
    ShowWindowWhenDue();
    // Before the window shows, the reader's input waits; once it shows, its
    // modality keeps that input away from every other window.
    QCoreApplication::processEvents(window_ && window_->isVisible()
                                        ? QEventLoop::WaitForMoreEvents
                                        : QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  }
}

void SevenZipWait::SetUnpackProgress(std::optional<std::uint64_t> read, std::uint64_t archive_bytes,
                                     std::uint64_t written, std::uint64_t total) {
  if (!read || archive_bytes == 0) {
    SetProgress(written, total);
    return;
  }
  const auto part = [](std::uint64_t done, std::uint64_t of) {
    return of == 0 || done >= of ? 1.0 : static_cast<double>(done) / static_cast<double>(of);
  };
  constexpr std::uint64_t kScale = 1000000;
  const double both = (part(*read, archive_bytes) + part(written, total)) / 2;
  SetProgress(static_cast<std::uint64_t>(both * kScale), kScale);
}

void SevenZipWait::SetProgress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return;
  // Never back: the pages read one by one after the unpack are measured
  // by what is written alone.
  percent_ = std::max(percent_, done >= total ? 100 : static_cast<int>(done * 100 / total));
  if (window_) window_->SetPercent(percent_);
}

}  // namespace folivant
