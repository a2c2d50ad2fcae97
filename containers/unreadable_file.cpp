#include "containers/unreadable_file.h"

#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {

std::string UnreadableFileText(const std::string& path, int error) {
  return LanguageCatalogue().GetString("FRMMSGBOX_FILECANNOTBEREAD") + ": " + path + "\n" +
         platform::ReasonText(error) + ".";
}

void ShowUnreadableFile(const std::string& path, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), UnreadableFileText(path, error),
                           platform::MsgIcon::Exclamation);
}

}  // namespace folivant
