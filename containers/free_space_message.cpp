#include "containers/free_space_message.h"

#include "text/language.h"

namespace folivant {

std::string FreeSpaceShortageText(const platform::FreeSpaceShortfall& shortfall) {
  const CLanguage& catalogue = LanguageCatalogue();
  // Each figure stands before the words that carry its unit.
  return catalogue.GetString("MSGBOX_NOFREESPACE") + " " + shortfall.folder + ": " +
         std::to_string(shortfall.needed_mb) + " " + catalogue.GetString("MSGBOX_MBNEEDED") + ", " +
         std::to_string(shortfall.free_mb) + " " + catalogue.GetString("MSGBOX_MBFREE") + ".";
}

}  // namespace folivant
