#pragma once
// What a path typed into a file dialog's field stands for. The field's text
// is taken as bytes (the reader's UTF-8, or bytes kept beside a shown name);
// it may be absolute, start with "~" (the home folder of the environment),
// or be relative to the folder the dialog shows. "." and ".." are resolved
// by their text, as a reader reads them, not through symbolic links.
#include <string>
#include <string_view>

namespace folivant::platform {

// The absolute path `typed` names when the dialog shows `folder` (absolute).
// "~" and "~/…" start at $HOME ("~user" is an ordinary name); with no home
// in the environment "~" is an ordinary name too. Empty text names `folder`.
std::string TypedPath(std::string_view typed, const std::string& folder);

}  // namespace folivant::platform
