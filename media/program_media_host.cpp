/*
 * Serves MediaHost with the program's message box and pause helper through one stateless object
 * that lives until exit.
 */
#include <QApplication>
#include <QWidget>

#include "app/window_helpers.h"
#include "media/media_host.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

class ProgramHost final : public MediaHost {
 public:
  void ShowNoPlayerBox(const std::string& title) override {
    platform::ShowMessageBox(title, LanguageCatalogue().GetString("FRMMSGBOX_WINAMPNOTOPENED"),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QApplication::activeWindow());
  }
  // The qualified name reaches the free function; unqualified, the call would find this method and
  // recurse without end.
  void PauseWithEvents(float seconds) override { folivant::PauseWithEvents(seconds); }
};

}  // namespace

MediaHost& ProgramMediaHost() {
  static ProgramHost host;
  return host;
}

}  // namespace folivant
