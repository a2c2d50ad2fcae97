#include "settings/web_links.h"

#include "app/product_web_address.h"
#include "app/text_scrambler.h"
#include "modules/network_module.h"
#include "platform/runtime_module.h"
#include "platform/web_page.h"
#include "text/language.h"

namespace folivant {
namespace {

// The Spanish-language product page, kept in the program's scrambled form
// (variant A) like its other stored addresses.
constexpr char kScrambledSpanishWebAddress[] =
    "423240561393346285153236363507290327567232504459100516417310438348358360312296354522132477456";
constexpr int kSpanish = 1;

struct ConnectionOverride {
  bool active = false;
  std::optional<bool> answer;
};

ConnectionOverride& Override() {
  static ConnectionOverride state;
  return state;
}

}  // namespace

std::string ProductWebPageFor(int language) {
  return language == kSpanish ? UnscrambleTextAOrError(kScrambledSpanishWebAddress) : ProductWebAddress();
}

void OpenProductWebPage() { platform::OpenWebPage(ProductWebPageFor(LanguageCatalogue().GetLanguageSelected())); }

bool IsInternetConnected(bool valueOnError) {
  if (Override().active) return Override().answer.value_or(valueOnError);
  // Qt Network is reached through the network module, loaded at the first
  // question; without it no back-end loads.
  using modules::NetworkModule;
  static platform::ModuleTable<NetworkModule> module(modules::kNetworkModuleFile,
                                                     modules::kNetworkModuleEntry);
  const NetworkModule* network = module.Get();
  if (network == nullptr) return valueOnError;
  switch (network->reachability()) {
    case NetworkModule::kOnline:
      return true;
    case NetworkModule::kOffline:
      return false;
  }
  return valueOnError;
}

ScopedConnectionState::ScopedConnectionState(std::optional<bool> answer)
    : previous_active_(Override().active), previous_answer_(Override().answer) {
  Override().active = true;
  Override().answer = answer;
}

ScopedConnectionState::~ScopedConnectionState() {
  Override().active = previous_active_;
  Override().answer = previous_answer_;
}

}  // namespace folivant
