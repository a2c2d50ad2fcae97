#pragma once
// The small desktop-windows layer the media-player drivers talk through,
// shaped like the calls they make: find a player's main window by its
// class, ask whether a window still exists, read its title, send it a
// message, press or release Ctrl, and start a program. On this desktop the
// players are reached over MPRIS (mpris_windows.h); tests use a recording
// fake.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folivant {

// A player's main window; 0 means none.
using PlayerWindow = std::uint64_t;

// The players' window classes.
inline constexpr std::string_view kWinampClass = "Winamp v1.x";
inline constexpr std::string_view kWinMediaClass = "WMPlayerApp";
inline constexpr std::string_view kSpotifyClass = "SpotifyMainWindow";

// Messages and keys the drivers send.
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmCommand = 0x0111;
inline constexpr std::uint32_t kWmUser = 0x0400;
inline constexpr std::int64_t kWinampSetVolume = 122;  // lParam of WM_USER
inline constexpr std::uint32_t kVkControl = 0x11;
inline constexpr std::uint32_t kVkSpace = 0x20;
inline constexpr std::uint32_t kVkLeft = 0x25;
inline constexpr std::uint32_t kVkUp = 0x26;
inline constexpr std::uint32_t kVkRight = 0x27;
inline constexpr std::uint32_t kVkDown = 0x28;
inline constexpr std::uint32_t kKeyEventKeyUp = 0x0002;

// WM_COMMAND ids of the two players driven by commands.
inline constexpr std::uint64_t kWinampPrevious = 40044;
inline constexpr std::uint64_t kWinampPlay = 40045;
inline constexpr std::uint64_t kWinampPause = 40046;
inline constexpr std::uint64_t kWinampStop = 40047;
inline constexpr std::uint64_t kWinampNext = 40048;
inline constexpr std::uint64_t kWinMediaPlayPause = 18808;
inline constexpr std::uint64_t kWinMediaStop = 18809;
inline constexpr std::uint64_t kWinMediaPrevious = 18810;
inline constexpr std::uint64_t kWinMediaNext = 18811;
inline constexpr std::uint64_t kWinMediaVolumeUp = 18815;
inline constexpr std::uint64_t kWinMediaVolumeDown = 18816;

// Results of starting a program: started, or not found; or given up (the
// reader pressed Escape while it was looked for): nothing was started and
// nothing is to be said.
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellStarted = 42;
inline constexpr int kShellGivenUp = 1223;

class PlayerWindows {
 public:
  virtual ~PlayerWindows() = default;
  // The first main window of that class; 0 when none.
  virtual PlayerWindow FindWindow(std::string_view window_class) = 0;
  // The window still exists.
  virtual bool IsWindow(PlayerWindow window) = 0;
  // The window's title; empty for a window that is gone.
  virtual std::u16string GetWindowText(PlayerWindow window) = 0;
  // Hands a message to the window; its answer is not waited for beyond a
  // short time limit and not used.
  virtual void SendMessage(PlayerWindow window, std::uint32_t message, std::uint64_t wparam,
                           std::int64_t lparam) = 0;
  // Presses (flags 0) or releases (kKeyEventKeyUp) a key.
  virtual void KeybdEvent(std::uint32_t virtual_key, std::uint32_t scan_code, std::uint32_t flags) = 0;
  // The player's volume as it last reported it, on Winamp's scale 0..255;
  // nothing when the player reports none.
  virtual std::optional<int> GetVolume(PlayerWindow window) = 0;
  // The scan code of a virtual key.
  virtual std::uint32_t MapVirtualKey(std::uint32_t virtual_key) = 0;
  // Starts the program registered under `name`: kShellStarted,
  // kShellFileNotFound when there is none, or kShellGivenUp.
  virtual int ShellExecute(std::string_view name) = 0;
};

}  // namespace folivant
