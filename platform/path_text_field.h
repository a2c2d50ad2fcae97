#pragma once
// Text fields that show a path the reader may also type over. A path is the
// file system's bytes and need not be UTF-8; the field shows it as its
// shown text (platform/shown_text.h) and keeps the bytes beside that text,
// so that a path shown and left as it is gives back the very bytes it was
// given, and a path the reader edited keeps the bytes of the parts left
// alone. What the reader types is the reader's UTF-8 text.
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace folivant::platform {

// Shows `path` in `field` and keeps its bytes.
void ShowPath(QLineEdit* field, const std::string& path);

// The path `field` stands for: the bytes kept by ShowPath, less those the
// reader's edits changed (FieldBytes), or its text as UTF-8 when ShowPath
// never filled it.
std::string ShownPath(const QLineEdit* field);

// Fills the editable `box` with `paths` (each row keeps its bytes) and shows
// `current` in its field. A row the reader picks later is shown with its
// own bytes.
void ShowPaths(QComboBox* box, const std::vector<std::string>& paths, const std::string& current);

// The path the editable `box`'s field stands for, as ShownPath above.
std::string ShownPath(const QComboBox* box);

}  // namespace folivant::platform
