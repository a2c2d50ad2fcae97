#pragma once
// The colour dialog of the program. Tests install an answerer that sees the
// starting colour and returns the colour chosen, or nothing for Cancel, so
// the dialog never blocks a test run.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace folivant::platform {

// Shows the colour dialog fully opened at `initial` (0x00BBGGRR, window
// order), owned by `parent`; the colour chosen in the same order, or
// nothing when cancelled. Its sixteen custom colours start black at every
// call.
std::optional<std::uint32_t> PickColour(std::uint32_t initial, QWidget* parent = nullptr);

using ColourDialogAnswerer = std::function<std::optional<std::uint32_t>(std::uint32_t initial)>;

// For tests: while alive, the dialog is not shown; each request's starting
// colour is recorded and answered with `answer`.
class ScopedColourDialogAnswerer {
 public:
  explicit ScopedColourDialogAnswerer(std::optional<std::uint32_t> answer);
  ~ScopedColourDialogAnswerer();
  ScopedColourDialogAnswerer(const ScopedColourDialogAnswerer&) = delete;
  ScopedColourDialogAnswerer& operator=(const ScopedColourDialogAnswerer&) = delete;

  const std::vector<std::uint32_t>& shown() const { return shown_; }

 private:
  std::vector<std::uint32_t> shown_;
  ColourDialogAnswerer previous_;
};

}  // namespace folivant::platform
