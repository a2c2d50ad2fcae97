/*
 * Joins the typed bytes to the root, the home folder or the shown folder, then resolves dot names
 * in one last step.
 */
#include "platform/file_dialog/typed_path.h"

#include "platform/path_parts.h"
#include "platform/xdg_folders.h"

namespace folivant::platform {

std::string TypedPath(std::string_view typed, const std::string& folder) {
  std::string path;
  if (!typed.empty() && typed.front() == '/') {
    path = typed;
  } else if (const std::string home = HomeFolderFromEnvironment();
             !home.empty() && typed.starts_with('~') && (typed.size() == 1 || typed[1] == '/')) {
    // Only the "~" is dropped: with home "/h", "~/a" becomes "/h/a".
    path = home + std::string(typed.substr(1));
  } else {
    path = AddTrailingBackslash(folder) + std::string(typed);
  }
  return AbsolutePath(path, DotNames::kResolved);
}

}  // namespace folivant::platform
