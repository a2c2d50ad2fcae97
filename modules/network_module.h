#pragma once
// The interface of libfolivant_network.so, the module that holds every call
// into Qt Network: what the desktop's network-information back-end says
// about the connection to the internet.
namespace folivant::modules {

struct NetworkModule {
  static constexpr int kVersion = 1;
  enum Reachability : int { kNoBackend = 0, kUnknown = 1, kOnline = 2, kOffline = 3 };
  int version;
  // The back-end's answer (kOffline also for a connection to the local
  // network or site only), loading the default back-end at the first call;
  // kNoBackend when none loads. On the interface thread only.
  int (*reachability)() noexcept;
};

inline constexpr char kNetworkModuleFile[] = "libfolivant_network.so";
inline constexpr char kNetworkModuleEntry[] = "folivant_network_module";

}  // namespace folivant::modules
