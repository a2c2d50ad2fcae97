#include "imaging/page_filters.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <optional>
#include <utility>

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

// The colour chain over `pixels` (width x height): the buffers it produces
// alternate between two, so the library never gets one buffer as both
// source and destination and no step touches fresh memory beyond the
// second buffer. Returns the buffer that holds the result, or nullptr when
// no step ran.
const PixelBuffer* RunColourChain(const PageFilterSettings& s, FilterLibrary& library,
                                  int width, int height, PixelBuffer& pixels,
                                  PixelBuffer& spare) {
  const std::int32_t n = width * height;
  PixelBuffer* last = nullptr;
  auto step = [&](const char* name, auto call) {
    PixelBuffer& source = last != nullptr ? *last : pixels;
    PixelBuffer& destination = &source == &pixels ? spare : pixels;
    if (destination.size() != source.size()) destination.resize(source.size());
    Require(call(source.data(), destination.data()), library, name);
    last = &destination;
  };
  auto palette = [&] {
    if (s.palette_mode == 1)
      step("imfx_GreyScale", [&](const std::uint32_t* in, std::uint32_t* out) {
        return library.GreyScale(n, in, out);
      });
    else if (s.palette_mode == 2)
      step("imfx_BlackWhite", [&](const std::uint32_t* in, std::uint32_t* out) {
        return library.BlackWhite(n, in, out);
      });
  };
  auto smooth = [&] {
    step("imfx_Smooth", [&](const std::uint32_t* in, std::uint32_t* out) {
      return library.Smooth(s.SmoothRadius(), width, height, in, out);
    });
  };
  auto saturation = [&] {
    if (s.SaturationFactor() == 0.0) return;
    step("imfx_ChangeSaturation", [&](const std::uint32_t* in, std::uint32_t* out) {
      return library.ChangeSaturation(n, in, s.SaturationFactor(), out);
    });
  };

  if (s.normalise_level != 0 || s.contrast_level != 0 || s.brightness != 5) {
    // The saturation is applied inside the normalisation.
    step("imfx_NormalizeColorsBrightSaturation", [&](const std::uint32_t* in, std::uint32_t* out) {
      return library.NormalizeColorsBrightSaturation(
          s.ContrastFactor(), s.BrightnessOffset(), s.SaturationFactor(), s.CutFraction(),
          s.CutFraction(), s.MaxGain(), n, in, out);
    });
    if (s.SmoothRadius() != 0) smooth();
    palette();
  } else if (s.SmoothRadius() == 0) {
    palette();
    saturation();
  } else {
    smooth();
    palette();
    saturation();
  }
  return last;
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
  const std::size_t slash = container_path.find_last_of('/');
  const std::size_t dot = container_path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = container_path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "cbr" || extension == "cba" || extension == "cbz" || extension == "cb7";
}

bool ApplyPageFilters(QImage& picture, const PageFilterContext& context) {
  const PageFilterSettings s = ReadPageFilterSettings(context.config, context.palette_mode);
  const bool crop = MarginCropApplies(s, context.document_kind, context.container_path);
  const bool colour = context.controls.ColourImprovementTicked();
  if (!crop && (!colour || s.ColourNeutral())) return true;

  FilterLibrary& library = context.library;
  bool crop_complete = !crop;
  std::string description;
  try {
    PixelBuffer pixels = ReadPagePixels(picture);
    int width = picture.width(), height = picture.height();
    PixelBuffer spare;
    if (crop) {
      spare.resize(pixels.size());
      std::int32_t new_width = width, new_height = height;
      const std::int32_t keep = s.auto_back_colour ? 2 : 0;
      const std::int32_t cut = Require(
          library.CropMarg(width, height, pixels.data(), 0.003, 0.1, 10, 4, keep, 0.003, 0.035,
                           1600, 3, &new_width, &new_height, spare.data()),
          library, "imfx_CropMarg", false);
      if (cut != 0) {
        if (new_width <= 0 || new_height <= 0 || new_width > width || new_height > height)
          throw PageImagingError("imfx_CropMarg gave an invalid size");
        picture = PagePictureFromPixels(spare.data(), new_width, new_height);
        // The colour steps go on from the cropped pixels themselves.
        spare.resize(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height));
        std::swap(pixels, spare);
        width = new_width;
        height = new_height;
      }
    }
    crop_complete = true;

    if (colour) {
      const PixelBuffer* result = RunColourChain(s, library, width, height, pixels, spare);
      if (result != nullptr) picture = PagePictureFromPixels(result->data(), width, height);
    }
    return true;
  } catch (const std::bad_alloc&) {
    description = "Out of memory";
  } catch (const std::exception& e) {
    description = e.what();
  }
  SwitchOff(context, crop && !crop_complete, description);
  return false;
}

}  // namespace folivant
