#pragma once
// Where every command of the main window is bound to the code that runs it:
// read this file's .cpp to find what a menu item, button or step does.
#include "mainwindow/command_table.h"

namespace folivant {

class MainWindowOpening;
class frmMain;

// The window's own commands: exit, languages, the media strip's modes,
// always on top, the control bar's lock and position, full screen and the
// side list's panel. Bound while the window is built.
void BindWindowCommands(CommandTable::Scope& scope, frmMain& window);

// The reading commands of the document side: pages, slide show, zoom and
// fit, double page, layout options, colours, page preparation, rotation,
// the magnifier, the side list's items and the steps they run, extracting,
// printing and copying the pages on view. Bound while the document side is
// built, taken back when it goes.
void BindReadingCommands(CommandTable::Scope& scope, frmMain& window, MainWindowOpening& opening);

}  // namespace folivant
