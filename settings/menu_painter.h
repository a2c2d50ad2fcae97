#pragma once
// MenuPainter (CoolMenu): draws the main window's menu bar, drop-down and
// context menus in the chosen screen style: the style's colours
// (GetSysColor2), its font (upright, without underline) and its icon as
// the check mark, with the item geometry of settings/menu_geometry.h.
//
// It is a proxy over the desktop's style, set on the menus (and on the
// window's scroll bars) while a style other than 0 is active; with style 0
// they go back to the desktop's own drawing.
#include <QFont>
#include <QImage>
#include <QProxyStyle>
#include <cstdint>

#include "settings/style_colours.h"

namespace folivant {

class MenuPainter : public QProxyStyle {
  Q_OBJECT

 public:
  explicit MenuPainter(QObject* parent = nullptr);

  // SetMenuType: the style to draw (0 to 6), its font holder's font, its
  // 16 x 16 icon and the custom style's colours. The menu font is made
  // again from `style_font` at each call.
  void SetMenuType(int iType, const QFont& style_font, const QImage& icon, const CustomStyleColours& custom);

  int m_iType() const { return type_; }

  // The colour of `nIndex` (4, 7, 13, 14, 17, 40, 41) in the current style,
  // 0x00BBGGRR or a system colour reference; 0 for anything else.
  std::uint32_t GetSysColor2(int nIndex) const;

  // The font the menus are drawn in.
  const QFont& MenuFont() const { return font_; }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  // Scroll bars set to this style: their track is a solid fill of the
  // style's control colour (41); the slider and the arrow buttons keep the
  // desktop's drawing.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

 private:
  void DrawMenuItem(const QStyleOption* option, QPainter* painter, bool on_menu_bar) const;
  void DrawMenuText(QPainter* painter, const QRect& rect, const QString& stored, std::uint32_t colour,
                    bool on_menu_bar) const;
  int RowHeight() const;

  int type_ = 0;
  QFont font_;
  QImage icon_;
  CustomStyleColours custom_;
};

}  // namespace folivant
