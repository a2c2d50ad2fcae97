#include "imaging/picture_rotation.h"

#include <exception>
#include <new>
#include <utility>

#include "app/product.h"
#include "imaging/page_pixels.h"
#include "platform/message_box.h"

namespace folivant {
namespace {

// The own loop had started: a failure from here on is final.
class TurnFailed : public PageImagingError {
 public:
  using PageImagingError::PageImagingError;
};

void ShowRotationError(const std::string& description) {
  platform::ShowMessageBox(kProductName, description, platform::MsgIcon::Exclamation);
}

}  // namespace

bool RotatePicture(const QImage& source, QImage& target, int code, bool own_loop_only,
                   bool silent, FilterLibrary& library) {
  std::string description;
  bool final_error = own_loop_only;
  try {
    CheckPagePicture(source);
    const int w = source.width(), h = source.height();
    // The turn reads an RGB32 source's own rows (0xFFRRGGBB words, copied
    // as they are); any other layout is read into a copy first, with its
    // top byte cleared.
    PixelBuffer copy;
    const std::uint32_t* pixels = PagePixelsInPlace(source);
    if (pixels == nullptr) {
      copy = ReadPagePixels(source);
      pixels = copy.data();
    }
    const bool quarter = code != kTurnHalf;
    QImage turned(quarter ? h : w, quarter ? w : h, QImage::Format_RGB32);
    if (turned.isNull()) throw std::bad_alloc();
    // 32-bit rows have no gap, so the result's memory is one pixel array.
    auto* result = reinterpret_cast<std::uint32_t*>(turned.bits());
    // RotatePixels runs the own loop whenever the library gave no turn, so
    // a false result is the own loop's.
    if (!RotatePixels(library, code, w, h, pixels, result, own_loop_only)) throw TurnFailed(kCannotRotateError);
    // The copy's cleared top bytes become RGB32's 0xFF, row by row in place.
    if (!copy.empty()) WritePagePixelRows(turned, 0, turned.height(), result);
    target = std::move(turned);
    return true;
  } catch (const TurnFailed& e) {
    description = e.what();
    final_error = true;
  } catch (const std::bad_alloc&) {
    description = "Out of memory";
  } catch (const std::exception& e) {
    description = e.what();
  }
  if (!final_error) return RotatePicture(source, target, code, true, silent, library);
  if (!silent) ShowRotationError(description);
  target = source;
  return false;
}

void ApplyCachedRotation(int current_state, int wanted_state, QImage& picture,
                         std::uint8_t& rotation_state, const PictureTurn& turn) {
  // States count quarter turns, so any whole number names one of four; the
  // loops below would never meet a wanted state outside 0-3.
  int n = WrapQuarterTurns(current_state);
  const int w = WrapQuarterTurns(wanted_state);
  if (n == w) {
    rotation_state = static_cast<std::uint8_t>(n);
    return;
  }
  QImage turned;  // the scratch picture of each turn
  bool last_ok = true;
  auto make_turn = [&](int code) {
    last_ok = turn(picture, turned, code);
    if (last_ok) picture = turned;
    return last_ok;
  };
  if (n == 0 && w == 3 && make_turn(kTurnAnticlockwise)) n = StateAfterTurn(n, kTurnAnticlockwise);
  while (last_ok && (n < w || (n == 3 && w < 2))) {
    if (make_turn(kTurnClockwise)) n = StateAfterTurn(n, kTurnClockwise);
  }
  while (last_ok && n > w) {
    if (make_turn(kTurnAnticlockwise)) n = StateAfterTurn(n, kTurnAnticlockwise);
  }
  rotation_state = static_cast<std::uint8_t>(n);
}

void ApplyCachedRotation(int current_state, int wanted_state, QImage& picture,
                         std::uint8_t& rotation_state) {
  ApplyCachedRotation(current_state, wanted_state, picture, rotation_state,
                      [](const QImage& source, QImage& target, int code) {
                        return RotatePicture(source, target, code, false, false);
                      });
}

}  // namespace folivant
