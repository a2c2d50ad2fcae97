#pragma once
// Run flags of the start-up module, read across the program.
//
// IsExtractionChild: this process is a background pre-extraction child. Such
// a process has no windows and must never show a message box; the window
// helpers end it instead (see SuspendAlwaysOnTop).
//
// DocumentFromOtherInstance: the document being shown was handed over by a
// second launch of the program; the main window raises itself once for it.
//
// Both are set by the start-up procedure (and the second also by the main
// window's hand-off receiver), always on the interface thread.
namespace folivant {

extern bool IsExtractionChild;
extern bool DocumentFromOtherInstance;

}  // namespace folivant
