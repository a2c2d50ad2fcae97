#pragma once
// The program's side of the filter library libimfx.so.
//
// The library is loaded by name when an export is first needed (beside the
// executable first, then through the normal library search) and each export
// is bound at its first call. Every pixel call passes FilterCallGuard first.
// When the library or an export cannot be reached the call reports it
// instead of running: rotation then turns the pixels with the program's own
// loop (RotatePixels), and the colour filters are switched off with a
// message through the ColourFilterFallback the caller sets.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime_module.h"

namespace folivant {

// What the program does when a colour filter cannot reach the library.
class ColourFilterFallback {
 public:
  virtual ~ColourFilterFallback() = default;
  // The interface text for a catalogue key (the text catalogue's GetString).
  virtual std::string GetString(const std::string& key) = 0;
  // Switches the colour filters off and shows `message`, which is the
  // catalogue's "ERROR", a blank, "FRM1_MENU_FILTERGENERIC", ": " and the
  // platform's description of what is missing. `export_name` tells which
  // filter failed (the margin crop switches off more than the colours).
  virtual void SwitchOffColourFilters(const std::string& export_name,
                                      const std::string& message) = 0;
};

class FilterLibrary {
 public:
  static constexpr const char* kFileName = "libimfx.so";

  // Beside the running executable, then the bare file name (the dynamic
  // linker's normal search).
  static std::vector<std::string> DefaultCandidates();

  explicit FilterLibrary(std::vector<std::string> candidates = DefaultCandidates());
  ~FilterLibrary();
  FilterLibrary(const FilterLibrary&) = delete;
  FilterLibrary& operator=(const FilterLibrary&) = delete;

  // Not owned; nullptr (the default) reports nothing.
  void SetColourFilterFallback(ColourFilterFallback* fallback);

  // Each call returns the export's result, or nullopt when the library or
  // the export cannot be reached (last_error() then describes why).
  // Rotation and the background colour report nothing else; the colour
  // filters also go through the fallback.
  std::optional<std::int32_t> Rotate(std::int32_t kind, std::int32_t width, std::int32_t height,
                                     const std::uint32_t* source, std::uint32_t* destination);
  std::optional<std::int32_t> AverageBackColour(double band, double inset, double tolerance,
                                                std::int32_t width, std::int32_t height,
                                                const std::uint32_t* pixels);

  std::optional<std::int32_t> GreyScale(std::int32_t count, const std::uint32_t* source,
                                        std::uint32_t* destination);
  std::optional<std::int32_t> BlackWhite(std::int32_t count, const std::uint32_t* source,
                                         std::uint32_t* destination);
  std::optional<std::int32_t> ChangeSaturation(std::int32_t count, const std::uint32_t* source,
                                               double factor, std::uint32_t* destination);
  std::optional<std::int32_t> Smooth(std::int32_t radius, std::int32_t width, std::int32_t height,
                                     const std::uint32_t* source, std::uint32_t* destination);
  std::optional<std::int32_t> NormalizeColorsBrightSaturation(
      double contrast, std::int32_t brightness, double saturation, double low_cut,
      double high_cut, double max_gain, std::int32_t count, const std::uint32_t* source,
      std::uint32_t* destination);
  std::optional<std::int32_t> CropMarg(std::int32_t width, std::int32_t height,
                                       const std::uint32_t* source, double scan_start,
                                       double scan_spread, std::int32_t scan_count,
                                       std::int32_t min_steps, std::int32_t keep_pixels,
                                       double step_fraction, double block_fraction,
                                       double threshold, std::int32_t edge_factor,
                                       std::int32_t* new_width, std::int32_t* new_height,
                                       std::uint32_t* destination);

  // The platform's description of the last failure to reach the library.
  std::string last_error() const;
  // The file the library was loaded from; empty while it is not loaded.
  std::string loaded_path() const;

 private:
  enum Export {
    kRotate, kAverageBackColour, kGreyScale, kBlackWhite, kChangeSaturation, kSmooth,
    kNormalizeColorsBrightSaturation, kCropMarg, kExportCount
  };
  // The bound address of an export, or nullptr (last_error_ set).
  void* Bind(Export which);
  // Bind() for a colour filter: a failure also goes to the fallback.
  void* BindColourFilter(Export which);

  platform::RuntimeModule module_;
  mutable std::mutex mutex_;
  void* bound_[kExportCount] = {};
  std::string last_error_;
  ColourFilterFallback* fallback_ = nullptr;
};

// The library instance the program uses (default candidates).
FilterLibrary& ProgramFilterLibrary();

// The program's own turn of a pixel array: code 1 a quarter turn
// anticlockwise, 2 clockwise (both give rows `height` pixels long), 3 a half
// turn. False, with nothing written, for any other code or for sides that
// are not positive or whose product does not fit a 32-bit count.
bool RotatePixelsOwnLoop(int code, std::int32_t width, std::int32_t height,
                         const std::uint32_t* source, std::uint32_t* destination);

// Turns the pixels through the library, ignoring every failure to reach it;
// a half turn the library does not give is tried as two library quarter
// turns; what the library does not turn is turned by the own loop (at once
// when `own_loop_only`). True when the destination holds the turned pixels.
bool RotatePixels(FilterLibrary& library, int code, std::int32_t width, std::int32_t height,
                  const std::uint32_t* source, std::uint32_t* destination, bool own_loop_only);

}  // namespace folivant
