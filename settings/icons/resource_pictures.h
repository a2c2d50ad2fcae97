#pragma once
// The program's own pictures for the resource window, drawn with QPainter
// at the size their holders have: toolbar icons for light and dark bars,
// the style icons of the menus, the placeholders of pages that cannot be
// shown and the neutral window icon.
#include <QImage>

namespace folivant {

inline constexpr int kToolbarIconPixels = 26;  // 390 twips at 15 twips a pixel
inline constexpr int kStyleIconPixels = 16;    // 240 twips
inline constexpr int kNeutralIconPixels = 32;  // 480 twips

// Toolbar icon `number` (1 next page, 2 previous page, 3 automatic show,
// 4 full screen, 5 thumbnails, 6 double page, 7 change page pairs, 8 fit
// width and height, 9 fit width, 10 100 %, 11 zoom in, 12 zoom out,
// 13 magnifier, 14 image improvement, 15 page transitions, 16 rotate,
// 17 save rotated page): dark strokes for a light bar, light strokes with
// `for_dark_bar`. Transparent around the glyph. An unknown number gives an
// empty (transparent) icon of the same size.
QImage DrawToolbarIcon(int number, bool for_dark_bar);

enum class StyleIcon { Bat, Spider, Hulk, Pink, Sky, Custom };

// 16 x 16, transparent where the menu colour is to show through.
QImage DrawStyleIcon(StyleIcon icon);

// The placeholder of a page that cannot be shown; with `decoder_missing`
// the variant for a picture whose decoder is missing.
QImage DrawPagePlaceholder(bool decoder_missing);

// The neutral 32 x 32 icon that the hide-program key puts on the window.
QImage DrawNeutralIcon();

}  // namespace folivant
