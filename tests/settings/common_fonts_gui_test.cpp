// The common interface fonts: how the resource window chooses them at load
// (from injected desktop fonts, measured for real with the installed DejaVu
// families), the copy that keeps a control's own style, and the sample box
// and twip arithmetic they rest on.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"
#include "settings/common_fonts.h"
#include "settings/resources_window.h"

namespace folivant {
namespace {

QFont Font(const char* family, double points) {
  QFont font(QString::fromLatin1(family));
  font.setPointSizeF(points);
  return font;
}

// Family and size, the two things a common font carries.
std::string Describe(const QFont& font) {
  return font.family().toStdString() + " " + std::to_string(font.pointSizeF());
}

TEST(CommonFonts, SampleBoxAndTwips) {
  EXPECT_TRUE(FontSampleFits(3700, 480));
  EXPECT_FALSE(FontSampleFits(3701, 480));
  EXPECT_FALSE(FontSampleFits(3700, 481));
  EXPECT_TRUE(FontSampleFits(0, 0));

  EXPECT_EQ(PixelsToTwips(1, 96), 15);
  EXPECT_EQ(PixelsToTwips(246, 96), 3690);
  EXPECT_EQ(PixelsToTwips(247, 96), 3705);
  EXPECT_EQ(PixelsToTwips(10, 120), 120);
  EXPECT_EQ(PixelsToTwips(1, 960), 2) << "1.5 twips: the half goes to the even 2";
  EXPECT_EQ(PixelsToTwips(5, 2880), 2) << "2.5 twips go to 2";
}

TEST(CommonFonts, CopyTakesFamilyAndSizeOnly) {
  QFont target = Font("DejaVu Serif", 14);
  target.setBold(true);
  target.setItalic(true);
  target.setUnderline(true);
  target.setStrikeOut(true);
  CopyCommonFont(target, DesignFont("DejaVu Sans Mono", 8.25, false, false));
  EXPECT_EQ(target.family(), "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(target.pointSizeF(), 8.25);
  EXPECT_TRUE(target.bold());
  EXPECT_TRUE(target.italic());
  EXPECT_TRUE(target.underline());
  EXPECT_TRUE(target.strikeOut());
}

TEST(CommonFonts, NonClientFontIsCappedNeverRaised) {
  QFont pixel_sized("DejaVu Sans");
  pixel_sized.setPixelSize(16);
  ScopedSystemFonts fonts({Font("DejaVu Serif", 12), pixel_sized});
  EXPECT_EQ(Describe(GetNonClientFont(false, 1000)), Describe(Font("DejaVu Serif", 12)));
  EXPECT_DOUBLE_EQ(GetNonClientFont(false, 10).pointSizeF(), 10);
  // 16 pixels at the offscreen screen's 96 DPI are 12 points.
  EXPECT_DOUBLE_EQ(GetNonClientFont(true, 1000).pointSizeF(), 12);
  EXPECT_DOUBLE_EQ(GetNonClientFont(true, 8).pointSizeF(), 8);
  {
    ScopedSystemFonts small({Font("DejaVu Serif", 7), Font("DejaVu Sans", 6.5)});
    EXPECT_DOUBLE_EQ(GetNonClientFont(true, 10).pointSizeF(), 6.5);
  }
  EXPECT_EQ(GetNonClientFont(false, 1000).family(), "DejaVu Serif") << "the outer fonts are back";
}

// The common fonts chosen at load for desktop fonts and line 211.
struct Choice {
  const char* line_211;
  QFont caption;
  QFont message;
  std::string window_font;  // the resource window's own font
  std::string control_font; // lblFont
  const char* why;
};

TEST(CommonFontChoice, FollowsLine211AndTheFirstFittingCap) {
  const std::string design = Describe(DefaultControlFont());
  const QFont caption = Font("DejaVu Serif", 11);
  // Measured two-line sample widths at 96 DPI (the height fits at 10 pt
  // and below: 32 pixels, exactly 480 twips): DejaVu Sans Condensed 265 px
  // at 10 pt and 246 px (3690 twips) at 9 pt; DejaVu Sans Mono 260 px at
  // 9 pt and 238 px at 8 pt; DejaVu Serif 265 px even at 8 pt.
  const Choice choices[] = {
      {"1", caption, Font("DejaVu Sans Condensed", 9), design, design, "the designed font whatever the desktop has"},
      {"", caption, Font("DejaVu Sans Condensed", 9), Describe(caption), Describe(Font("DejaVu Sans Condensed", 9)),
       "9 pt fits at the 10 pt cap and is kept at 9 pt"},
      {"0", caption, Font("DejaVu Sans Condensed", 14), Describe(caption),
       Describe(Font("DejaVu Sans Condensed", 9)), "10 pt is too wide, the 9 pt cap fits"},
      {" 1", caption, Font("DejaVu Sans Mono", 12), Describe(caption), Describe(Font("DejaVu Sans Mono", 8)),
       "only the 8 pt cap fits; \" 1\" is not \"1\""},
      {"yes", caption, Font("DejaVu Sans", 6), Describe(caption), Describe(Font("DejaVu Sans", 6)),
       "a small font fits at once"},
      {"", caption, Font("DejaVu Serif", 9), Describe(caption), design, "nothing fits: the designed control font"},
  };
  for (const Choice& c : choices) {
    ConfigStore store;
    store.ConfigLines[CfgKeepDesignFont] = c.line_211;
    ScopedSystemFonts fonts({c.caption, c.message});
    frmResources resources(store);
    EXPECT_EQ(Describe(resources.font()), c.window_font) << c.why;
    EXPECT_EQ(Describe(resources.lblFont().font()), c.control_font) << c.why;
    EXPECT_EQ(resources.CommonFontName(), resources.lblFont().font().family().toStdString());
    EXPECT_EQ(Describe(resources.lblOrigFont().font()), design) << "the designed font never changes";
  }
}

TEST(CommonFontChoice, SampleIsTwoEqualLines) {
  ConfigStore store;
  frmResources resources(store);
  const QStringList lines = resources.lblFontTest().text().split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "AaBbCcDdEeFfGgLlMmNnPpRrSsTtOoUuZzVv");
  EXPECT_EQ(lines[1], lines[0]);
}

// A dialog applies the common fonts in its Uploadlanguage: its own font
// from the resource window, each control's from lblFont, styles kept.
TEST(CommonFontChoice, WindowsTakeTheCommonFontsAndKeepTheirStyles) {
  ConfigStore store;
  store.ConfigLines[CfgKeepDesignFont] = "";
  ScopedSystemFonts fonts({Font("DejaVu Serif", 11), Font("DejaVu Sans Condensed", 9)});
  frmResources resources(store);

  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* title = new QLabel("Title", &dialog);
  QFont bold_italic = Font("DejaVu Sans Mono", 20);
  bold_italic.setBold(true);
  bold_italic.setItalic(true);
  title->setFont(bold_italic);
  layout->addWidget(title);
  auto* ok = new QPushButton("OK", &dialog);
  layout->addWidget(ok);
  auto* option = new QCheckBox("Option", &dialog);
  layout->addWidget(option);

  resources.ApplyCommonFonts(dialog);

  EXPECT_EQ(Describe(dialog.font()), Describe(Font("DejaVu Serif", 11)));
  for (QWidget* control : {static_cast<QWidget*>(title), static_cast<QWidget*>(ok), static_cast<QWidget*>(option)})
    EXPECT_EQ(Describe(control->font()), Describe(Font("DejaVu Sans Condensed", 9)));
  EXPECT_TRUE(title->font().bold());
  EXPECT_TRUE(title->font().italic());
  EXPECT_FALSE(ok->font().bold());

  // The single-font forms do the same on a control or a font object.
  QFont loose = Font("DejaVu Serif", 30);
  loose.setUnderline(true);
  resources.SetCommonFont(loose);
  EXPECT_EQ(Describe(loose), Describe(Font("DejaVu Sans Condensed", 9)));
  EXPECT_TRUE(loose.underline());
  resources.SetCommonFontForm(loose);
  EXPECT_EQ(Describe(loose), Describe(Font("DejaVu Serif", 11)));
}

TEST(CommonFontChoice, DesignedFontEverywhereWithLine211) {
  ConfigStore store;
  store.ConfigLines[CfgKeepDesignFont] = "1";
  ScopedSystemFonts fonts({Font("DejaVu Serif", 16), Font("DejaVu Sans Condensed", 9)});
  frmResources resources(store);
  QDialog dialog;
  auto* label = new QLabel("Text", &dialog);
  resources.ApplyCommonFonts(dialog);
  EXPECT_EQ(dialog.font().family(), "MS Sans Serif");
  EXPECT_DOUBLE_EQ(dialog.font().pointSizeF(), 8.25);
  EXPECT_EQ(label->font().family(), "MS Sans Serif");
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 8.25);
}

}  // namespace
}  // namespace folivant
