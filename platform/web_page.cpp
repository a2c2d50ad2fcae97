#include "platform/web_page.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <utility>

namespace folivant::platform {
namespace {

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

void OpenWebPage(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

ScopedWebPageRecorder::ScopedWebPageRecorder() : previous_(std::move(Opener())) {
  Opener() = [this](const std::string& address) { opened_.push_back(address); };
}

ScopedWebPageRecorder::~ScopedWebPageRecorder() { Opener() = std::move(previous_); }

}  // namespace folivant::platform
