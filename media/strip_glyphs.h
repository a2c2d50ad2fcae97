#pragma once
// The pictures of the media strip's seven buttons, drawn in code like the
// toolbar's icons. The design draws them as characters of a symbol font;
// the desktop's fonts lack some of those symbols (pause, skip back, skip
// forward), which would show as identical empty boxes, so none of the
// seven depends on a font.
#include <QImage>

namespace folivant {

enum class StripGlyph { Play, Pause, Stop, Previous, Next, VolumeDown, VolumeUp };

// A square picture `pixels` wide in device pixels: dark strokes on a
// transparent ground, for the strip's buttons, which are always light.
// A size below 1 gives a null image.
QImage DrawStripGlyph(StripGlyph glyph, int pixels);

}  // namespace folivant
