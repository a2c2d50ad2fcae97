#pragma once
// What the small modal settings dialogs share: a fixed frame with a title
// and no system buttons, the main window's always-on-top state and the
// characters a text box lets the reader type.
#include <QFont>
#include <QString>
#include <Qt>
#include <functional>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace folivant {

// A fixed-size frame with a title and no title-bar buttons: the dialog is
// left through its own buttons and keys only.
void SetFixedDialogFrame(QDialog& dialog);

// Puts `dialog` on the top level when `owner`'s menu item
// "mnuSiempreEncima" is ticked, and off it otherwise.
void FollowOwnerAlwaysOnTop(QDialog& dialog, const QWidget* owner);

// The catalogue's text of `key` in the active language.
QString CatalogueText(const char* key);

// A push button named `name` that never acts as the default button: Enter
// belongs to the dialog's own key handling.
QPushButton* MakeDialogButton(QWidget* parent, const char* name);

// The row of a small dialog's OK and Cancel buttons (cmdAceptar and
// cmdCancelar, made with MakeDialogButton), side by side.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// A dialog button showing toolbar picture `icon` (resource_pictures'
// DrawToolbarIcon), sized to its picture.
QPushButton* MakePictureButton(QWidget* parent, const char* name, int icon);

// `font` in bold at the forms' 8.25 points.
QFont BoldFormFont(QFont font);

// The keys of a window whose one button closes it: Esc, Return and Enter
// run `close`. True when the key was one of them (the caller stops there).
bool CloseKey(QKeyEvent& key, const std::function<void()>& close);

// The keys of a progress window: Esc runs `close` only while `close_button`
// is enabled; Return and Enter press the focused enabled button, never a
// default one. True when the key was handled.
bool ProgressWindowKey(const QDialog& window, QKeyEvent& key, const QPushButton& close_button,
                       const std::function<void()>& close);

// True when a text box losing the focus for `reason` counts as the reader
// leaving it for another control of the window, which validates the box;
// losing it to another window or to a pop-up menu does not.
bool FocusMovesToControl(Qt::FocusReason reason);

// The key filter of a text box: false when `event` types a character the
// box refuses, so the caller discards the key. Characters of `allowed`,
// Backspace and Enter pass; other characters (control characters such as
// Ctrl+V included) are refused, and so is a character that would make the
// text longer than `max_length` characters. Keys that type nothing
// (arrows, Delete, Home ...) and Tab always pass. The length is checked here rather
// than by QLineEdit's own limit, which would also cut texts the program
// puts into the box.
bool TypedCharacterAllowed(const QLineEdit& box, const QKeyEvent& event, const QString& allowed, int max_length);

}  // namespace folivant
