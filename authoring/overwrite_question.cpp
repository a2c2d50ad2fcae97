/*
 * Asks through a modal-style Yes/No box built from one catalogue text, and reduces the answer to a
 * bool.
 */
#include "authoring/overwrite_question.h"

#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {

bool AskOverwriteFile(const std::string& path, QWidget* owner) {
  const std::string question_text = LanguageCatalogue().GetString("FRMMSGBOX_DELETEFILETOOVERWRITE");
  platform::MessageBoxRequest question;
  question.title = question_text;
  question.text = question_text + "\n" + path;
  question.icon = platform::MsgIcon::Question;
  question.buttons = platform::MsgButtons::YesNo;
  // Counted from 0: button 1 is No.
  question.default_button = 1;
  // Any result other than Yes gives false.
  return platform::ShowMessageBox(question, owner) == platform::MsgResult::Yes;
}

}  // namespace folivant
