/*
 * Paints menus and menu bars in the colours of a chosen style type, fills scroll bars with its
 * control colour, and leaves other elements to the wrapped style. SetMenuType stores the type,
 * custom colours, icon and font that later measuring and painting read. For each item,
 * sizeFromContents measures the stored text and DrawMenuItem later draws that same text, both
 * relying on the menu_geometry rules, so a change to text or font handling has to reach both.
 */
#include "settings/menu_painter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "settings/control_colours.h"
#include "settings/menu_geometry.h"

namespace folivant {
namespace {

// QRect::right() is left + width - 1, so adding the width instead gives the exclusive edge: left 0
// and width 10 give 10, not 9. ToQRect turns it back without loss.
MenuRect ToMenuRect(const QRect& rect) {
  // Right and bottom exclusive, as the rules count them.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const MenuRect& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

// Measured as one line, the TAB counting as a blank.
QString MeasuredText(const QString& stored) {
  // DrawMenuText draws caption and shortcut separately at opposite ends of one rectangle.
  // Measuring them as a single line, with three blanks and the one replacing the TAB between them,
  // reserves a gap so they do not meet.
  QString text = stored;
  text.replace('\t', ' ');
  return text;
}

constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;

}  // namespace

// The QProxyStyle constructor takes a base style, not a parent, so the parent is set afterwards.
// With no base style given, the default one is wrapped.
MenuPainter::MenuPainter(QObject* parent) : QProxyStyle() {
  setParent(parent);
  setObjectName("MenuPainter");
}

void MenuPainter::SetMenuType(int iType, const QFont& style_font, const QImage& icon,
                              const CustomStyleColours& custom) {
  // Only stores values and asks no widget to update; menus pick them up when they are next
  // measured and painted.
  type_ = iType;
  custom_ = custom;
  icon_ = icon;
  // The menu font keeps the style font's face, height and weight; it is
  // upright and plain whatever the style font is, and drawn without
  // smoothing so the text shows the style's exact colour.
  font_ = QFont(style_font.family());
  // A QFont holds its size in pixels or in points, and the unit not in use reads as -1. Copying
  // whichever is positive keeps the unit; if neither is, the default size stays.
  if (style_font.pixelSize() > 0) {
    font_.setPixelSize(style_font.pixelSize());
  } else if (style_font.pointSizeF() > 0) {
    font_.setPointSizeF(style_font.pointSizeF());
  }
  font_.setWeight(style_font.weight());
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  font_.setStyleStrategy(QFont::NoAntialias);
}

std::uint32_t MenuPainter::GetSysColor2(int nIndex) const { return StyleColour(type_, nIndex, custom_); }

int MenuPainter::RowHeight() const {
  // The desktop's menu row, 19 pixels at 96 dots per inch.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
  // At 120 dots per inch this is 23.75, rounded to 24; at 144 it is 28.5, which lround takes up to
  // 29.
  return static_cast<int>(std::lround(19.0 * dpi / 96.0));
}

void MenuPainter::DrawMenuText(QPainter* painter, const QRect& rect, const QString& stored, std::uint32_t colour,
                               bool on_menu_bar) const {
  const MenuTextParts parts = SplitMenuText(stored.toStdString());
  painter->save();
  painter->setPen(ToQColor(colour));
  painter->setFont(font_);
  // Both parts share one rectangle: the caption sits left, or centred on the bar, and the shortcut
  // goes against the right edge. The mnemonic flag turns "&" into an underline here, as it does in
  // the measuring.
  painter->drawText(rect, kTextFlags | (on_menu_bar ? Qt::AlignHCenter : Qt::AlignLeft),
                    QString::fromStdString(parts.head));
  if (parts.has_tab) painter->drawText(rect, kTextFlags | Qt::AlignRight, QString::fromStdString(parts.tail));
  painter->restore();
}

void MenuPainter::DrawMenuItem(const QStyleOption* option, QPainter* painter, bool on_menu_bar) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (item == nullptr) return;
  const QColor back = ToQColor(GetSysColor2(kStyleMenuBack));
  const MenuRect rc = ToMenuRect(item->rect);
  // What the menu's background shows under every item.
  painter->fillRect(item->rect, back);

  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    // An etched line across the item at half its height.
    const int y = SeparatorLineY(rc);
    painter->setPen(item->palette.color(QPalette::Dark));
    painter->drawLine(rc.left, y, rc.right - 1, y);
    painter->setPen(item->palette.color(QPalette::Light));
    painter->drawLine(rc.left, y + 1, rc.right - 1, y + 1);
    return;
  }

  const bool grayed = !(item->state & State_Enabled);
  const bool selected = (item->state & State_Selected) != 0;
  // Menu-bar items never count as marked, since their layout has no glyph column.
  const bool marked = !on_menu_bar && item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;

  // The image is scaled to the 16-pixel square. Without an icon nothing is drawn, but a marked
  // item's highlight still starts past the column.
  if (marked && !icon_.isNull()) {
    // Drawn whether or not the item is disabled.
    const MenuPoint at = CheckGlyphPosition(rc);
    painter->drawImage(QRect(at.x, at.y, kMenuGlyphSize, kMenuGlyphSize), icon_);
  }
  if (FillsHighlight(selected, grayed)) {
    // For a marked item at left 0 the fill starts at 19, while the glyph covers 1 to 16, so
    // filling after the glyph does not cover it.
    const QRect fill = ToQRect(HighlightRect(rc, marked));
    painter->fillRect(fill, ToQColor(GetSysColor2(kStyleSelectedBack)));
    if (on_menu_bar) {
      // A sunken edge around the pressed bar item.
      painter->setPen(item->palette.color(QPalette::Dark));
      // QRect corners are inclusive, so these lines lie inside the fill. The light pair comes last
      // and takes the two corners it shares with the dark pair.
      painter->drawLine(fill.topLeft(), fill.topRight());
      painter->drawLine(fill.topLeft(), fill.bottomLeft());
      painter->setPen(item->palette.color(QPalette::Light));
      painter->drawLine(fill.bottomLeft(), fill.bottomRight());
      painter->drawLine(fill.topRight(), fill.bottomRight());
    }
  }
  const std::uint32_t colour = GetSysColor2(MenuTextElement(selected, grayed));
  // The same condition as for the highlight, so the text of a disabled bar item does not shift
  // under the pointer.
  const QRect text = ToQRect(TextRect(rc, on_menu_bar, selected && !grayed));
  DrawMenuText(painter, text, QString::fromStdString(StoredMenuText(item->text.toStdString())), colour, on_menu_bar);

  // The arrow takes the text's colour and so follows the disabled and selected states. With the
  // item's right edge at 142, cx is 133 and the arrow spans 131 to 135, clear of the text
  // rectangle, which ends at 124.
  if (!on_menu_bar && item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    // The submenu arrow in the right-hand glyph column.
    const int cx = rc.right - kMenuGlyphSize / 2 - 1;
    const int cy = rc.top + (rc.bottom - rc.top) / 2;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToQColor(colour));
    painter->drawPolygon(QPolygon({QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)}));
    painter->restore();
  }
}

void MenuPainter::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  switch (element) {
    case CE_MenuItem: DrawMenuItem(option, painter, false); return;
    case CE_MenuBarItem: DrawMenuItem(option, painter, true); return;
    case CE_MenuEmptyArea:
    // Areas without items get the same back colour that DrawMenuItem lays under each item, so no
    // seam shows between them.
    case CE_MenuBarEmptyArea: painter->fillRect(option->rect, ToQColor(GetSysColor2(kStyleMenuBack))); return;
    default: QProxyStyle::drawControl(element, option, painter, widget);
  }
}

void MenuPainter::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  switch (element) {
    case PE_PanelMenu:
    case PE_PanelMenuBar: painter->fillRect(option->rect, ToQColor(GetSysColor2(kStyleMenuBack))); return;
    case PE_FrameMenu: {
      // A raised edge in the desktop's light and dark.
      const QRect r = option->rect.adjusted(0, 0, -1, -1);
      painter->setPen(option->palette.color(QPalette::Light));
      painter->drawLine(r.topLeft(), r.topRight());
      painter->drawLine(r.topLeft(), r.bottomLeft());
      painter->setPen(option->palette.color(QPalette::Dark));
      painter->drawLine(r.bottomLeft(), r.bottomRight());
      painter->drawLine(r.topRight(), r.bottomRight());
      return;
    }
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

QSize MenuPainter::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const {
  if (type != CT_MenuItem && type != CT_MenuBarItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (item == nullptr) return QProxyStyle::sizeFromContents(type, option, size, widget);
  const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
  // Measured with the font DrawMenuText uses, not the one in the option; the size passed in is
  // ignored for menu items. At 96 dots per inch, drop-down text of 100 by 15 gives 142 by 19, and
  // a separator 1 by 9.
  const QFontMetrics metrics(font_);
  const QString text = MeasuredText(QString::fromStdString(StoredMenuText(item->text.toStdString())));
  const QSize measured = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, text);
  const MenuSize result =
      MeasureMenuItem(separator, type == CT_MenuBarItem, measured.width(), measured.height(), MenuMetrics{RowHeight()});
  // A separator has no width of its own; the menu skips items of an empty
  // size, so it asks for one pixel.
  return QSize(std::max(result.width, 1), result.height);
}

void MenuPainter::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->fillRect(bar->rect, ToQColor(GetSysColor2(kStyleControlBack)));
  QStyleOptionSlider rest = *bar;
  // The option is const, so a copy is changed. Groove and page areas are removed from it so that
  // the base style is not asked to paint them over the fill; the other requested parts, such as
  // the slider, remain.
  rest.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
  QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

int MenuPainter::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 1;
    // With no margins or spacing, bar items stand edge to edge, and the room beside a caption
    // comes from MeasureMenuItem alone.
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

}  // namespace folivant
