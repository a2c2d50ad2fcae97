#pragma once
// The program's entry: builds the application object for the run mode and
// runs the start-up procedure (startup.h) with the program's real steps:
// the resource window, the configuration, the text catalogue, the lists,
// the work folder, the main window with its hook, and the splash window.
namespace folivant {

// Runs the whole program and returns its exit status.
int RunProgram(int argc, char** argv);

}  // namespace folivant
