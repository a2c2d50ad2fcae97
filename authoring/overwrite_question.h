#pragma once
// The question the program asks before a save replaces an existing file:
// "Overwrite this file?" as its own title, the question and the path as its
// text, Yes and No with No the default, so a stray Enter keeps the file.
#include <string>

class QWidget;

namespace folivant {

// True when the reader answered Yes.
bool AskOverwriteFile(const std::string& path, QWidget* owner);

}  // namespace folivant
