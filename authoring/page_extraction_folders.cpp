/*
 * Decides where extracted pages go by default, makes that folder when asked, and words the result
 * for the menu and the error box. A configured folder always wins over the default and is returned
 * unchecked, so callers must test or make it before writing.
 */
#include "authoring/page_extraction_folders.h"

#include <QList>
#include <QString>

#include <cerrno>

#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "platform/shown_text.h"
#include "platform/xdg_folders.h"
#include "platform/file_kind.h"
#include "platform/interface_language.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetLastFolderName;

std::string DefaultExtractFolder() {
  // Both as the environment and the desktop's file name them, in bytes.
  const std::string pictures = PicturesFolderFromEnvironment();
  if (!pictures.empty() && platform::IsFolder(pictures)) return pictures;
  const std::string home = HomeFolderFromEnvironment();
  return home.empty() ? std::string("/") : home;
}

std::string QuickExtractFolder(const ConfigStore& store) {
  const std::string& line = store.Line(CfgDirectExtractFolder);
  return line.empty() ? DefaultExtractFolder() : line;
}

std::string QuickExtractMenuCaption(const ConfigStore& store, const std::string& item_text) {
  const std::string& line = store.Line(CfgDirectExtractFolder);
  const std::string folder = QuickExtractFolder(store);
  const std::string tail = "/" + ShortenText(GetLastFolderName(AddTrailingBackslash(folder)), 15);
  // Counted in code points of the shown text, not bytes, so accented letters count once. A
  // configured "/tmp/scans" (10) is shown whole, as "/tmp/scans/"; one of 15 or more shows just
  // its last folder name.
  const bool short_line = !line.empty() && platform::ShownText(line).toUcs4().size() < 15;
  const std::string shown = short_line ? line : tail;
  return item_text + AddTrailingBackslash(" " + shown) + "\t" +
         GetShortcutText(store.Line(CfgShortcutModifier47), store.Line(CfgShortcutKey47), false);
}

platform::MissingFoldersMade MakeExtractFolder(const std::string& folder) {
  platform::MissingFoldersMade made = platform::MakeMissingFolders(folder, 0777);
  // Success is believed only once the folder is really seen; otherwise ENOENT is reported with the
  // whole path as the level that failed.
  if (made.error == 0 && !platform::IsFolder(folder)) made = {ENOENT, folder};
  return made;
}

std::string FolderNotHadText(const platform::MissingFoldersMade& made) {
  std::string text = LanguageCatalogue().GetString("FRMMSGBOX_NOPAGES2");
  if (made.error != 0) text += "\n\"" + made.level + "\": " + platform::ReasonText(made.error) + ".";
  return text;
}

}  // namespace folivant
