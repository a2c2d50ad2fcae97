#include "app/caption_fitting.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rounding.h"
#include "platform/shown_text.h"
#include "platform/twips.h"

namespace folivant {
namespace {

// Drops the last whole UTF-8 character (a lead byte and its continuation
// bytes), so a cut name never ends inside a character.
void DropLastCharacter(std::string& text) {
  if (text.empty()) return;
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
}

const QScreen* ScreenOf(const QWidget* form) {
  if (form != nullptr && form->screen() != nullptr) return form->screen();
  return QGuiApplication::primaryScreen();
}


}  // namespace

FittedTitle FitTitleToWidth(const TextWidthFn& width, std::int64_t max_width, std::string_view name,
                            std::string_view pages_part, std::string_view suffix,
                            std::string_view alt_suffix) {
  const FittedTitle uncut{std::string(name) + std::string(pages_part), false};
  if (!width) return uncut;
  const auto pages_w = width(pages_part);
  const auto suffix_w = width(suffix);
  const auto alt_w = width(alt_suffix);
  if (!pages_w || !suffix_w || !alt_w) return uncut;

  const std::int64_t room = max_width - *pages_w - std::max(*suffix_w, *alt_w);
  // With no room left at all the name stays whole: cutting it to nothing
  // would leave a caption that no longer says what is open.
  std::string name_part(name);
  if (room > 0) {
    const auto whole = width(name_part);
    if (!whole) return uncut;
    if (*whole > room) {
      for (;;) {
        if (name_part.empty()) break;
        const auto with_dots = width(name_part + "..");
        if (!with_dots) return uncut;
        if (*with_dots <= room) break;
        DropLastCharacter(name_part);
      }
      name_part += "..";
    }
  }
  return {name_part + std::string(pages_part) + std::string(suffix), true};
}

std::int32_t MaxTitleWidthFromMetrics(double inner_width_twips, int caption_height_px,
                                      int caption_button_width_px, double twips_per_pixel_x) {
  if (!std::isfinite(inner_width_twips) || !std::isfinite(twips_per_pixel_x) || twips_per_pixel_x <= 0) {
    return kUnlimitedTitleWidth;
  }
  const double c = platform::RoundHalfEven(caption_height_px * twips_per_pixel_x);
  const double b = platform::RoundHalfEven(caption_button_width_px * twips_per_pixel_x);
  const auto result = platform::RoundHalfEvenToInt64(inner_width_twips - (b + 3 * c + 200));
  if (!result || *result < std::numeric_limits<std::int32_t>::min() ||
      *result > std::numeric_limits<std::int32_t>::max()) {
    return kUnlimitedTitleWidth;
  }
  return static_cast<std::int32_t>(*result);
}

NonClientMetrics ReadNonClientMetrics(const QWidget* form) {
  NonClientMetrics m;
  const QStyle* style = form != nullptr ? form->style() : QApplication::style();
  if (style == nullptr) return m;  // no widget application: nothing to read
  m.caption_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  m.message_font = QApplication::font("QMessageBox");

  // A mapped window with a frame tells the real title-bar height; before
  // that, the style's title-bar metric is the estimate.
  int caption = 0;
  if (form != nullptr && form->isWindow() && form->isVisible()) {
    caption = form->geometry().top() - form->frameGeometry().top();
  }
  if (caption <= 0) caption = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form);
  if (caption <= 0) caption = QFontMetrics(m.caption_font).height() + 8;
  int button = style->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, form);
  if (button <= 0) button = caption;
  m.caption_height_px = caption;
  m.caption_button_width_px = button;
  return m;
}

QFont NonClientFontFrom(const NonClientMetrics& metrics, bool message_font, double max_points,
                        double dpi_y) {
  if (metrics.caption_height_px == 0) return QFont();
  QFont font = message_font ? metrics.message_font : metrics.caption_font;
  double points = font.pointSizeF();
  if (points <= 0 && font.pixelSize() > 0) {
    // A font sized in pixels: the same conversion the desktop uses for a
    // height given in pixels.
    points = font.pixelSize() * 72.0 / (dpi_y > 0 ? dpi_y : 96.0);
  }
  if (points > max_points) points = max_points;
  if (points > 0) font.setPointSizeF(points);
  return font;
}

QFont GetNonClientFont(const QWidget* form, bool message_font, double max_points) {
  const QScreen* screen = ScreenOf(form);
  const double dpi_y = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  return NonClientFontFrom(ReadNonClientMetrics(form), message_font, max_points, dpi_y);
}

std::int32_t GetMaxTitleWidth(const QWidget* form) {
  if (form == nullptr) return kUnlimitedTitleWidth;
  const NonClientMetrics m = ReadNonClientMetrics(form);
  if (m.caption_height_px <= 0) return kUnlimitedTitleWidth;
  const double tpp = platform::ScreenTwipsPerPixel(ScreenOf(form), true);
  return MaxTitleWidthFromMetrics(form->width() * tpp, m.caption_height_px, m.caption_button_width_px,
                                  tpp);
}

std::string FitTitleToWidth(QWidget* form, std::int64_t max_width, std::string_view name,
                            std::string_view pages_part, std::string_view suffix,
                            std::string_view alt_suffix) {
  TextWidthFn width;
  if (form != nullptr) {
    // Measured in the title-bar font, which the window manager draws the
    // caption in; the window's own font (and its children's) stays as it is.
    const QFontMetricsF metrics(GetNonClientFont(form, false, 1000));
    const double tpp = platform::ScreenTwipsPerPixel(ScreenOf(form), true);
    width = [metrics, tpp](std::string_view text) -> std::optional<std::int64_t> {
      return platform::RoundHalfEvenToInt64(metrics.horizontalAdvance(platform::ShownText(text)) * tpp);
    };
  }
  FittedTitle fitted = FitTitleToWidth(width, max_width, name, pages_part, suffix, alt_suffix);
  if (!fitted.measured && form != nullptr) form->setWindowTitle(platform::ShownText(fitted.text));
  return fitted.text;
}

}  // namespace folivant
