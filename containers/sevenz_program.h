#pragma once
// Finding the outside 7z program the 7z back-end unpacks with.
#include <string>

namespace folivant {

struct ConfigStore;

// The 7z program to run: the configuration's SevenZip path when it names an
// existing executable file, else `name_on_path` found on PATH. When neither
// exists the user is asked whether 7-Zip is installed and, on yes, to pick
// the program in an open-file dialog; a chosen executable file becomes the
// configuration's SevenZip path (marked changed, store dirty). Empty when
// the question was declined, the dialog cancelled or the file chosen cannot
// be run; nothing is shown after that.
std::string LocateSevenZipProgram(ConfigStore& store, const std::string& name_on_path);

}  // namespace folivant
