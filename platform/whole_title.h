#pragma once
// Room for a window's title. Qt sizes a dialog or a message box by its
// contents alone, so a title wider than the contents ("Create New Folder",
// a menu's caption as a box's title) is cut short in the title bar the
// window manager draws. These give the window the width its title needs.
#include <QString>

class QWidget;

namespace folivant::platform {

// The width a window needs for `title` to show whole: the title in the
// title bar's font, and beside it room for the window's icon and buttons.
int WholeTitleWidth(const QString& title);

// Makes `window` (a top-level one, not shown yet) at least that wide for
// its own title, no wider than the screen it is on.
void KeepTitleWhole(QWidget& window);

}  // namespace folivant::platform
