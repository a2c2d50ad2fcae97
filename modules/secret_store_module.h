#pragma once
// The interface of libfolivant_secrets.so, the module that holds every call
// into QtKeychain: it makes the desktop's secret store (see
// platform/secret_store.h for what the store promises).
#include <string>

#include "platform/secret_store.h"

namespace folivant::modules {

struct SecretStoreModule {
  static constexpr int kVersion = 1;
  int version;
  // A new store of the desktop's Secret Service, owned by the caller;
  // nullptr when out of memory.
  platform::SecretStore* (*make_desktop_store)(const std::string& service, int timeout_ms) noexcept;
};

inline constexpr char kSecretStoreModuleFile[] = "libfolivant_secrets.so";
inline constexpr char kSecretStoreModuleEntry[] = "folivant_secret_store_module";

}  // namespace folivant::modules
