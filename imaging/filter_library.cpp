/*
 * Passes pixel buffers to the exports of a filter library loaded at run time and keeps a built-in
 * pixel turn for when that library does not deliver. A wrapper call gets its export's address
 * through Bind, casts it to the matching function type and forwards its arguments behind
 * FilterCallGuard, or gives nullopt when there is no address. Bound addresses, the last error text
 * and the fallback pointer are shared between threads under mutex_. RotatePixels sits on top: it
 * tries the library first and ends in RotatePixelsOwnLoop.
 */
#include "imaging/filter_library.h"

#include <algorithm>
#include <new>

#include "filters/imfx.h"

namespace folivant {
namespace {

// Indexed by the Export enum, so the order here must follow the enum's exactly. A swapped pair
// would still bind, but the address would then be cast to another export's function type and
// called with the wrong arguments.
constexpr const char* kExportNames[] = {
    "imfx_Rotate",     "imfx_AverageBackColour", "imfx_GreyScale",
    "imfx_BlackWhite", "imfx_ChangeSaturation",  "imfx_Smooth",
    "imfx_NormalizeColorsBrightSaturation",      "imfx_CropMarg",
};

}  // namespace

std::vector<std::string> FilterLibrary::DefaultCandidates() {
  return platform::RuntimeModule::CandidatesFor(kFileName);
}

FilterLibrary::FilterLibrary(std::vector<std::string> candidates)
    : module_(kFileName, std::move(candidates)) {}

FilterLibrary::~FilterLibrary() = default;

// The fallback must outlive its use here: BindColourFilter copies the pointer under the lock and
// calls it after releasing the lock, so a call already under way can still use the old object
// after this returns.
void FilterLibrary::SetColourFilterFallback(ColourFilterFallback* fallback) {
  std::lock_guard<std::mutex> lock(mutex_);
  fallback_ = fallback;
}

// Returns a copy, since another thread's failed Bind may rewrite the string. An export that is
// already bound returns early from Bind without touching the text, so read it only after a call
// gave nullopt.
std::string FilterLibrary::last_error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_error_;
}

std::string FilterLibrary::loaded_path() const { return module_.loaded_path(); }

// The lock covers the lookup as well as the table, so two threads needing the same export for the
// first time do not look it up at once. Callers must not hold mutex_, which is not recursive.
void* FilterLibrary::Bind(Export which) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bound_[which] != nullptr) return bound_[which];
  // A library that is missing now may be installed later: the module tries
  // a failed load again at the next call.
  void* address = module_.Symbol(kExportNames[which], &last_error_);
  // Only a found address is stored; a stored nullptr would look the same as an export not yet
  // tried.
  if (address != nullptr) bound_[which] = address;
  return address;
}

void* FilterLibrary::BindColourFilter(Export which) {
  void* address = Bind(which);
  if (address != nullptr) return address;
  ColourFilterFallback* fallback;
  std::string description;
  {
    // Bind has released the mutex by now, so it is taken again to copy what the report needs.
    std::lock_guard<std::mutex> lock(mutex_);
    fallback = fallback_;
    description = last_error_;
  }
  // Runs without the lock, so the fallback may itself call last_error() or
  // SetColourFilterFallback() without deadlocking. Nothing remembers that a failure was reported:
  // each further failing call reports again.
  if (fallback != nullptr) {
    std::string message = fallback->GetString("ERROR") + " " +
                          fallback->GetString("FRM1_MENU_FILTERGENERIC") + ": " + description;
    fallback->SwitchOffColourFilters(kExportNames[which], message);
  }
  return nullptr;
}

std::optional<std::int32_t> FilterLibrary::Rotate(std::int32_t kind, std::int32_t width,
                                                  std::int32_t height,
                                                  const std::uint32_t* source,
                                                  std::uint32_t* destination) {
  // Uses plain Bind, so a failure stays silent and RotatePixels can go on to its other ways of
  // turning.
  auto fn = reinterpret_cast<imfx_Rotate_fn>(Bind(kRotate));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, kind, width, height, source, destination);
}

std::optional<std::int32_t> FilterLibrary::AverageBackColour(double band, double inset,
                                                             double tolerance, std::int32_t width,
                                                             std::int32_t height,
                                                             const std::uint32_t* pixels) {
  auto fn = reinterpret_cast<imfx_AverageBackColour_fn>(Bind(kAverageBackColour));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, band, inset, tolerance, width, height, pixels);
}

std::optional<std::int32_t> FilterLibrary::GreyScale(std::int32_t count,
                                                     const std::uint32_t* source,
                                                     std::uint32_t* destination) {
  auto fn = reinterpret_cast<imfx_GreyScale_fn>(BindColourFilter(kGreyScale));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, count, source, destination);
}

std::optional<std::int32_t> FilterLibrary::BlackWhite(std::int32_t count,
                                                      const std::uint32_t* source,
                                                      std::uint32_t* destination) {
  auto fn = reinterpret_cast<imfx_BlackWhite_fn>(BindColourFilter(kBlackWhite));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, count, source, destination);
}

std::optional<std::int32_t> FilterLibrary::ChangeSaturation(std::int32_t count,
                                                            const std::uint32_t* source,
                                                            double factor,
                                                            std::uint32_t* destination) {
  auto fn = reinterpret_cast<imfx_ChangeSaturation_fn>(BindColourFilter(kChangeSaturation));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, count, source, factor, destination);
}

std::optional<std::int32_t> FilterLibrary::Smooth(std::int32_t radius, std::int32_t width,
                                                  std::int32_t height,
                                                  const std::uint32_t* source,
                                                  std::uint32_t* destination) {
  auto fn = reinterpret_cast<imfx_Smooth_fn>(BindColourFilter(kSmooth));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, radius, width, height, source, destination);
}

std::optional<std::int32_t> FilterLibrary::NormalizeColorsBrightSaturation(
    double contrast, std::int32_t brightness, double saturation, double low_cut,
    double high_cut, double max_gain, std::int32_t count, const std::uint32_t* source,
    std::uint32_t* destination) {
  // The cast is not checked at run time: the function type from imfx.h must agree with the
  // library's export in argument order and types.
  auto fn = reinterpret_cast<imfx_NormalizeColorsBrightSaturation_fn>(
      BindColourFilter(kNormalizeColorsBrightSaturation));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, contrast, brightness, saturation, low_cut, high_cut, max_gain,
            count, source, destination);
}

std::optional<std::int32_t> FilterLibrary::CropMarg(
    std::int32_t width, std::int32_t height, const std::uint32_t* source, double scan_start,
    double scan_spread, std::int32_t scan_count, std::int32_t min_steps,
    std::int32_t keep_pixels, double step_fraction, double block_fraction, double threshold,
    std::int32_t edge_factor, std::int32_t* new_width, std::int32_t* new_height,
    std::uint32_t* destination) {
  auto fn = reinterpret_cast<imfx_CropMarg_fn>(BindColourFilter(kCropMarg));
  if (fn == nullptr) return std::nullopt;
  return fn(FilterCallGuard, width, height, source, scan_start, scan_spread, scan_count,
            min_steps, keep_pixels, step_fraction, block_fraction, threshold, edge_factor,
            new_width, new_height, destination);
}

// Built at the first call, which C++ makes thread-safe for a local static, and shared by all
// callers from then on, including its bound addresses and its fallback.
FilterLibrary& ProgramFilterLibrary() {
  static FilterLibrary library;
  return library;
}

// Source and destination must be separate arrays of width * height pixels, because pixels are
// written while others are still to be read. For a 3 by 2 picture with rows a b c and d e f, code
// 1 gives rows c f, b e, a d; code 2 gives d a, e b, f c; code 3 gives f e d, c b a.
bool RotatePixelsOwnLoop(int code, std::int32_t width, std::int32_t height,
                         const std::uint32_t* source, std::uint32_t* destination) {
  if (code < 1 || code > 3) return false;
  if (width <= 0 || height <= 0) return false;
  // Widened before multiplying, so the product cannot overflow: 46340 squared still passes the
  // limit, 46341 squared is refused.
  const std::int64_t w = width, h = height;
  if (w * h > INT32_MAX) return false;
  if (code == 3) {  // the array reversed
    // Starts one past the last pixel, which is why the loop steps back before each read.
    const std::uint32_t* s = source + w * h;
    for (std::int64_t k = 0; k < w * h; ++k) destination[k] = *--s;
    return true;
  }
  // A quarter turn reads the source down its columns. Walking the whole
  // picture that way touches a new cache line for every pixel, so the turn
  // is made in square tiles whose source rows stay in the cache while the
  // tile's destination rows are written.
  constexpr std::int64_t kTile = 64;
  for (std::int64_t i0 = 0; i0 < w; i0 += kTile) {
    // The last tile is cut at the edge: with w = 100 the tiles cover 0 to 63 and 64 to 99.
    const std::int64_t i1 = std::min(i0 + kTile, w);
    for (std::int64_t c0 = 0; c0 < h; c0 += kTile) {
      const std::int64_t c1 = std::min(c0 + kTile, h);
      for (std::int64_t i = i0; i < i1; ++i) {
        std::uint32_t* out = destination + i * h;
        if (code == 1) {  // row i is source column w - 1 - i, read from the top
          const std::uint32_t* column = source + (w - 1 - i);
          for (std::int64_t c = c0; c < c1; ++c) out[c] = column[c * w];
        } else {  // row i is source column i, read from the bottom
          const std::uint32_t* column = source + (h - 1) * w + i;
          for (std::int64_t c = c0; c < c1; ++c) out[c] = column[-c * w];
        }
      }
    }
  }
  return true;
}

bool RotatePixels(FilterLibrary& library, int code, std::int32_t width, std::int32_t height,
                  const std::uint32_t* source, std::uint32_t* destination, bool own_loop_only) {
  if (!own_loop_only) {
    // A missing export (nullopt) and any result other than 1 count alike as not turned.
    if (library.Rotate(code, width, height, source, destination).value_or(0) == 1) return true;
    // The sides are checked before the buffer is sized, as a negative side would turn into a huge
    // size_t.
    if (code == 3 && width > 0 && height > 0 &&
        static_cast<std::int64_t>(width) * height <= INT32_MAX) {
      try {
        std::vector<std::uint32_t> turned(static_cast<std::size_t>(width) * height);
        if (library.Rotate(1, width, height, source, turned.data()).value_or(0) == 1 &&
            library.Rotate(1, height, width, turned.data(), destination).value_or(0) == 1)
          return true;
      } catch (const std::bad_alloc&) {
        // Falls through to the own loop, which needs no buffer.
      }
    }
  }
  // Overwrites every destination pixel when it accepts the code and sides, so leftovers of a
  // failed library attempt do not matter.
  return RotatePixelsOwnLoop(code, width, height, source, destination);
}

}  // namespace folivant
