#pragma once
// A command that cannot go on before the file system answers (the quick
// extract's folder, a page file to rename) asks off the interface thread
// through an asker of its own and waits with the event loop running: the
// window answers meanwhile and shows the busy pointer, and Escape gives the
// question up. A question that does not answer is said in the usual error
// box.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"

namespace folivant {

namespace asked_detail {
// While it lives: the busy pointer on `window`, and Escape pressed in any
// window of the program calls `escape`.
class WaitScope {
 public:
  WaitScope(QWidget* window, std::function<void()> escape);
  ~WaitScope();
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

// Shows the "does not answer" box for `path` over `window`.
void ShowNotAnswering(QWidget* window, const std::string& path, int error);
}  // namespace asked_detail

// Runs `question` (about `path`) as said above: its answer; "does not
// answer" (Answer::error, which is said); or neither when Escape gave it up
// or `window` finished or went first.
template <typename Result>
platform::Answer<Result> AskedWithEscape(QWidget* window, const std::string& path, std::function<Result()> question) {
  QObject receiver;
  platform::Asker asker(&receiver);
  platform::Answer<Result> answer;
  {
    const asked_detail::WaitScope scope(window, [&asker] { asker.GiveUp(0); });
    answer = platform::AwaitAnswer<Result>(asker, 0, path, std::string(), std::move(question), window);
  }
  if (answer.DoesNotAnswer()) asked_detail::ShowNotAnswering(window, path, answer.error);
  return answer;
}

}  // namespace folivant
