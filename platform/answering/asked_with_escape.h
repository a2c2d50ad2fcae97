#pragma once
// A command that cannot go on before the file system answers (the quick
// extract's folder, a page file to rename, a program looked for on PATH)
// asks off the interface thread and waits with the event loop running: the
// window answers meanwhile and shows the busy pointer, and Escape gives the
// wait up. EscapeWait is that wait's pointer and key, for a wait of its own
// (the program search); AskedWithEscape asks one question so, and says a
// question that does not answer in the usual error box.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"
#include "platform/answering/wait_keys.h"

namespace folivant::platform {

// While it lives: the busy pointer on `window`, and Escape pressed where
// `from` says calls `escape` instead of reaching its control; the rest of
// the input passes (wait_keys.h). A null window shows no pointer; with
// kItsWindow it takes no Escape either.
class EscapeWait {
 public:
  EscapeWait(QWidget* window, std::function<void()> escape, EscapeFrom from = EscapeFrom::kAnyWindow);
  ~EscapeWait();
  EscapeWait(const EscapeWait&) = delete;
  EscapeWait& operator=(const EscapeWait&) = delete;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

namespace asked_detail {
// Shows the "does not answer" box for `path` over `window`.
void ShowNotAnswering(QWidget* window, const std::string& title, const std::string& path, int error);
}  // namespace asked_detail

// Runs `question` (about `path`) by an asker of its own, as said above: its
// answer; "does not answer" (Answer::error, said in a box titled
// `error_title`); or neither when Escape gave it up or `window` finished or
// went first.
template <typename Result>
Answer<Result> AskedWithEscape(QWidget* window, const std::string& error_title, const std::string& path,
                               std::function<Result()> question) {
  QObject receiver;
  Asker asker(&receiver);
  Answer<Result> answer;
  {
    const EscapeWait wait(window, [&asker] { asker.GiveUp(0); });
    answer = AwaitAnswer<Result>(asker, 0, path, std::string(), std::move(question), window);
  }
  if (answer.DoesNotAnswer()) asked_detail::ShowNotAnswering(window, error_title, path, answer.error);
  return answer;
}

}  // namespace folivant::platform
