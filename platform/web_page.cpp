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

bool IsWebAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == "mailto") return !url.path().isEmpty();
  return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void OpenWebPage(const std::string& address) {
  if (!IsWebAddress(address)) return;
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
