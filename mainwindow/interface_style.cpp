// The interface style of the main window: the colours and fonts of its
// menus, control bar, side page list, media strip, page-number badge and
// page background (frmMain::UpdateCustomizedConf and ApplyMenuStyle).
//
// The menus are drawn by the window's menu painter (settings/menu_painter.h)
// in the style's colours, font and check glyph, and the painter draws the
// tracks of the page's scroll bars in the style's control colour; the other
// controls take the colours through their palettes.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScrollBar>
#include <string>

#include "app/colour_functions.h"
#include "app/config_lines.h"
#include "app/document_state.h"
#include "mainwindow/frm_main.h"
#include "settings/control_colours.h"
#include "settings/menu_painter.h"
#include "settings/resources_window.h"
#include "settings/style_colours.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

constexpr std::uint32_t kSystemButtonFace = 0x8000000Fu;
constexpr std::uint32_t kSystemWindowText = 0x80000008u;

// The two menus that pop up over the page and the page list; they belong
// to the window but never show in its bar.
constexpr const char* kPopupMenus[] = {"MenuListFPPopUp", "mnuPopup"};

// The colour of a page-area control's background (its Window role only:
// the window's buttons and lists keep their own colours).
void PaintWindowRole(QWidget* widget, std::uint32_t colour) {
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The desktop's colours for the menu bar, each role set explicitly so that
// none is taken over from the window.
QPalette SystemMenuBarPalette() {
  const QPalette desktop = QApplication::palette("QMenuBar");
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r == QPalette::NoRole) continue;
      palette.setColor(g, r, desktop.color(g, r));
    }
  }
  return palette;
}

}  // namespace

void frmMain::ApplyMenuStyle(int style) {
  if (!IsInterfaceStyle(style)) style = kDefaultStyle;
  menu_style_ = style;
  // The one menu painter of the window, made at the first style.
  auto* painter = findChild<MenuPainter*>("MenuPainter", Qt::FindDirectChildrenOnly);
  if (painter == nullptr) painter = new MenuPainter(this);
  QFont font;
  QImage icon;
  if (frmResources* resources = context_.resources) {
    if (PictureBox* label = resources->GetLblFont(style)) font = label->font();
    if (PictureBox* picture = resources->GetpctIcon(style)) icon = picture->Picture();
  }
  painter->SetMenuType(style, font, icon, CustomStyleColoursOf(context_.store->ConfigLines));
  // Style 0 leaves the menus to the desktop's own drawing.
  QStyle* drawing = style == kDefaultStyle ? nullptr : painter;
  // Only a change of drawing is passed on: resetting a widget that already
  // draws with the desktop's style would restyle it for nothing.
  const auto draw_with = [drawing](QWidget* widget) {
    if (widget->style() != (drawing != nullptr ? drawing : QApplication::style())) widget->setStyle(drawing);
  };
  draw_with(menuBar());
  // The bar would otherwise take the window's own background, which is the
  // page background: it keeps the desktop's colours instead.
  menuBar()->setPalette(style == kDefaultStyle ? SystemMenuBarPalette() : QPalette());
  menuBar()->update();
  for (const auto& [name, menu] : menus_) draw_with(menu);
  // The page's scroll bars take the style's control colour on their track.
  for (QScrollBar* bar : {VScroll1, HScroll1}) draw_with(bar);
  for (const char* popup : kPopupMenus) {
    if (QAction* action = Item(popup)) action->setVisible(false);
  }
}

void frmMain::UpdateCustomizedConf(int NewType, bool ChangeBackColour) {
  const int style = IsInterfaceStyle(NewType) ? NewType : kDefaultStyle;
  ConfigStore& store = *context_.store;
  frmResources* resources = context_.resources;
  ApplyMenuStyle(style);

  // The bar, the side panel and the page list.
  const std::uint32_t chosen_back = ColourLineValue(store.Line(CfgBackColour));
  std::uint32_t page_back = chosen_back;
  if (style != kDefaultStyle) {
    const CustomStyleColours custom = CustomStyleColoursOf(store.ConfigLines);
    SetBackColor(*frmControles, StyleColour(style, kStyleControlBack, custom));
    SetBackColor(*pct_FP, StyleColour(style, kStyleControlBack, custom));
    SetBackColor(*List_FP, StyleColour(style, kStyleMenuBack, custom));
    if (resources != nullptr) {
      if (QWidget* label = resources->GetLblFont(style)) List_FP->setFont(label->font());
    }
    SetForeColor(*List_FP, StyleColour(style, kStyleText, custom));
    if (ChangeBackColour) page_back = StyleColour(style, kStylePageBack, custom);
  } else {
    SetBackColor(*frmControles, kSystemButtonFace);
    SetBackColor(*pct_FP, kSystemButtonFace);
    // The background of a list that no style has touched.
    const QPalette plain = resources != nullptr ? resources->FileSourceFolderCommand().palette()
                                                : QApplication::palette(List_FP);
    SetBackColor(*List_FP, FromQColor(plain.color(QPalette::Base)));
    QFont font = List_FP->font();
    if (resources != nullptr) resources->SetCommonFont(font);
    font.setBold(false);
    font.setItalic(false);
    List_FP->setFont(font);
    SetForeColor(*List_FP, kSystemWindowText);
  }

  // The media strip and the page-number badge look like the page list.
  const std::uint32_t list_back = GetBackColor(*List_FP);
  const std::uint32_t list_text = GetForeColor(*List_FP);
  LblWinamptitulo->setFont(List_FP->font());
  SetForeColor(*LblWinamptitulo, list_text);
  SetBackColor(*pctWinamp, list_back);
  SetForeColor(*imgWinamp, list_text);
  SetBackColor(*pctNumeroImagen, list_back);
  lblNumeroImagen->setFont(List_FP->font());
  SetForeColor(*lblNumeroImagen, list_text);

  // The page background, unless it follows the open page.
  if (store.Line(CfgAutoBackColour) == "0" || DocumentKind == kDocumentNone) {
    if (set_page_back_colour) {
      set_page_back_colour(page_back);
    } else {
      for (QWidget* part : {static_cast<QWidget*>(this), pctImageVisible, static_cast<QWidget*>(pctLupa),
                            static_cast<QWidget*>(ImageLupa)}) {
        PaintWindowRole(part, page_back);
      }
      ImageVisible->SetBackColour(TranslateOleColour(page_back));
    }
    store.ChangeLine(CfgBackColour, std::to_string(static_cast<std::int32_t>(page_back)));
  }
  store.ChangeLine(CfgInterfaceStyle, std::to_string(style));

  if (resources != nullptr) resources->SetButtonIcons(*this);
  for (QScrollBar* bar : {VScroll1, HScroll1}) {
    if (bar->isVisible()) bar->update();
  }
  if (DocumentKind != kDocumentNone && refresh_pages) refresh_pages();
}

}  // namespace folivant
