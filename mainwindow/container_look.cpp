#include "mainwindow/container_look.h"

#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

ContainerLook::ContainerLook(QWidget* window, Judge judge)
    : window_(window),
      judge_(std::move(judge)),
      asker_(&receiver_),
      keys_(std::make_unique<platform::WaitKeys>(window, [this] { asker_.GiveUp(kLook); },
                                                 platform::EscapeFrom::kItsWindow, platform::OtherInput::kHeld)) {}

ContainerLook::~ContainerLook() {
  *alive_ = false;
  asker_.GiveUpAll();
}

std::optional<DocumentLook> ContainerLook::Look(const std::string& container) {
  // Inside an open the file's identity is known from the open's own
  // question: nothing is asked of the mount.
  if (KnownRead(container) != nullptr) return judge_(container, DocumentWatch::Identify(container));
  using Identity = std::optional<platform::FileIdentity>;
  // The identity as soon as the worker has it, for the short wait below.
  struct Quick {
    std::mutex lock;
    std::condition_variable found;
    std::optional<Identity> identity;
  };
  const auto quick = std::make_shared<Quick>();
  const auto heard = std::make_shared<std::optional<platform::Answer<Identity>>>();
  asker_.Ask<Identity>(
      kLook, container, std::string(),
      [container, quick] {
        Identity identity = DocumentWatch::Identify(container);
        {
          const std::lock_guard<std::mutex> hold(quick->lock);
          quick->identity = identity;
        }
        quick->found.notify_all();
        return identity;
      },
      [heard](const platform::Answer<Identity>& answer) { *heard = answer; });
  const std::shared_ptr<platform::Asker::State> state = asker_.StateOf();
  const std::uint64_t number = platform::asking_detail::Awaited(*state, kLook);
  {
    // A file system that answers does so at once: the page change then
    // goes on without running the window's events in between, as a
    // change of pages already in the cache always has.
    std::unique_lock<std::mutex> hold(quick->lock);
    if (quick->found.wait_for(hold, kQuickLook, [&] { return quick->identity.has_value(); })) {
      const Identity identity = *quick->identity;
      hold.unlock();
      asker_.GiveUp(kLook);
      return judge_(container, identity);
    }
  }
  const std::shared_ptr<bool> alive = alive_;
  bool counts = false;
  {
    const platform::BusyPointer busy(window_.data());
    keys_->Waiting(true);
    counts = platform::asking_detail::RunUntilHeard(
        state, kLook, number, [heard] { return heard->has_value(); }, window_.data());
    if (!*alive) return std::nullopt;
    keys_->Waiting(false);
  }
  // A key given back may start a page change whose look waits: the keys
  // after it stay held until that one has answered.
  keys_->GiveBackSoon();
  if (!counts || !heard->has_value()) return std::nullopt;
  const platform::Answer<Identity>& answer = **heard;
  if (answer.DoesNotAnswer()) {
    platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(container, answer.error),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window_.data());
    return std::nullopt;
  }
  if (!answer.value) return std::nullopt;
  return judge_(container, *answer.value);
}

}  // namespace folivant
