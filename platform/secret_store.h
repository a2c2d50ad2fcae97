#pragma once
// The desktop's store of secrets (the freedesktop Secret Service, reached
// through QtKeychain), where the program keeps what must not lie in its own
// files. Every call waits for the service's answer; a desktop that has no
// service, or none that answers, is told apart from a key that holds
// nothing, so that callers can keep the secret elsewhere. QtKeychain is
// loaded with the secrets module when the first store is made; where the
// module cannot be loaded the store answers like a desktop without service.
#include <memory>
#include <string>

namespace folivant::platform {

enum class SecretAnswer {
  kFound,      // the service holds a secret for the key
  kNotFound,   // the service answered and holds nothing for the key
  kNoService,  // no service answered (none on the bus, locked, refused, too slow)
};

struct SecretLookup {
  SecretAnswer answer = SecretAnswer::kNoService;
  std::string secret;  // set for kFound only
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual SecretLookup Read(const std::string& key) = 0;
  // True when the service stored the secret.
  virtual bool Write(const std::string& key, const std::string& secret) = 0;
  // True when the service answered: the key holds nothing now.
  virtual bool Remove(const std::string& key) = 0;
};

// The desktop's Secret Service on the session bus, with the items filed
// under `service` (the label the desktop's keyring manager shows) and one
// item per key. Each call waits at most `timeout_ms` for the answer, with
// the user's input held back meanwhile, so that a window waiting for it is
// not re-entered. Without a Qt application nothing answers. Once the
// service has failed to answer it is not asked again by this object, so a
// desktop without one costs a single attempt per run.
std::unique_ptr<SecretStore> MakeDesktopSecretStore(const std::string& service, int timeout_ms = 30000);

}  // namespace folivant::platform
