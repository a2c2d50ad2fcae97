// Full screen: the switch in both directions over the monitors the window
// stands on (or all of them), the menu bar hidden over the full-screen
// window and called back by the pointer or a lone Alt, and the items of the
// full-screen submenu.
#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "app/config_lines.h"
#include "app/monitor_geometry.h"
#include "app/product.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/full_screen_menu_bar.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "mainwindow/window_layout.h"
#include "platform/form_controls.h"
#include "platform/full_screen_monitors.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

// The menus of the menu bar, in the order they are shown or hidden.
constexpr const char* kMenuBarMenus[] = {"MenuInfo", "MenuArchivo", "menuVer", "MenuAcciones", "MenuConfig"};

}  // namespace

DisplayLayout frmMain::Monitors() const {
  return context_.display_layout ? context_.display_layout() : CurrentDisplayLayout();
}

void frmMain::menuFullScreen_Click() { SetFullScreen(!m_bFullScreen); }

void frmMain::SetFullScreen(bool on) {
  // The switch processes events: a request that arrives meanwhile is
  // ignored (its item keeps showing the state being entered) instead of
  // running a second switch inside this one.
  if (m_bSwitchingFullScreen) {
    Item("MenuFullScreen")->setChecked(m_bFullScreen);
    return;
  }
  QPointer<frmMain> self(this);
  m_bSwitchingFullScreen = true;
  m_bFullScreen = on;
  ControlBarPinned = ControlBarPinnedWhen(on);
  Item("MenuFullScreen")->setChecked(on);
  m_bPasandoAFullScreen = true;
  if (on) {
    EnterFullScreen();
  } else {
    LeaveFullScreen();
  }
  if (!self) return;
  m_bPasandoAFullScreen = false;
  QCoreApplication::processEvents();
  if (!self) return;
  Form_Resize();

  const bool full_screen = m_bFullScreen;
  if (full_screen && context_.store->ConfigLines[CfgFullScreenPageNumber] != "0" && DocumentKind != kDocumentNone) {
    pctNumeroImagen->show();
    pctNumeroImagen->raise();
  }
  // Hiding the bar only in full screen: its pinned state has just changed.
  if (Item("mnuBloquearBarraSoloFullScreen")->isChecked()) {
    if (full_screen) {
      MeterfrmControles();
      UpdateToolbarSaveButton(true, false);
    } else {
      UpdateToolbarSaveButton(true, false);
      SacarfrmControles();
    }
    PlacePageBadge();
  }
  m_bSwitchingFullScreen = false;
}

void frmMain::EnterFullScreen() {
  QPointer<frmMain> self(this);
  const ConfigLineArray& lines = context_.store->ConfigLines;
  m_bWasMaximised = isMaximized();
  if (BarPosition() == ControlBarPosition::Right && !ControlBarPinned) {
    frmControles->move(centralWidget()->width(), frmControles->y());
  }
  for (QScrollBar* bar : {VScroll1, HScroll1}) {
    bar->hide();
    bar->setEnabled(false);
  }
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) {
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    // The platform applies the normal rectangle after the call returns; the
    // remembered rectangle must be that one, not the maximised one.
    QCoreApplication::processEvents();
    if (!self) return;
  }

  // The normal rectangle, in the units of the stored window geometry.
  m_lSavedHeight = static_cast<long>(TwipsY(height()));
  m_lSavedWidth = static_cast<long>(TwipsX(width()));
  m_lSavedTop = static_cast<long>(TwipsY(y()));
  m_lSavedLeft = static_cast<long>(TwipsX(x()));
  const DisplayLayout monitors = Monitors();
  const TwipsRect area = GetFullScreenArea(monitors, m_lSavedLeft, m_lSavedTop, lines[CfgFullScreenAllMonitors] == "1");

  pct_FP->hide();
  pct_FPVisible = false;
  Item("menuVerLista")->setEnabled(false);
  SetButtonActive("cmdFullScreen", true);
  if (DocumentKind != kDocumentNone && full_screen_view.page_badge_text) {
    SetFullScreenNumeroImagen(full_screen_view.page_badge_text(), true);
  }

  // No caption and no border: the window is the bare page area.
  setWindowTitle(QString());
  const bool shown = isVisible();
  const bool active = isActiveWindow();
  setWindowFlag(Qt::FramelessWindowHint, true);
  setGeometry(PixelsX(area.left), PixelsY(area.top), PixelsX(area.width), PixelsY(area.height));
  if (shown) show();
  if (active) ActivateAfterNewFrame();
  if (const std::optional<SpannedMonitors> spanned = MonitorsSpanned(monitors, area); spanned && shown) {
    // Where the window manager can be asked, it stretches the window over
    // the monitors itself (and keeps panels below it); the request holds
    // in its full-screen state.
    if (platform::RequestFullScreenMonitors(*this, {spanned->top, spanned->bottom, spanned->left, spanned->right})) {
      setWindowState(windowState() | Qt::WindowFullScreen);
    }
  }
  SetMenuBarHidden(true);
}

// A new frame is a new native window: shown again and, when the old one was
// active, made active once the platform has taken the old one down, so that
// the keys keep reaching the window.
void frmMain::ActivateAfterNewFrame() {
  QTimer::singleShot(0, this, [this] { activateWindow(); });
}

void frmMain::LeaveFullScreen() {
  QPointer<frmMain> self(this);
  SetMenuBarHidden(false);
  if (!self) return;
  SetButtonActive("cmdFullScreen", false);
  pctNumeroImagen->hide();
  if (ScrollUnit(Qt::Horizontal) > 0) {
    HScroll1->show();
    HScroll1->setEnabled(true);
  }
  if (DocumentKind == kDocumentNone) {
    setWindowTitle(QString::fromUtf8(kProductTitle));
  } else {
    if (ScrollUnit(Qt::Vertical) > 0) {
      VScroll1->show();
      VScroll1->setEnabled(true);
    }
    if (Item("menuVerLista")->isChecked()) {
      pct_FP->show();
      pct_FPVisible = true;
    }
    if (refresh_caption) refresh_caption();
  }
  Item("menuVerLista")->setEnabled(true);

  const bool shown = isVisible();
  const bool active = isActiveWindow();
  if (windowState() & Qt::WindowFullScreen) setWindowState(windowState() & ~Qt::WindowFullScreen);
  setWindowFlag(Qt::FramelessWindowHint, false);
  if (shown) show();
  if (active) ActivateAfterNewFrame();
  resize(PixelsX(m_lSavedWidth), PixelsY(m_lSavedHeight));
  move(PixelsX(m_lSavedLeft), PixelsY(m_lSavedTop));
  if (m_bWasMaximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::SetMenuBarHidden(bool hide) {
  // A second Alt may not break into a change that is still running.
  if (m_bChangingMenuBar && m_bMenuByAltKey) return;
  QPointer<frmMain> self(this);
  m_bChangingMenuBar = true;
  // The page area is held from painting while the client area changes and
  // repainted once afterwards.
  pctImageVisible->setUpdatesEnabled(false);
  for (const char* name : kMenuBarMenus) Item(name)->setVisible(!hide);
  if (QAction* news = Item("mnuNewVersion"); news->isEnabled()) news->setVisible(!hide);
  menuBar()->setVisible(!hide);
  // The client area follows the menu bar now, so that the layout and the
  // measure below see its final height.
  if (layout()) layout()->activate();
  Form_Resize();  // measures the menu bar's height too
  pctImageVisible->setUpdatesEnabled(true);
  pctImageVisible->update();
  QCoreApplication::processEvents();
  if (!self) return;
  m_bChangingMenuBar = false;
  QAction* first = Item("MenuArchivo");
  if (m_bMenuByAltKey && first->isVisible()) menuBar()->setActiveAction(first);
}

void frmMain::ShowMenuBarByAltKey() {
  QPointer<frmMain> self(this);
  const bool outer = m_bMenuByAltKey;
  m_bMenuByAltKey = true;
  SetMenuBarHidden(false);
  if (self) m_bMenuByAltKey = outer;
}

void frmMain::MeasureMenuBarHeight() {
  QWidget* client = centralWidget();
  if (!client) return;
  const bool borderless = (windowFlags() & Qt::FramelessWindowHint) != 0;
  const bool menus_shown = menuBar()->isVisible() && Item("MenuArchivo")->isVisible();
  if (const std::optional<std::int64_t> measured =
          MenuBarHeightOverFullScreen(borderless, menus_shown, static_cast<double>(TwipsY(height())),
                                      static_cast<double>(TwipsY(client->height())))) {
    m_lMenuBarHeight = static_cast<long>(*measured);
  }
}

// ---- The full-screen submenu ---------------------------------------------------------

void frmMain::mnuInitFullScreen_Click() {
  context_.store->ChangeLine(CfgStartFullScreen, Item("mnuInitFullScreen")->isChecked() ? "1" : "0");
}

void frmMain::MenuFullScreenMultiMonitor_Click() {
  ConfigStore& store = *context_.store;
  store.ChangeLine(CfgFullScreenAllMonitors, Item("MenuFullScreenMultiMonitor")->isChecked() ? "1" : "0");
  if (store.ConfigLines[CfgFullScreenAllMonitors] == "1" && CountMonitors(Monitors()) < 2) {
    // The choice is kept; it only has an effect with a second monitor.
    CLanguage& catalogue = *context_.catalogue;
    platform::ShowMessageBox(catalogue.GetString("ERROR"), catalogue.GetString("FRMMSGBOX_FULLSCREENMULTIMONITOR"),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
    return;
  }
  if (DocumentKind != kDocumentNone && m_bFullScreen) {
    // The new area at once.
    QPointer<frmMain> self(this);
    SetFullScreen(false);
    if (self) SetFullScreen(true);
  }
}

void frmMain::menuVerNumeroPagNo_Click() {
  Item("menuVerNumeroPagNo")->setChecked(true);  // its group unchecks the others
  context_.store->ChangeLine(CfgFullScreenPageNumber, "0");
  if (m_bFullScreen) pctNumeroImagen->hide();
}

void frmMain::menuVerNumeroPagYes_Click() {
  Item("menuVerNumeroPagYes")->setChecked(true);  // its group unchecks the others
  context_.store->ChangeLine(CfgFullScreenPageNumber, "1");
  if (m_bFullScreen) {
    pctNumeroImagen->show();
    pctNumeroImagen->raise();
  }
}

void frmMain::menuVerNumeroPagAuto_Click() {
  Item("menuVerNumeroPagAuto")->setChecked(true);  // its group unchecks the others
  context_.store->ChangeLine(CfgFullScreenPageNumber, "2");
  if (m_bFullScreen) {
    pctNumeroImagen->show();
    pctNumeroImagen->raise();
  }
  // In and out of full screen: the badge goes when the timer ticks.
  StartBadgeHidingTimer();
}

}  // namespace folivant
