#pragma once
// What the media-player drivers need of the program around them: the
// failure box and the wait with the interface running.
#include <string>

namespace folivant {

class MediaHost {
 public:
  virtual ~MediaHost() = default;
  // The modal "cannot connect" box (exclamation, OK only) with that title;
  // its text is the catalogue's FRMMSGBOX_WINAMPNOTOPENED.
  virtual void ShowNoPlayerBox(const std::string& title) = 0;
  // Waits with the event loop running.
  virtual void PauseWithEvents(float seconds) = 0;
};

// The program's own: the box through the platform's message box (which
// takes the always-on-top windows down meanwhile), the text from the
// program's catalogue, the wait of app/window_helpers.h.
MediaHost& ProgramMediaHost();

}  // namespace folivant
