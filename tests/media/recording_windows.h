#pragma once
// A recording stand-in for the desktop-windows layer and the drivers' host:
// windows are numbers with a class and a title, and every call that reaches
// a player (messages, key events, program starts), every box and every wait
// is written to one log in order.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "media/player_windows.h"
#include "media/media_host.h"

namespace folivant::testing {

class RecordingWindows final : public PlayerWindows, public MediaHost {
 public:
  struct Window {
    std::string window_class;
    std::u16string title;
  };
  std::map<PlayerWindow, Window> windows;  // the windows that exist
  std::vector<std::string> log;
  // What starting a program returns, and the window it opens (0 none).
  int shell_result = kShellStarted;
  std::map<std::string, std::pair<PlayerWindow, std::string>> opens;
  int text_reads = 0;
  // The volume each window reports (0..255); windows not listed report none.
  std::map<PlayerWindow, int> volumes;

  PlayerWindow FindWindow(std::string_view window_class) override {
    for (const auto& [handle, window] : windows)
      if (window.window_class == window_class) return handle;
    return 0;
  }
  bool IsWindow(PlayerWindow window) override { return window != 0 && windows.count(window) != 0; }
  std::u16string GetWindowText(PlayerWindow window) override {
    ++text_reads;
    const auto it = windows.find(window);
    return it == windows.end() ? std::u16string() : it->second.title;
  }
  void SendMessage(PlayerWindow window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) override {
    log.push_back("send " + std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(wparam) +
                  " " + std::to_string(lparam));
  }
  void KeybdEvent(std::uint32_t virtual_key, std::uint32_t scan_code, std::uint32_t flags) override {
    log.push_back("key " + std::to_string(virtual_key) + " " + std::to_string(scan_code) + " " +
                  std::to_string(flags));
  }
  // Scan codes of a common keyboard.
  std::uint32_t MapVirtualKey(std::uint32_t vk) override {
    switch (vk) {
      case kVkControl: return 0x1D;
      case kVkSpace: return 0x39;
      case kVkLeft: return 0x4B;
      case kVkUp: return 0x48;
      case kVkRight: return 0x4D;
      case kVkDown: return 0x50;
      default: return 0;
    }
  }
  std::optional<int> GetVolume(PlayerWindow window) override {
    const auto it = volumes.find(window);
    if (it == volumes.end()) return std::nullopt;
    return it->second;
  }
  int ShellExecute(std::string_view name) override {
    log.push_back("start " + std::string(name));
    if (during_start) during_start();
    if (const auto it = opens.find(std::string(name)); it != opens.end() && shell_result == kShellStarted)
      windows[it->second.first] = {it->second.second, u""};
    return shell_result;
  }
  void ShowNoPlayerBox(const std::string& title) override { log.push_back("box " + title); }
  void PauseWithEvents(float seconds) override {
    log.push_back("wait " + std::to_string(seconds).substr(0, 3));
    if (during_wait) during_wait();
  }
  std::function<void()> during_wait;
  // Runs inside ShellExecute, where the real layer looks for the program
  // with the event loop running.
  std::function<void()> during_start;
};

// Hands every call to a recording layer owned elsewhere, for owners that
// take the layer over.
class ForwardWindows final : public PlayerWindows {
 public:
  explicit ForwardWindows(PlayerWindows& to) : to_(to) {}
  PlayerWindow FindWindow(std::string_view c) override { return to_.FindWindow(c); }
  bool IsWindow(PlayerWindow w) override { return to_.IsWindow(w); }
  std::u16string GetWindowText(PlayerWindow w) override { return to_.GetWindowText(w); }
  void SendMessage(PlayerWindow w, std::uint32_t m, std::uint64_t wp, std::int64_t lp) override {
    to_.SendMessage(w, m, wp, lp);
  }
  void KeybdEvent(std::uint32_t vk, std::uint32_t scan, std::uint32_t flags) override {
    to_.KeybdEvent(vk, scan, flags);
  }
  std::uint32_t MapVirtualKey(std::uint32_t vk) override { return to_.MapVirtualKey(vk); }
  std::optional<int> GetVolume(PlayerWindow w) override { return to_.GetVolume(w); }
  int ShellExecute(std::string_view name) override { return to_.ShellExecute(name); }

 private:
  PlayerWindows& to_;
};

}  // namespace folivant::testing
