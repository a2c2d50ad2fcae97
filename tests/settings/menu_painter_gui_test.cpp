// The menu painter on real menus grabbed offscreen: the style's colours on
// the background, the text, the highlighted and the disabled item, the
// check glyph beside the highlight, and the colour table it answers with.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "settings/menu_painter.h"
#include "settings/style_colours.h"

namespace folivant {
namespace {

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The colours found inside `rect` of `image`.
std::set<QRgb> ColoursIn(const QImage& image, const QRect& rect) {
  std::set<QRgb> colours;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
  }
  return colours;
}

class MenuPainterTest : public ::testing::Test {
 protected:
  MenuPainterTest() {
    glyph = QImage(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 0));
    painter.SetMenuType(1, QFont("DejaVu Sans", 11, QFont::Normal, /*italic=*/true), glyph, {});
    menu.setStyle(&painter);
    plain = menu.addAction("Plain item");
    disabled = menu.addAction("Disabled item");
    disabled->setEnabled(false);
    menu.addSeparator();
    marked = menu.addAction("Marked item");
    marked->setCheckable(true);
    marked->setChecked(true);
    keys = menu.addAction("Keys\tCtrl+K");
  }

  QImage Grab(QAction* active) {
    menu.setActiveAction(active);
    menu.ensurePolished();
    menu.adjustSize();
    return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  QImage glyph;
  MenuPainter painter;
  QMenu menu;
  QAction* plain = nullptr;
  QAction* disabled = nullptr;
  QAction* marked = nullptr;
  QAction* keys = nullptr;
};

TEST_F(MenuPainterTest, BatStyleColoursTheOpenMenu) {
  const QImage image = Grab(plain);
  const QRect selected = menu.actionGeometry(plain);
  const QRect normal = menu.actionGeometry(keys);
  const QRect grey = menu.actionGeometry(disabled);
  const QRgb black = Rgb(0, 0, 0), yellow = Rgb(255, 255, 0), highlight = Rgb(0, 0, 192),
             selected_text = Rgb(128, 255, 255), disabled_text = Rgb(128, 128, 0);

  // Black background with yellow text, and nothing else.
  EXPECT_EQ(ColoursIn(image, normal), (std::set<QRgb>{black, yellow}));
  EXPECT_EQ(QColor(image.pixel(image.width() - 4, normal.center().y())), QColor(black)) << "the menu's margin";
  // The highlighted item: RGB(0, 0, 192) behind the selected text colour.
  EXPECT_EQ(ColoursIn(image, selected), (std::set<QRgb>{highlight, selected_text}));
  // The disabled item: RGB(128, 128, 0) text, not filled.
  EXPECT_EQ(ColoursIn(image, grey), (std::set<QRgb>{black, disabled_text}));
}

TEST_F(MenuPainterTest, SelectedDisabledItemIsNotFilled) {
  const QImage image = Grab(disabled);
  EXPECT_EQ(ColoursIn(image, menu.actionGeometry(disabled)), (std::set<QRgb>{Rgb(0, 0, 0), Rgb(128, 128, 0)}));
}

TEST_F(MenuPainterTest, MarkedItemShowsTheGlyphAndKeepsTheMenuColourBesideIt) {
  const QImage image = Grab(marked);
  const QRect item = menu.actionGeometry(marked);
  const int glyph_top = item.top() + (item.height() - 16) / 2;
  // The glyph one pixel in, centred in height.
  EXPECT_EQ(ColoursIn(image, QRect(item.left() + 1, glyph_top, 16, 16)), (std::set<QRgb>{Rgb(255, 0, 0)}));
  // Its column keeps the menu colour around it; the highlight starts past it.
  EXPECT_EQ(QColor(image.pixel(item.left(), item.center().y())), QColor(0, 0, 0));
  EXPECT_EQ(QColor(image.pixel(item.left() + 18, item.top())), QColor(0, 0, 0));
  EXPECT_EQ(QColor(image.pixel(item.left() + 19, item.top())), QColor(0, 0, 192));
  // Unmarked, the item has no glyph.
  marked->setChecked(false);
  const QImage unmarked = Grab(nullptr);
  EXPECT_EQ(ColoursIn(unmarked, QRect(item.left() + 1, glyph_top, 16, 16)).count(Rgb(255, 0, 0)), 0u);
}

TEST_F(MenuPainterTest, ItemsMeasureByTheRules) {
  Grab(nullptr);
  // A drop-down row is at least the 19-pixel menu row; a separator half.
  for (QAction* item : {plain, disabled, marked, keys}) EXPECT_GE(menu.actionGeometry(item).height(), 19);
  QAction* separator = menu.actions().at(2);
  EXPECT_EQ(menu.actionGeometry(separator).height(), 9);
  // The menu font is upright whatever the style font.
  EXPECT_FALSE(painter.MenuFont().italic());
  EXPECT_EQ(painter.MenuFont().family(), "DejaVu Sans");
}

TEST_F(MenuPainterTest, MenuBarItemHighlightsWithASunkenEdge) {
  QImage image(60, 19, QImage::Format_RGB32);
  image.fill(Qt::white);
  QStyleOptionMenuItem item;
  item.rect = QRect(0, 0, 60, 19);
  item.text = "File";
  item.menuItemType = QStyleOptionMenuItem::Normal;
  item.state = QStyle::State_Enabled | QStyle::State_Selected;
  item.palette.setColor(QPalette::Dark, QColor(10, 10, 10));
  item.palette.setColor(QPalette::Light, QColor(250, 250, 250));
  {
    QPainter painter_on(&image);
    painter.drawControl(QStyle::CE_MenuBarItem, &item, &painter_on);
  }
  const std::set<QRgb> colours = ColoursIn(image, QRect(1, 1, 58, 17));
  EXPECT_TRUE(colours.count(Rgb(0, 0, 192))) << "highlighted";
  EXPECT_TRUE(colours.count(Rgb(128, 255, 255))) << "its text in the selected colour";
  // The sunken edge: dark along the top and left, light along the bottom
  // and right.
  EXPECT_EQ(image.pixel(30, 0) | 0xFF000000u, Rgb(10, 10, 10));
  EXPECT_EQ(image.pixel(0, 9) | 0xFF000000u, Rgb(10, 10, 10));
  EXPECT_EQ(image.pixel(30, 18) | 0xFF000000u, Rgb(250, 250, 250));
  EXPECT_EQ(image.pixel(59, 9) | 0xFF000000u, Rgb(250, 250, 250));

  // Not selected: the bar's black with yellow text, no edge.
  item.state = QStyle::State_Enabled;
  {
    QPainter painter_on(&image);
    painter.drawControl(QStyle::CE_MenuBarItem, &item, &painter_on);
  }
  EXPECT_EQ(ColoursIn(image, item.rect), (std::set<QRgb>{Rgb(0, 0, 0), Rgb(255, 255, 0)}));
}

// GetSysColor2 for every style and element.
TEST(MenuPainterColours, FullTable) {
  const int elements[] = {4, 7, 13, 14, 17, 40, 41};
  const CustomStyleColours custom{0x102030, 0x405060, 0xF0E0D0, 0x00C0FF};
  const std::uint32_t table[7][7] = {
      {0, 0x80000007u, 0, 0, 0, 0, 0x8000000Fu},
      {0x000000, 0x00FFFF, 0xC00000, 0xFFFF80, 0x008080, 0x000000, 0x000000},
      {0x6060FF, 0xFF0000, 0xFF0000, 0x6060FF, 0xFF8080, 0xDD2020, 0x6060FF},
      {0xC0FFC0, 0x008000, 0x008000, 0x00FF00, 0xC0C0C0, 0x006000, 0xC0FFC0},
      {0xFF80FF, 0x800080, 0x800080, 0xFF80FF, 0x808080, 0x800080, 0xFF80FF},
      {0xFF9090, 0x800000, 0x800000, 0xFF9090, 0x404040, 0x800000, 0xFF9090},
      {0x102030, 0xF0E0D0, CustomHighlightColour(0x102030), 0xF0E0D0, CustomDisabledTextColour(0xF0E0D0), 0x00C0FF,
       0x405060},
  };
  MenuPainter painter;
  for (int style = 0; style < 7; ++style) {
    painter.SetMenuType(style, QFont(), QImage(), custom);
    EXPECT_EQ(painter.m_iType(), style);
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(painter.GetSysColor2(elements[k]), table[style][k]) << "style " << style << " element " << elements[k];
    }
    EXPECT_EQ(painter.GetSysColor2(5), 0u);
  }
  painter.SetMenuType(7, QFont(), QImage(), custom);
  EXPECT_EQ(painter.GetSysColor2(4), 0u);
  EXPECT_EQ(painter.GetSysColor2(7), 0u);
}

}  // namespace
}  // namespace folivant
