// libfolivant_network.so: the program's calls into Qt Network.
#include "modules/network_module.h"

#include <QNetworkInformation>

namespace folivant::modules {
namespace {

// Asks Qt's shared network-information object how far the connection reaches, loading a back-end
// first when there is none, and folds Qt's values into the table's own numbers.
int Reachability() noexcept {
  if (QNetworkInformation::instance() == nullptr && !QNetworkInformation::loadDefaultBackend())
    return NetworkModule::kNoBackend;
  const QNetworkInformation* information = QNetworkInformation::instance();
  if (information == nullptr) return NetworkModule::kNoBackend;
  switch (information->reachability()) {
    case QNetworkInformation::Reachability::Online:
      return NetworkModule::kOnline;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
      return NetworkModule::kOffline;
    // Named without a default label, so a compiler can warn if Qt's enumeration grows; a value
    // that matches no case ends as kUnknown as well.
    case QNetworkInformation::Reachability::Unknown:
      break;
  }
  return NetworkModule::kUnknown;
}

constexpr NetworkModule kTable = {NetworkModule::kVersion, Reachability};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::NetworkModule*
folivant_network_module() {
  return &folivant::modules::kTable;
}
