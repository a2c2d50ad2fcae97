#pragma once
// What the reader is told of a container that cannot be read: the file,
// and why, in the interface language ("File cannot be read: PATH" and, on
// a line of its own, the system's reason), rather than that it is of no
// known format. Told alike whether its open was refused or its reads
// failed while its format was looked for or its pages listed.
#include <string>

namespace folivant {

// "File cannot be read: " `path`, a line break, the reason of `error` (an
// errno value) and a full stop.
std::string UnreadableFileText(const std::string& path, int error);

// Shows UnreadableFileText in a message box titled "Error", with the
// exclamation icon, as the opening engine tells a file it cannot open.
void ShowUnreadableFile(const std::string& path, int error);

}  // namespace folivant
