#pragma once
// The names the rename dialog gives page files, and the all-pages run,
// without the window: a page list entry's parts, the counter width, the new
// names, and the test that a name is one usable file name.
#include <functional>
#include <string>
#include <string_view>

namespace folivant {

class PageListControl;

// A page list entry split into its folder (with its trailing "/"), its file
// name and that name's extension (the text after the name's last dot,
// empty without a dot).
struct PageFileParts {
  std::string folder;
  std::string name;
  std::string extension;
};
PageFileParts SplitPageFile(std::string_view entry);

// The digits of the all-pages counter for a book of `page_count` pages: 1
// below 10 pages, 2 below 100, 3 below 1000, else 4.
int RenameCounterWidth(int page_count);

// `base` followed by "." and the extension, or `base` alone without one.
std::string WithPageExtension(std::string base, std::string_view extension);

// The all-pages name of page `page_number` (1-based): the prefix, the page
// number padded with zeros to `width`, then the page's own extension.
std::string AllPagesFileName(std::string_view prefix, int page_number, int width,
                             std::string_view extension);

// The longest file name, in bytes, the file systems here accept.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// True when `name` can name a file in a folder as it is: not empty, not
// "." or "..", without "/" or NUL, and at most 255 bytes. Typing cannot
// produce the others, but pasting can.
bool IsUsableFileName(std::string_view name);

// How an all-pages run ended.
struct AllPagesRenameResult {
  // Some new name belonged to an existing file (or the page file was gone).
  bool some_names_existed = false;
  // The run was stopped before its end.
  bool stopped = false;
};

// Renames every page file of `pages` to `prefix` + counter + its extension,
// in page order, and rewrites each renamed entry in place. Before each
// rename `before_rename(page_number, page_count, new_name)` is called (it
// shows the progress and yields); false stops the run there. `rename_file`
// renames folder/old_name to folder/new_name and answers with
// ShellRenameFile's codes: 0 done, 2 the name exists or the source is gone
// (the page keeps its name and the run remembers it), 1 failed (kept,
// silently). An existing file is never replaced: that is the renamer's
// promise (ShellRenameFile without overwrite).
AllPagesRenameResult RenameAllPageFiles(
    PageListControl& pages, std::string_view prefix,
    const std::function<bool(int page_number, int page_count, const std::string& new_name)>& before_rename,
    const std::function<int(const std::string& folder, const std::string& old_name,
                            const std::string& new_name)>& rename_file);

// True when every name an all-pages run with `prefix` would give the pages
// of `pages` is usable (IsUsableFileName).
bool AllPagesNamesUsable(const PageListControl& pages, std::string_view prefix);

}  // namespace folivant
