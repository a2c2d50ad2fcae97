// The main window's boss key, which hides the reading behind a minimised,
// neutral-looking window until the window is restored, and the always-on-top
// item.
#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "app/document_state.h"
#include "app/product.h"
#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "mainwindow/frm_main.h"
#include "platform/clock.h"
#include "settings/picture_box.h"
#include "settings/resources_window.h"

namespace folivant {

void frmMain::ActivateBossKey() {
  // A running slide show stops through its own command, which also clears
  // the item's mark.
  if (context_.resources != nullptr && context_.resources->TimerAutoShow().isActive()) {
    Table().Click("menuAutoShow");
  }
  if (m_bFullScreen) SetFullScreen(false);

  // The page area goes first and is drawn empty before the window leaves
  // the screen, so that no page shows on the way down.
  QPointer<frmMain> self(this);
  pctImageVisible->hide();
  QCoreApplication::processEvents();
  if (!self || unloaded_) return;

  showMinimized();
  if (context_.resources != nullptr) {
    setWindowIcon(QIcon(QPixmap::fromImage(context_.resources->ExcelIcon().Picture())));
  }
  m_bBossKeyActive = true;
  DestroyWindowIcons(m_hIconBig, m_hIconSmall);
  setWindowTitle(QString::fromStdString(FormatDateTime(GetShortDateFormat(""), platform::GetClock().Now())));
}

void frmMain::EndBossState() {
  m_bBossKeyActive = false;
  // Shown and drawn at once; the layout that runs this goes on to place and
  // caption the page.
  pctImageVisible->show();
  pctImageVisible->repaint();
  // The icons were released: they are loaded again. Without an installed
  // program icon the window takes the application's again.
  if (!SetWindowIconsFromExe(this, m_hIconBig, m_hIconSmall)) setWindowIcon(QIcon());
  if (DocumentKind == kDocumentNone) setWindowTitle(kProductTitle);
}

void frmMain::mnuSiempreEncima_Click() {
  GetDesktopWindows().SetStaysOnTop(this, Item("mnuSiempreEncima")->isChecked());
}

}  // namespace folivant
