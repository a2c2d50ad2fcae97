#pragma once
// Quarter and half turns of page pictures.
//
// RotatePicture turns a picture through the filter library and, where the
// library gives no result (missing, or refusing), through the program's own
// pixel loop. ApplyCachedRotation turns a cached page from one rotation
// state to another by quarter turns and records the state really reached.
#include <cstdint>
#include <functional>

#include <QImage>

#include "imaging/filter_library.h"
#include "imaging/rotation_numbering.h"

namespace folivant {

// The description of a turn that could not be made (an unknown code, or
// sides too large for a 32-bit pixel count).
inline constexpr const char kCannotRotateError[] = "Cannot rotate, check libimfx.so library";

// Turns `source` by `code` (1 a quarter turn anticlockwise, 2 clockwise, 3 a
// half turn) into `target`, an RGB32 picture; a quarter turn swaps width and
// height. `source` is never changed and may be the same object as `target`
// only when the caller does not need the unturned picture on failure.
//
// The library is tried first unless `own_loop_only`; a half turn it does
// not give is tried as two library quarter turns; the own loop does what
// the library did not. An error before the own loop started (a picture of
// fewer than 32 bits per pixel, a buffer that cannot be had) runs the whole
// turn once more with the own loop only. When that fails too, or when the
// own loop cannot turn (code outside 1-3), the target gets the unturned
// source, a warning box shows the error's description unless `silent`, and
// the result is false.
bool RotatePicture(const QImage& source, QImage& target, int code, bool own_loop_only,
                   bool silent, FilterLibrary& library = ProgramFilterLibrary());

// One turn of a picture into a second one, shaped like RotatePicture with
// its messages shown; false leaves the picture as it was.
using PictureTurn = std::function<bool(const QImage& source, QImage& target, int code)>;

// Turns `picture` from rotation state `current_state` to `wanted_state`
// (clockwise quarter turns from the page as loaded; 3 is a quarter turn
// anticlockwise; other values count modulo 4) by quarter turns: 0 -> 3 and
// 1 -> 0, 2 -> 1, 3 -> 2 one anticlockwise turn each, 2 -> 0 two, every
// other change clockwise turns (3 -> 1 two clockwise). The first failed turn
// ends the turning; `rotation_state` then holds the state reached by the
// turns really made, and `picture` shows exactly that state.
void ApplyCachedRotation(int current_state, int wanted_state, QImage& picture,
                         std::uint8_t& rotation_state, const PictureTurn& turn);

// The same through RotatePicture with the program's filter library.
void ApplyCachedRotation(int current_state, int wanted_state, QImage& picture,
                         std::uint8_t& rotation_state);

}  // namespace folivant
