#pragma once
// The image-improvement step of page loading: the margin crop and the colour
// chain (normalisation with contrast, brightness and saturation, smoothing,
// a grey or black-and-white palette, saturation alone), all through the
// filter library, as the configuration asks.
//
// When a step cannot run (the library or one of its exports is missing, a
// picture of fewer than 32 bits per pixel, no memory for a buffer) the
// options concerned are switched off, in the menus and in the configuration
// lines, and the reader is told once; later pages are then loaded without
// them. ApplyPageFilters reports these failures itself, so the library's
// ColourFilterFallback is not used on this path.
#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

#include "app/config_lines.h"
#include "imaging/filter_library.h"
#include "imaging/page_pixels.h"
#include "text/language.h"

namespace folivant {

// The filter settings decoded from their configuration lines. A line whose
// text is not one of its table's values reads as the neutral value, so no
// setting ever indexes outside its table.
struct PageFilterSettings {
  int reduce_margins = 0;       // line 290: 0 off, 1 every document, 2 comic containers
  bool auto_back_colour = false;  // line 232 not "0"
  int normalise_level = 0;      // line 87: 0-3
  int contrast_level = 0;       // line 88: 0-3
  int smooth_level = 0;         // line 89: 0-3
  int brightness = 5;           // line 212: 0-10, 5 neutral
  int saturation = 5;           // line 216: 0-10, 5 neutral
  int palette_mode = 0;         // 0 none, 1 grey scale, 2 black and white

  // Cut fraction for both ends of the histogram: 0, 0.06, 0.11, 0.16.
  double CutFraction() const;
  // Maximum gain of the normalisation: 1.0, 1.2, 1.45, 1.8.
  double MaxGain() const;
  // 1.0, 1.15, 1.35, 1.9.
  double ContrastFactor() const;
  // 0, 1, 2, 4.
  int SmoothRadius() const;
  // (brightness - 5) x 10: -50 to +50.
  int BrightnessOffset() const;
  // (saturation - 5) x 0.2 up to 5 (-1.0 to 0), (saturation - 5) x 0.25
  // above (0.25 to 1.25).
  double SaturationFactor() const;
  // Every colour setting neutral and no palette.
  bool ColourNeutral() const;

  bool operator==(const PageFilterSettings&) const = default;
};

// Reads the settings from `config` (lines 87-89, 212, 216, 232, 290) and
// the run's palette mode (out of 0-2 reads as 0).
PageFilterSettings ReadPageFilterSettings(const ConfigStore& config, int palette_mode);

// Whether the margin crop applies: line 290 "1", or "2" with a container
// open (DocumentKind 2) whose path ends in .cbr, .cba, .cbz or .cb7 (any
// case).
bool MarginCropApplies(const PageFilterSettings& settings, int document_kind,
                       const std::string& container_path);

// The main window's controls that the improvement step reads and switches
// off (the window owns them).
class PageFilterControls {
 public:
  virtual ~PageFilterControls() = default;
  // The tick of mnuNormColor: the colour stage runs only while it is set.
  virtual bool ColourImprovementTicked() const = 0;
  // Unticks mnuReduceMargin and mnuReduceMarginOnlyCb.
  virtual void UntickMarginCrop() = 0;
  // Unticks mnuNormColor and gives cmdFilter the back colour of cmdSig (the
  // look of a button that is off).
  virtual void SwitchOffColourImprovement() = 0;
};

// The working buffers of the colour chain. The owner of a context keeps
// one of these beside it so that page after page reuses the same memory
// instead of touching two fresh page-sized buffers each time; it releases
// them when a new document starts. ApplyPageFilters releases them itself
// whenever it finds the colour improvement off.
struct PageFilterBuffers {
  PixelWorkBuffer first, second;    // whole pages
  PixelWorkBuffer strip_a, strip_b;  // a band of rows of the last steps

  void Release();
};

struct PageFilterContext {
  ConfigStore& config;
  PageFilterControls& controls;
  const CLanguage& catalogue;
  FilterLibrary& library;
  int palette_mode = 0;           // the run's PaletteMode
  int document_kind = -1;         // DocumentKind
  std::string container_path;     // the page list's tag
  // Buffers kept between calls for the colour chain; null, and a margin
  // crop without the colour chain, use buffers of the call alone.
  PageFilterBuffers* buffers = nullptr;
};

// Whether ApplyPageFilters would change a page: the margin crop applies, or
// mnuNormColor is ticked with a colour setting that is not neutral.
bool PageFiltersChangePages(const PageFilterContext& context);

// What the improvement step reads of the program, taken at one moment, so
// that the steps themselves can run away from the interface thread.
struct PageFilterSnapshot {
  PageFilterSettings settings;
  bool crop = false;    // the margin crop applies
  bool colour = false;  // mnuNormColor is ticked

  bool operator==(const PageFilterSnapshot&) const = default;
};
PageFilterSnapshot SnapshotPageFilters(const PageFilterContext& context);

// Why the steps stopped: the library's or the memory's description, and
// whether the crop was the failing step.
struct PageFilterFailure {
  std::string description;
  bool crop_failed = false;
};

// The steps of `snapshot` on `picture`, touching nothing but the picture
// and `buffers` (null: buffers of this call alone; used only with the
// colour chain): no menu, line or message. Nothing on success or when
// there is nothing to do; the failure otherwise, the picture keeping the
// last stage that completed. Safe on any thread with buffers of its own.
std::optional<PageFilterFailure> RunPageFilterSteps(QImage& picture, const PageFilterSnapshot& snapshot,
                                                    FilterLibrary& library, PageFilterBuffers* buffers);

// Improves `picture`, a loaded page in its final orientation: the margin
// crop when it applies, then the colour chain while mnuNormColor is ticked.
// Returns true when the page was processed or nothing had to be done (the
// picture is then untouched). On an error returns false, after switching
// off the colour improvement (when ticked: menu, button, line 86 "0"), and
// the margin crop too when the crop was the failing step (menus, line 290
// "0"), and showing a warning: "<Error> <Improve image>: <description>".
// The picture then keeps the last stage that completed.
bool ApplyPageFilters(QImage& picture, const PageFilterContext& context);

}  // namespace folivant
