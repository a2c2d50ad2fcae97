/*
 * Composes the numbered names of an all-pages rename and carries the rename out over the page
 * list. AllPagesNamesUsable builds the same names as RenameAllPageFiles, which does not test them
 * again, so a caller has to ask it first. Progress and the renaming itself come in as callbacks;
 * the code here changes only the list.
 */
#include "authoring/rename_dialog_names.h"

#include "app/manage_files.h"
#include "containers/page_list_control.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPartOrPath;


PageFileParts SplitPageFile(std::string_view entry) {
  PageFileParts parts;
  parts.folder = GetFolderPartOrPath(entry);
  parts.name = GetFileNamePart(entry);
  // Taken from the name, not the whole entry, so a dot in a folder's name cannot start an
  // extension.
  parts.extension = GetExtension(parts.name);
  return parts;
}

int RenameCounterWidth(int page_count) {
  if (page_count < 10) return 1;
  if (page_count < 100) return 2;
  if (page_count < 1000) return 3;
  return 4;
}

std::string WithPageExtension(std::string base, std::string_view extension) {
  if (!extension.empty()) {
    base += '.';
    base += extension;
  }
  return base;
}

std::string AllPagesFileName(std::string_view prefix, int page_number, int width,
                             std::string_view extension) {
  std::string counter = std::to_string(page_number);
  // Padding only adds digits: page 7 of 120 has width 3 and becomes "007", while page 12345 at
  // width 4 keeps all five digits.
  if (counter.size() < static_cast<std::size_t>(width)) {
    counter.insert(0, static_cast<std::size_t>(width) - counter.size(), '0');
  }
  std::string name(prefix);
  name += counter;
  return WithPageExtension(std::move(name), extension);
}

bool IsUsableFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= kMaxFileNameBytes &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool AllPagesNamesUsable(const PageListControl& pages, std::string_view prefix) {
  const int count = pages.ListCount();
  const int width = RenameCounterWidth(count);
  for (int i = 0; i < count; ++i) {
    // Each page is tested because the extensions may differ in length, so one name can pass the
    // byte limit while the others fit. An empty list passes.
    const PageFileParts parts = SplitPageFile(pages.List(i));
    if (!IsUsableFileName(AllPagesFileName(prefix, i + 1, width, parts.extension))) return false;
  }
  return true;
}

AllPagesRenameResult RenameAllPageFiles(
    PageListControl& pages, std::string_view prefix,
    const std::function<bool(int page_number, int page_count, const std::string& new_name)>& before_rename,
    const std::function<int(const std::string& folder, const std::string& old_name,
                            const std::string& new_name)>& rename_file) {
  AllPagesRenameResult result;
  // The count is read once: the run renames the pages the book had when it
  // started.
  const int count = pages.ListCount();
  // Fixed for the whole run, so the padding stays the same even if the list shrinks on the way.
  const int width = RenameCounterWidth(count);
  for (int i = 0; i < count; ++i) {
    // The parts are strings of their own, so they stay valid when before_rename lets other code
    // change the list.
    const PageFileParts parts = SplitPageFile(pages.List(i));
    const std::string new_name = AllPagesFileName(prefix, i + 1, width, parts.extension);
    // A stop undoes nothing: pages renamed so far keep their new names, on disk and in the list.
    if (!before_rename(i + 1, count, new_name)) {
      result.stopped = true;
      return result;
    }
    // The list may have been shortened meanwhile by whatever ran during the
    // yield; a page past its end is left alone.
    if (i >= pages.ListCount()) continue;
    switch (rename_file(parts.folder, parts.name, new_name)) {
      case kRenameDone:
        // Taking the entry out and putting the new one in at the same index keeps the page order
        // and the count, so `i` stays in step.
        pages.RemoveItem(i);
        pages.InsertItem(i, parts.folder + new_name);
        break;
      case kRenameNotAttempted:
        result.some_names_existed = true;
        break;
      // A failed rename leaves the entry and the result as they were, and the run goes on.
      default:
        break;
    }
  }
  return result;
}

}  // namespace folivant
