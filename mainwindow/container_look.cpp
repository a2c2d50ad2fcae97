#include "mainwindow/container_look.h"

#include <QWidget>

#include <chrono>
#include <utility>

#include "containers/known_reads.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/not_answering.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr platform::Asker::Purpose kLook = 0;
// How long the interface thread waits for the look before it lets the
// window's events run: far below what a reader notices.
constexpr std::chrono::milliseconds kQuickLook{50};

}  // namespace

ContainerLook::ContainerLook(QWidget* window, Judge judge, std::function<bool()> busy)
    : window_(window),
      judge_(std::move(judge)),
      asker_(&receiver_),
      keys_(std::make_unique<platform::WaitKeys>(window, [this] { asker_.GiveUp(kLook); },
                                                 platform::EscapeFrom::kItsWindow, platform::OtherInput::kHeld,
                                                 std::move(busy))) {}

ContainerLook::~ContainerLook() {
  *alive_ = false;
  asker_.GiveUpAll();
}

std::optional<DocumentLook> ContainerLook::Look(const std::string& container) {
  // Inside an open the file's identity is known from the open's own
  // question: nothing is asked of the mount.
  if (KnownRead(container) != nullptr) return judge_(container, DocumentWatch::Identify(container));
  using Identity = std::optional<platform::FileIdentity>;
  const std::shared_ptr<bool> alive = alive_;
  // A file system that answers does so at once: the page change then goes
  // on without the reader's input run in between, as a change of pages
  // already in the cache always has. Past that the window answers, with
  // the busy pointer and its keys held.
  platform::AwaitWay way;
  way.window = window_.data();
  way.quiet = kQuickLook;
  way.past_quiet = [this, alive]() -> std::shared_ptr<void> {
    auto busy = std::make_shared<platform::BusyPointer>(window_.data());
    keys_->Waiting(true);
    return std::shared_ptr<void>(nullptr, [this, alive, busy](void*) {
      if (*alive) keys_->Waiting(false);
    });
  };
  const platform::Answer<Identity> answer = platform::AwaitAnswer<Identity>(
      asker_, kLook, container, std::string(), [container] { return DocumentWatch::Identify(container); }, way);
  if (!*alive) return std::nullopt;
  // The keys held go back once the page change has ended (its page may
  // still be waited for); a key given back may start a page change whose
  // look waits, and the keys after it stay held until that one has ended.
  keys_->GiveBackSoon();
  if (answer.DoesNotAnswer()) {
    platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(container, answer.error),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window_.data());
    return std::nullopt;
  }
  if (!answer.value) return std::nullopt;
  return judge_(container, *answer.value);
}

}  // namespace folivant
