#include "platform/secret_store.h"

#include <new>

#include "modules/secret_store_module.h"
#include "platform/runtime_module.h"

namespace folivant::platform {
namespace {

// The store of a desktop whose secret service cannot be reached: what is
// left when the keychain module cannot be loaded.
class UnreachableSecretStore final : public SecretStore {
 public:
  SecretLookup Read(const std::string&) override { return {}; }
  bool Write(const std::string&, const std::string&) override { return false; }
  bool Remove(const std::string&) override { return false; }
};

}  // namespace

std::unique_ptr<SecretStore> MakeDesktopSecretStore(const std::string& service, int timeout_ms) {
  // QtKeychain is reached through the secrets module, loaded when a store
  // is first made.
  static ModuleTable<modules::SecretStoreModule> module(modules::kSecretStoreModuleFile,
                                                        modules::kSecretStoreModuleEntry);
  const modules::SecretStoreModule* secrets = module.Get();
  if (secrets == nullptr) return std::make_unique<UnreachableSecretStore>();
  SecretStore* store = secrets->make_desktop_store(service, timeout_ms);
  if (store == nullptr) throw std::bad_alloc();
  return std::unique_ptr<SecretStore>(store);
}

}  // namespace folivant::platform
