#pragma once
// The pictures of the library dialog's picture buttons: the rating chart,
// delete file and rename file. They are drawn with QPainter like the
// program's other icons (settings/icons), in dark strokes on a transparent
// ground so the button face shows through.
#include <QImage>

namespace folivant {

// 16 x 16: fits the dialog's lowest picture button (315 twips, 21 pixels at
// 15 twips a pixel) with its frame.
inline constexpr int kSearchButtonIconPixels = 16;

enum class SearchButtonPicture { RatingChart, DeleteFile, RenameFile };

QImage DrawSearchButtonPicture(SearchButtonPicture picture);

}  // namespace folivant
