// The context menu's items that only forward: each runs the command of its
// main-menu twin, so that the context menu, the main menu, the toolbar and
// the shortcuts share one path. They park no focus themselves; the commands
// do what focus handling they need.
#include <QAction>
#include <functional>

#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_commands.h"

namespace folivant {

void MainWindowCommands::ConnectContextMenuItems() {
  Connect("MnuPopupAnterior", [this] {
    if (ItemEnabled("MenuAnterior")) pages_.MenuAnterior_Click();
  });
  Connect("mnuPopupSiguiente", [this] { pages_.MenuSiguiente_Click(); });
  Connect("mnuPopupAumentar", [this] { zoom_.Run(ZoomCommand::ZoomIn); });
  Connect("mnuPopupReducir", [this] { zoom_.Run(ZoomCommand::ZoomOut); });
  Connect("MnuPopupVerAmbos", [this] { zoom_.Run(ZoomCommand::FitBoth); });
  Connect("MnuPopupVerAncho", [this] { zoom_.Run(ZoomCommand::FitWidth); });
  Connect("MnuPopupVerAlto", [this] { zoom_.Run(ZoomCommand::FitHeight); });
  Connect("MnuPopupVista100", [this] { zoom_.Run(ZoomCommand::ActualSize); });
  Connect("mnuPopupFullScreen", [this] { menuFullScreen_Click(); });
  // The twins of these switch items turn the main item's mark as a click on
  // it would, and its command follows the mark.
  Connect("mnuPopupVerLista", [this] { RunItem("menuVerLista"); });
  Connect("mnuPopupSiempreEncima", [this] { RunItem("mnuSiempreEncima"); });
}

}  // namespace folivant
