/*
 * Copies family and size between fonts without touching style, and reads the desktop's caption and
 * message fonts under a size cap. ApplyCommonFonts runs CopyCommonFont over a window and its
 * descendants. GetNonClientFont prefers the fonts held in a process-wide override and asks the
 * desktop when it is empty. Each ScopedSystemFonts puts back what it found there, so nested scopes
 * must end in reverse order.
 */
#include "settings/common_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "platform/rounding.h"
#include "platform/twips.h"

namespace folivant {

QFont DesignFont(const QString& family, double point_size, bool bold, bool italic) {
  QFont font;
  font.setFamily(family);
  font.setFamilies({family});
  font.setPointSizeF(point_size);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

QFont DefaultControlFont() { return DesignFont(QStringLiteral("MS Sans Serif"), 8.25, false, false); }

void CopyCommonFont(QFont& target, const QFont& source) {
  target.setFamily(source.family());
  // A source with no family list passes its single name as the list, so the target's earlier
  // families don't survive the copy.
  target.setFamilies(source.families().isEmpty() ? QStringList{source.family()} : source.families());
  // QFont reports -1 for the size unit it doesn't use. With neither size set, the target keeps its
  // own.
  if (source.pointSizeF() > 0)
    target.setPointSizeF(source.pointSizeF());
  else if (source.pixelSize() > 0)
    target.setPixelSize(source.pixelSize());
}

void ApplyCommonFonts(QWidget& window, const QFont& window_font, const QFont& control_font) {
  QFont own = window.font();
  CopyCommonFont(own, window_font);
  window.setFont(own);
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // Starting from the control's own font is what keeps its bold, italic and underline.
    QFont font = control->font();
    CopyCommonFont(font, control_font);
    control->setFont(font);
  }
}

namespace {

std::optional<SystemFonts>& FontOverride() {
  static std::optional<SystemFonts> fonts;
  return fonts;
}

double ScreenDpiY() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
  return 96.0;
}

}  // namespace

SystemFonts DesktopSystemFonts() {
  SystemFonts fonts;
  fonts.caption = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  // The theme's message-box font when it has one; the application's general
  // font otherwise (QApplication answers with that for unknown classes).
  fonts.message = QApplication::font("QMessageBox");
  return fonts;
}

ScopedSystemFonts::ScopedSystemFonts(SystemFonts fonts) : had_previous_(FontOverride().has_value()) {
  if (had_previous_) previous_ = *FontOverride();
  FontOverride() = std::move(fonts);
}

ScopedSystemFonts::~ScopedSystemFonts() {
  if (had_previous_)
    FontOverride() = previous_;
  else
    FontOverride().reset();
}

QFont GetNonClientFont(bool message_font, double max_points) {
  const SystemFonts fonts = FontOverride() ? *FontOverride() : DesktopSystemFonts();
  QFont font = message_font ? fonts.message : fonts.caption;
  double points = font.pointSizeF();
  // At 96 dots per inch, 16 pixels become 16 * 72 / 96 = 12 points; a cap of 9 then gives 9, while
  // 8 points would stay 8.
  if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / ScreenDpiY();
  if (points <= 0) points = max_points;  // a font without any size: take the cap
  font.setPointSizeF(points > max_points ? max_points : points);
  return font;
}

int PixelsToTwips(int pixels, double dots_per_inch) {
  // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so 20 pixels give 300.
  return static_cast<int>(platform::TwipsFromPixels(pixels, platform::TwipsPerPixel(dots_per_inch)));
}

bool FontSampleFits(int width_twips, int height_twips) {
  return width_twips <= kFontSampleMaxWidthTwips && height_twips <= kFontSampleMaxHeightTwips;
}

}  // namespace folivant
