#include "mainwindow/container_look.h"

#include <QMetaObject>
#include <QWidget>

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

}  // namespace

ContainerLook::ContainerLook(QWidget* window, Judge judge)
    : window_(window),
      judge_(std::move(judge)),
      asker_(&receiver_),
      keys_(std::make_unique<HeldKeys>(window, [this] { asker_.GiveUp(kLook); })) {}

ContainerLook::~ContainerLook() {
  *alive_ = false;
  asker_.GiveUpAll();
}

std::optional<DocumentLook> ContainerLook::Look(const std::string& container) {
  // Inside an open the file's identity is known from the open's own
  // question: nothing is asked of the mount.
  if (KnownRead(container) != nullptr) return judge_(container, DocumentWatch::Identify(container));
  const std::shared_ptr<bool> alive = alive_;
  platform::Answer<std::optional<platform::FileIdentity>> answer;
  {
    const platform::BusyPointer busy(window_.data());
    waiting_ = true;
    keys_->Waiting(true);
    answer = platform::AwaitAnswer<std::optional<platform::FileIdentity>>(
        asker_, kLook, container, "container look", [container] { return DocumentWatch::Identify(container); },
        window_.data());
    if (!*alive) return std::nullopt;
    keys_->Waiting(false);
    waiting_ = false;
  }
  GiveKeysBackSoon();
  if (answer.DoesNotAnswer()) {
    platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(container, answer.error),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window_.data());
    return std::nullopt;
  }
  if (!answer.value) return std::nullopt;
  return judge_(container, *answer.value);
}

void ContainerLook::GiveKeysBackSoon() {
  if (!keys_->Holding()) return;
  QMetaObject::invokeMethod(
      &receiver_,
      [this, alive = std::weak_ptr<bool>(alive_)] {
        // A key given back may start a page change whose look waits: the
        // keys after it stay held until that one has answered.
        for (std::shared_ptr<bool> live = alive.lock(); live && *live && !waiting_ && keys_->GiveNext();) {
        }
      },
      Qt::QueuedConnection);
}

}  // namespace folivant
