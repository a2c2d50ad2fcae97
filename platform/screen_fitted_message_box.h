#pragma once
// The real message box behind ShowMessageBox: a QMessageBox that stays on
// the screen it is shown on. QMessageBox sizes itself without regard to the
// window frame, to text that cannot be wrapped or to the screen's height;
// this one corrects that right after. A text that fits is shown exactly as
// QMessageBox shows it, widened where its title needs more room; long
// unbroken runs wrap, a box too tall is widened,
// and a text too tall even then is cut short with the whole of it in the
// box's details. Text is always plain.
#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace folivant::platform {

std::unique_ptr<QMessageBox> MakeScreenFittedMessageBox(QMessageBox::Icon icon, const QString& title,
                                                        const QString& text, QWidget* parent);

}  // namespace folivant::platform
