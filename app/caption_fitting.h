#pragma once
// Fitting the main window's caption into its title bar. The caption is the
// document or page name, the page numbers and a suffix; when it is too wide
// the name is cut and ends in "..", so the numbers and the suffix stay in
// sight.
//
// Widths are twips (1/1440 inch). The window manager draws the title bar, so
// its room is estimated from the title-bar font and the style's title-bar
// metrics; the fitting itself works on any text-width function, which keeps
// it testable without a screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QFont>

class QWidget;

namespace folivant {

// The width that never cuts: the answer when the room cannot be worked out.
inline constexpr std::int32_t kUnlimitedTitleWidth = 999999999;

// Width of a text in twips, or nullopt when it cannot be measured.
using TextWidthFn = std::function<std::optional<std::int64_t>(std::string_view)>;

struct FittedTitle {
  std::string text;
  // False when a measurement failed; `text` is then the uncut name followed
  // by the pages part.
  bool measured = true;
};

// The caption: the name (cut to the room left by pagesPart and the wider of
// the two suffixes, ending in ".." when cut; kept whole when they leave no
// room at all), then pagesPart, then suffix.
// A caller alternating between two suffixes passes the one shown now as
// `suffix` and the other as `alt_suffix`, so both captions cut the name alike.
FittedTitle FitTitleToWidth(const TextWidthFn& width, std::int64_t max_width, std::string_view name,
                            std::string_view pages_part, std::string_view suffix,
                            std::string_view alt_suffix);

// The room for the caption text: the inner width less the icon, three
// caption buttons and 200 twips. Caption height and button width are pixels,
// converted to whole twips first. kUnlimitedTitleWidth when the inputs are
// unusable.
std::int32_t MaxTitleWidthFromMetrics(double inner_width_twips, int caption_height_px,
                                      int caption_button_width_px, double twips_per_pixel_x);

// What the desktop tells about title bars.
struct NonClientMetrics {
  int caption_height_px = 0;  // 0 when nothing could be read
  int caption_button_width_px = 0;
  QFont caption_font;
  QFont message_font;
};

// Reads the title-bar and message fonts and the title-bar size for `form`
// (null: the application's style and the primary screen).
NonClientMetrics ReadNonClientMetrics(const QWidget* form);

// The caption font (or the message font when `message_font`) of `metrics`, no
// larger than `max_points`. Pixel sizes are turned into points with
// `dpi_y`. Unreadable metrics give the application's default font.
QFont NonClientFontFrom(const NonClientMetrics& metrics, bool message_font, double max_points,
                        double dpi_y);

// The same for a window, from the desktop's current metrics.
QFont GetNonClientFont(const QWidget* form, bool message_font, double max_points);

// The room for the caption text of `form` in twips.
std::int32_t GetMaxTitleWidth(const QWidget* form);

// Fits the caption for `form`, measured in the title-bar font. When a
// measurement fails the form's caption is set to name and pagesPart, and that
// text is returned.
std::string FitTitleToWidth(QWidget* form, std::int64_t max_width, std::string_view name,
                            std::string_view pages_part, std::string_view suffix,
                            std::string_view alt_suffix);

}  // namespace folivant
