#pragma once
// Where an application's icon is installed, found the way the desktop finds
// it for the program's launcher: the hicolor theme of every XDG data folder
// and the old pixmaps folder.
//
// Qt's theme lookup would find the same files, but its first use reads and
// parses the index of every installed theme, a cost of about 10 ms paid by
// the window that asks first. Here only the hicolor folder is listed and one
// name is looked for in each of its size folders.
#include <string>
#include <string_view>
#include <vector>

namespace folivant::platform {

// The icon files named `name` (no extension; a name with a '/' or that is
// "." or ".." finds nothing): <data>/icons/hicolor/<size>/apps/<name>.png
// and .svg for each folder of `data_folders` and each size folder (sorted by
// name), then <data>/pixmaps/<name>.png and .xpm. Only regular files count.
std::vector<std::string> FindInstalledIconFiles(std::string_view name, const std::vector<std::string>& data_folders);

}  // namespace folivant::platform
