#include "imaging/page_filters.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/last_page_memory.h"
#include "app/product.h"
#include "imaging/page_pixels.h"
#include "platform/message_box.h"

namespace folivant {
namespace {

// The value of a line that holds one of the decimals first..last, exactly
// as the settings store them; anything else gives `neutral`.
int LineValue(const ConfigStore& config, int line, int first, int last, int neutral) {
  const std::string& text = config.Line(line);
  if (text.empty() || text.size() > 2) return neutral;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return neutral;
  if (text.size() == 2 && text[0] == '0') return neutral;
  const int value = std::stoi(text);
  return value >= first && value <= last ? value : neutral;
}

constexpr double kCutFractions[] = {0.0, 0.06, 0.11, 0.16};
constexpr double kMaxGains[] = {1.0, 1.2, 1.45, 1.8};
constexpr double kContrastFactors[] = {1.0, 1.15, 1.35, 1.9};
constexpr int kSmoothRadii[] = {0, 1, 2, 4};

// A library result: nullopt (not reachable) and 0 (the library wrote
// nothing) are errors of the step.
std::int32_t Require(std::optional<std::int32_t> result, const FilterLibrary& library,
                     const char* export_name, bool zero_is_error = true) {
  if (!result) throw PageImagingError(library.last_error());
  if (zero_is_error && *result == 0)
    throw PageImagingError(std::string(export_name) + " could not process the picture");
  return *result;
}

// Rows of the last, per-pixel steps are processed in bands of about this
// many pixels, small enough to stay in the processor's cache between the
// steps and the write into the picture.
constexpr std::size_t kBandPixels = 32 * 1024;

// How many threads share the last steps: one per processor, fewer for a
// small page, where starting threads costs more than the steps.
int TailThreadCount(int bands, std::size_t pixels) {
  constexpr std::size_t kPixelsPerThread = 512 * 1024;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t by_size = std::max<std::size_t>(1, pixels / kPixelsPerThread);
  return static_cast<int>(std::min<std::size_t>({processors, by_size, 16,
                                                 static_cast<std::size_t>(std::max(1, bands - 1))}));
}

// Runs work(part, first, end) over `total` units cut into `parts` runs of
// units, part 0 on the calling thread. The first exception of a part is
// raised again here once every part has ended.
void RunInParts(int parts, int total, const std::function<void(int, int, int)>& work) {
  if (total <= 0) return;
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
  auto run = [&](int part) {
    try {
      work(part, total * part / parts, total * (part + 1) / parts);
    } catch (...) {
      errors[static_cast<std::size_t>(part)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(parts));
  for (int part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(run, part);
    } catch (const std::system_error&) {
      run(part);  // no thread to be had: this one does the part
    }
  }
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

using PixelStep = std::function<std::optional<std::int32_t>(std::int32_t count,
                                                            const std::uint32_t* in,
                                                            std::uint32_t* out)>;

// The colour chain over `source` (width x height), written into `picture`.
// The steps that need the whole page (normalisation, smoothing) alternate
// between the two page buffers, so the library never gets one buffer as
// both source and destination; the per-pixel steps that end the chain
// (palette, saturation) run band by band and each band goes into the
// picture while it is still in the cache. Returns false, the picture
// untouched, when no step runs.
bool RunColourChain(const PageFilterSettings& s, FilterLibrary& library, int width, int height,
                    const std::uint32_t* source, PageFilterBuffers& buffers, QImage& picture,
                    QImage& previous) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::uint32_t* current = source;
  auto whole = [&](const char* name, auto call) {
    std::uint32_t* destination =
        current == buffers.first.data() ? buffers.second.Get(n) : buffers.first.Get(n);
    Require(call(current, destination), library, name);
    current = destination;
  };

  const bool normalise = s.normalise_level != 0 || s.contrast_level != 0 || s.brightness != 5;
  if (normalise) {
    // The saturation is applied inside the normalisation.
    whole("imfx_NormalizeColorsBrightSaturation", [&](const std::uint32_t* in, std::uint32_t* out) {
      return library.NormalizeColorsBrightSaturation(
          s.ContrastFactor(), s.BrightnessOffset(), s.SaturationFactor(), s.CutFraction(),
          s.CutFraction(), s.MaxGain(), static_cast<std::int32_t>(n), in, out);
    });
  }
  if (s.SmoothRadius() != 0) {
    whole("imfx_Smooth", [&](const std::uint32_t* in, std::uint32_t* out) {
      return library.Smooth(s.SmoothRadius(), width, height, in, out);
    });
  }

  std::vector<std::pair<const char*, PixelStep>> tail;
  if (s.palette_mode == 1)
    tail.emplace_back("imfx_GreyScale", [&](std::int32_t count, const std::uint32_t* in,
                                            std::uint32_t* out) {
      return library.GreyScale(count, in, out);
    });
  else if (s.palette_mode == 2)
    tail.emplace_back("imfx_BlackWhite", [&](std::int32_t count, const std::uint32_t* in,
                                             std::uint32_t* out) {
      return library.BlackWhite(count, in, out);
    });
  if (!normalise && s.SaturationFactor() != 0.0)
    tail.emplace_back("imfx_ChangeSaturation", [&](std::int32_t count, const std::uint32_t* in,
                                                   std::uint32_t* out) {
      return library.ChangeSaturation(count, in, s.SaturationFactor(), out);
    });
  if (current == source && tail.empty()) return false;

  const int band_rows = static_cast<int>(std::max<std::size_t>(1, kBandPixels / width));
  const std::size_t band_size = static_cast<std::size_t>(band_rows) * static_cast<std::size_t>(width);
  const int bands = (height + band_rows - 1) / band_rows;
  const int parts = TailThreadCount(bands, n);
  std::uint32_t* strips_a = tail.empty() ? nullptr : buffers.strip_a.Get(band_size * parts);
  std::uint32_t* strips_b = tail.size() < 2 ? nullptr : buffers.strip_b.Get(band_size * parts);
  // The chain writes into the picture itself when it is RGB32 and nothing
  // else shares it, otherwise into a new RGB32 picture that replaces it at
  // the end (the one replaced is kept in `previous`: the steps may have read
  // its memory).
  QImage fresh;
  QImage* target = &picture;
  if (picture.format() != QImage::Format_RGB32 || !picture.isDetached()) {
    fresh = QImage(width, height, QImage::Format_RGB32);
    if (fresh.isNull()) throw std::bad_alloc();
    target = &fresh;
  }
  // Rows are written through raw pointers taken here, once: the threads
  // below never touch the QImage itself.
  std::uint32_t* const rows_start = reinterpret_cast<std::uint32_t*>(target->bits());
  const std::ptrdiff_t stride = target->bytesPerLine() / 4;
  // Bands first .. end - 1 through the steps and into the picture, with the
  // strips of part `part`.
  auto run_bands = [&](int part, int first, int end) {
    std::uint32_t* band_a = strips_a == nullptr ? nullptr : strips_a + band_size * part;
    std::uint32_t* band_b = strips_b == nullptr ? nullptr : strips_b + band_size * part;
    for (int band = first; band < end; ++band) {
      const int y = band * band_rows;
      const int rows = std::min(band_rows, height - y);
      const auto count = static_cast<std::int32_t>(rows * width);
      const std::uint32_t* in = current + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (const auto& [name, step] : tail) {
        std::uint32_t* out = in == band_a ? band_b : band_a;
        Require(step(count, in, out), library, name);
        in = out;
      }
      WritePagePixelRows(rows_start + stride * y, stride, width, rows, in);
    }
  };
  // The first band runs alone: each band's steps run before it is written,
  // and a step that cannot run fails on the first band (an export that
  // cannot be reached), so a failure leaves the picture as it was. The
  // other bands are shared out between threads; every band is computed the
  // same whichever thread runs it.
  run_bands(0, 0, 1);
  RunInParts(parts, bands - 1, [&](int part, int first, int end) {
    run_bands(part, 1 + first, 1 + end);
  });
  if (target == &fresh) previous = std::exchange(picture, std::move(fresh));
  return true;
}

void SwitchOff(const PageFilterContext& context, bool crop_failed, const std::string& description) {
  if (crop_failed) {
    context.controls.UntickMarginCrop();
    context.config.ChangeLine(CfgReduceMargins, "0");
  }
  if (context.controls.ColourImprovementTicked()) {
    context.controls.SwitchOffColourImprovement();
    context.config.ChangeLine(CfgColourImprovement, "0");
  }
  const std::string message = context.catalogue.GetString("Error") + " " +
                              context.catalogue.GetString("FRM1_MENU_FILTERGENERIC") + ": " +
                              description;
  platform::ShowMessageBox(kProductName, message, platform::MsgIcon::Exclamation);
}

}  // namespace

void PageFilterBuffers::Release() {
  first.Release();
  second.Release();
  strip_a.Release();
  strip_b.Release();
}

double PageFilterSettings::CutFraction() const { return kCutFractions[normalise_level]; }
double PageFilterSettings::MaxGain() const { return kMaxGains[normalise_level]; }
double PageFilterSettings::ContrastFactor() const { return kContrastFactors[contrast_level]; }
int PageFilterSettings::SmoothRadius() const { return kSmoothRadii[smooth_level]; }
int PageFilterSettings::BrightnessOffset() const { return (brightness - 5) * 10; }
double PageFilterSettings::SaturationFactor() const {
  return saturation <= 5 ? (saturation - 5) * 0.2 : (saturation - 5) * 0.25;
}
bool PageFilterSettings::ColourNeutral() const {
  return saturation == 5 && brightness == 5 && smooth_level == 0 && contrast_level == 0 &&
         normalise_level == 0 && palette_mode == 0;
}

PageFilterSettings ReadPageFilterSettings(const ConfigStore& config, int palette_mode) {
  PageFilterSettings s;
  s.reduce_margins = LineValue(config, CfgReduceMargins, 0, 2, 0);
  s.auto_back_colour = config.Line(CfgAutoBackColour) != "0";
  s.normalise_level = LineValue(config, CfgNormaliseLevel, 0, 3, 0);
  s.contrast_level = LineValue(config, CfgContrastLevel, 0, 3, 0);
  s.smooth_level = LineValue(config, CfgSmoothLevel, 0, 3, 0);
  s.brightness = LineValue(config, CfgBrightness, 0, 10, 5);
  s.saturation = LineValue(config, CfgSaturation, 0, 10, 5);
  s.palette_mode = palette_mode >= 0 && palette_mode <= 2 ? palette_mode : 0;
  return s;
}

bool MarginCropApplies(const PageFilterSettings& settings, int document_kind,
                       const std::string& container_path) {
  if (settings.reduce_margins == 1) return true;
  if (settings.reduce_margins != 2 || document_kind != 2) return false;
  return HasComicExtension(container_path);
}

bool PageFiltersChangePages(const PageFilterContext& context) {
  const PageFilterSettings s = ReadPageFilterSettings(context.config, context.palette_mode);
  return MarginCropApplies(s, context.document_kind, context.container_path) ||
         (context.controls.ColourImprovementTicked() && !s.ColourNeutral());
}

PageFilterSnapshot SnapshotPageFilters(const PageFilterContext& context) {
  PageFilterSnapshot snapshot;
  snapshot.settings = ReadPageFilterSettings(context.config, context.palette_mode);
  snapshot.crop = MarginCropApplies(snapshot.settings, context.document_kind, context.container_path);
  snapshot.colour = context.controls.ColourImprovementTicked();
  return snapshot;
}

std::optional<PageFilterFailure> RunPageFilterSteps(QImage& picture, const PageFilterSnapshot& snapshot,
                                                    FilterLibrary& library, PageFilterBuffers* kept) {
  const PageFilterSettings& s = snapshot.settings;
  const bool crop = snapshot.crop;
  const bool colour = snapshot.colour;
  if (!crop && (!colour || s.ColourNeutral())) return std::nullopt;

  PageFilterBuffers call_buffers;
  PageFilterBuffers& buffers = colour && kept != nullptr ? *kept : call_buffers;
  // The picture a new one replaces stays alive to the end: the steps may
  // read its memory.
  QImage previous;
  bool crop_complete = !crop;
  PageFilterFailure failure;
  try {
    CheckPagePicture(picture);
    int width = picture.width(), height = picture.height();
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::uint32_t* pixels = PagePixelsInPlace(picture);
    if (pixels == nullptr) {
      std::uint32_t* copy = buffers.first.Get(n);
      ReadPagePixelsInto(picture, copy);
      pixels = copy;
    }
    if (crop) {
      std::uint32_t* cropped = buffers.second.Get(n);
      std::int32_t new_width = width, new_height = height;
      const std::int32_t keep = s.auto_back_colour ? 2 : 0;
      const std::int32_t cut = Require(
          library.CropMarg(width, height, pixels, 0.003, 0.1, 10, 4, keep, 0.003, 0.035,
                           1600, 3, &new_width, &new_height, cropped),
          library, "imfx_CropMarg", false);
      if (cut != 0) {
        if (new_width <= 0 || new_height <= 0 || new_width > width || new_height > height)
          throw PageImagingError("imfx_CropMarg gave an invalid size");
        previous = std::exchange(picture, PagePictureFromPixels(cropped, new_width, new_height));
        // The colour steps go on from the cropped pixels themselves.
        pixels = cropped;
        width = new_width;
        height = new_height;
      }
    }
    crop_complete = true;

    if (colour) RunColourChain(s, library, width, height, pixels, buffers, picture, previous);
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    failure.description = "Out of memory";
  } catch (const std::exception& e) {
    failure.description = e.what();
  }
  failure.crop_failed = crop && !crop_complete;
  return failure;
}

bool ApplyPageFilters(QImage& picture, const PageFilterContext& context) {
  const PageFilterSnapshot snapshot = SnapshotPageFilters(context);
  // Two whole pages of kept memory pay off only page after page of the
  // colour chain: with it off they are given back, and a crop alone works
  // in memory that lasts for this call.
  if (!snapshot.colour && context.buffers != nullptr) context.buffers->Release();
  const std::optional<PageFilterFailure> failure =
      RunPageFilterSteps(picture, snapshot, context.library, context.buffers);
  if (!failure) return true;
  SwitchOff(context, failure->crop_failed, failure->description);
  if (context.buffers != nullptr && !context.controls.ColourImprovementTicked()) context.buffers->Release();
  return false;
}

}  // namespace folivant
