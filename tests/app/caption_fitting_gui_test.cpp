/*
 * Runs the title-bar font choice and the caption fitting under a live QApplication, with real
 * fonts and a real widget. Two tests limit a font's point size, read once through Qt and once from
 * metrics filled in by hand. The last fits one caption into two widths of the same window, working
 * in twips.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/caption_fitting.h"

namespace folivant {
namespace {

// The QMessageBox font is application-wide state, so it is saved and put back; the checks are
// EXPECTs, which let a failing run still reach the restoring line.
TEST(GetNonClientFontGui, LimitsTheSystemFontToTheGivenSize) {
  const QFont saved = QApplication::font("QMessageBox");
  QFont twelve(QStringLiteral("DejaVu Sans"));
  twelve.setPointSizeF(12);
  QApplication::setFont(twelve, "QMessageBox");

  const QFont capped = GetNonClientFont(nullptr, true, 10);
  EXPECT_EQ(capped.family(), twelve.family());
  EXPECT_DOUBLE_EQ(capped.pointSizeF(), 10);
  EXPECT_DOUBLE_EQ(GetNonClientFont(nullptr, true, 1000).pointSizeF(), 12);

  QApplication::setFont(saved, "QMessageBox");
}

TEST(GetNonClientFontGui, ConvertsPixelSizesAndFallsBackWhenUnreadable) {
  NonClientMetrics metrics;
  metrics.caption_height_px = 23;
  metrics.caption_font = QFont(QStringLiteral("DejaVu Sans"));
  metrics.caption_font.setPixelSize(16);  // 12 points at 96 DPI
  metrics.caption_font.setBold(true);
  EXPECT_DOUBLE_EQ(NonClientFontFrom(metrics, false, 1000, 96).pointSizeF(), 12);
  const QFont capped = NonClientFontFrom(metrics, false, 9, 96);
  EXPECT_DOUBLE_EQ(capped.pointSizeF(), 9);
  EXPECT_TRUE(capped.bold());

  // A zero caption height outranks the font: caption_font is still set here, yet a default QFont
  // comes back.
  metrics.caption_height_px = 0;  // nothing could be read
  EXPECT_EQ(NonClientFontFrom(metrics, false, 1000, 96), QFont());
}

// The caption fitted for a real window, in the real title-bar font.
TEST(FitTitleToWidthGui, FitsTheCaptionIntoTheWindowsTitleBar) {
  QWidget form;
  const QFont form_font = form.font();
  const std::string name = "The Very Long Name Of A Comic Book Volume Thirty-Seven.cbz";
  const std::string pages = "  12/240";
  const std::string suffix = " - Folivant (100%)";

  form.resize(2000, 300);
  const std::int32_t wide = GetMaxTitleWidth(&form);
  EXPECT_EQ(FitTitleToWidth(&form, wide, name, pages, suffix, ""), name + pages + suffix);

  form.resize(400, 300);
  const std::int32_t narrow = GetMaxTitleWidth(&form);
  // A twip is 1/1440 inch, so 96 dots per inch give 15 twips per pixel, and the 1600 pixels below
  // become 24000.
  const double tpp = 1440.0 / form.screen()->logicalDotsPerInchX();
  // 1600 pixels less window: 1600 pixels less room.
  EXPECT_EQ(wide - narrow, static_cast<std::int32_t>(1600 * tpp));
  const std::string cut = FitTitleToWidth(&form, narrow, name, pages, suffix, "");
  // An ASSERT, because with a shorter result the unsigned subtractions below could wrap round and
  // make substr throw.
  ASSERT_GT(cut.size(), pages.size() + suffix.size() + 2);
  EXPECT_EQ(cut.substr(cut.size() - pages.size() - suffix.size()), pages + suffix);
  EXPECT_EQ(cut.substr(cut.size() - pages.size() - suffix.size() - 2, 2), "..");
  // With position 0, rfind can match only at the start, so this tests for a beginning of the name.
  EXPECT_EQ(name.rfind(cut.substr(0, cut.size() - pages.size() - suffix.size() - 2), 0), 0u);
  const QFontMetricsF title(GetNonClientFont(&form, false, 1000));
  EXPECT_LE(title.horizontalAdvance(QString::fromStdString(cut)) * tpp, narrow + 1);

  // Measuring in the title-bar font leaves the window's own font alone.
  EXPECT_EQ(form.font(), form_font);
  EXPECT_EQ(GetMaxTitleWidth(nullptr), kUnlimitedTitleWidth);
}

}  // namespace
}  // namespace folivant
