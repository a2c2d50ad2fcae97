#pragma once
// Link boxes: read-only text boxes without a border whose blue, bold text
// looks like a link and can still be selected and copied, and labels that
// act on a click. A click runs the given action.
#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace folivant {

// A read-only, borderless box named `name`, in the button-face colour with
// blue bold text; `underlined` also underlines it and gives it the hand
// pointer, as the boxes that open their address do.
QLineEdit* MakeLinkBox(QWidget* parent, const char* name, bool underlined);

// Runs `action` when `control` is clicked with the left button (on release,
// inside the control). The filter belongs to the control.
void OnClick(QWidget* control, std::function<void()> action);

}  // namespace folivant
