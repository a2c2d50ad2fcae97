#pragma once
// The program's list of loaded windows, in the order they were loaded.
//
// Every window registers itself when it loads (in its constructor or load
// handler) and may unregister when it unloads; a destroyed window drops out
// on its own. A language switch re-texts the windows of this list by calling
// their public slot or Q_INVOKABLE method `Uploadlanguage()` by name, so a
// window needs no common base class:
//
//   class frmPrint : public QDialog {
//     Q_OBJECT
//    public:
//     explicit frmPrint(QWidget* parent) : QDialog(parent) {
//       ...build controls...
//       RegisterLoadedWindow(this);
//       Uploadlanguage();
//     }
//     Q_INVOKABLE void Uploadlanguage();
//   };
#include <QObject>
#include <QPointer>
#include <vector>

namespace folivant {

// Appends `window` to the list; a window already in it keeps its place.
void RegisterLoadedWindow(QObject* window);

// Takes `window` out of the list (its unload); unknown windows are ignored.
void UnregisterLoadedWindow(QObject* window);

// The windows loaded now, in load order; destroyed ones are left out.
std::vector<QPointer<QObject>> LoadedWindows();

// Calls `Uploadlanguage()` on each window loaded when the call starts, in
// load order, taking the list once: windows loaded during the pass are not
// visited. A window without the method, one destroyed meanwhile, and one
// whose method throws are passed over; the others are still called.
// Returns how many windows were called and returned normally.
int UploadlanguageToLoadedWindows();

}  // namespace folivant
