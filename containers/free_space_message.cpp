/*
 * Joins catalogue words with a shortfall's folder and megabyte figures; the extraction variant
 * obtains the shortfall itself and adds a line above.
 */
#include "containers/free_space_message.h"

#include <filesystem>

#include "text/language.h"

namespace folivant {

std::string FreeSpaceShortageText(const platform::FreeSpaceShortfall& shortfall) {
  const CLanguage& catalogue = LanguageCatalogue();
  // Each figure stands before the words that carry its unit.
  return catalogue.GetString("MSGBOX_NOFREESPACE") + " " + shortfall.folder + ": " +
         std::to_string(shortfall.needed_mb) + " " + catalogue.GetString("MSGBOX_MBNEEDED") + ", " +
         std::to_string(shortfall.free_mb) + " " + catalogue.GetString("MSGBOX_MBFREE") + ".";
}

std::optional<std::string> ShortSpaceExtractionText(const std::string& archive, const std::string& folder,
                                                    std::uint64_t bytes) {
  // The space is measured at this call, so room freed since the failed write can give nullopt.
  const std::optional<platform::FreeSpaceShortfall> shortage = platform::FreeSpaceShortage(folder, bytes);
  if (!shortage) return std::nullopt;
  // Only the last path component is shown: /books/a.cbz gives a.cbz.
  return std::filesystem::path(archive).filename().string() + "\n" + FreeSpaceShortageText(*shortage);
}

}  // namespace folivant
