#include "mainwindow/opening_gate.h"

#include <QApplication>
#include <QWidget>
#include <utility>

#include "containers/clean_path_argument.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/not_answering.h"
#include "platform/answering/question_keys.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
using platform::PathExamined;
using platform::PathKind;

namespace {
// The gate's purposes: the open waiting for its path, and a step of the
// open under way (AskWhileOpening), which an open asked meanwhile (from the
// step's wait) must not supersede.
constexpr platform::Asker::Purpose kOpening = 0;
constexpr platform::Asker::Purpose kOpenStep = 1;

// What the open of `path` reads first, read on the question's worker when
// it names a file.
std::shared_ptr<const PreRead> ReadAhead(const std::string& path, const PathExamined& examined) {
  return examined.kind == PathKind::kOther ? PreReadFile(path) : nullptr;
}
}  // namespace

OpeningGate::OpeningGate(QWidget* window)
    : window_(window),
      keys_(std::make_unique<platform::WaitKeys>(window, [this] { asker_.GiveUpAll(); },
                                                 platform::EscapeFrom::kItsWindow, platform::OtherInput::kHeld,
                                                 [this] { return Busy(); })) {}

OpeningGate::Batch::Batch(OpeningGate& gate) : gate_(&gate), alive_(gate.alive_), outer_(gate.batch_) {
  // A batch within a batch is of the outer one.
  if (!gate.batch_) gate.batch_ = gate.generation_;
}

OpeningGate::Batch::~Batch() {
  if (*alive_) gate_->batch_ = outer_;
}

// The wait under way ends as the asker goes.
OpeningGate::~OpeningGate() { *alive_ = false; }

void OpeningGate::Ask(const std::string& path, Then then) {
  // What the path leads to, asked here so that the open after it finds it
  // answered; the name itself is there too when it leads nowhere.
  const auto question = [path] {
    const PathExamined examined = platform::ExaminePath(path);
    if (examined.kind == PathKind::kMissing) {
      return Examined{platform::ExaminePath(path, platform::LinksAt::kTaken), {}};
    }
    return Examined{examined, ReadAhead(path, examined)};
  };
  Queue({path, question, platform::kOpeningWhatKey, std::move(then)});
}

void OpeningGate::Ask(const std::string& path, std::function<PathExamined()> question, Then then) {
  Queue({path, [question = std::move(question)] { return Examined{question(), {}}; }, std::string(),
         std::move(then)});
}

void OpeningGate::Admit(const std::string& path, std::function<void()> open) {
  if (admitted_ && *admitted_ == path) {
    admitted_.reset();
    open();
    return;
  }
  // The engine cleans a path that names nothing as it stands (command-line
  // text) and tries again: the cleaning asks too, so it is done here first.
  const auto question = [path] {
    PathExamined examined = platform::ExaminePath(path);
    std::string target = path;
    if (examined.kind == PathKind::kMissing) {
      const std::string cleaned = CleanPathArgument(path);
      if (cleaned != path) {
        examined = platform::ExaminePath(cleaned);
        target = cleaned;
      }
    }
    return Examined{examined, ReadAhead(target, examined)};
  };
  Queue({path, question, platform::kOpeningAdmitKey, [open = std::move(open)](const PathExamined&) { open(); }});
}

void OpeningGate::Queue(Request request) {
  request.generation = batch_.value_or(generation_);
  waiting_.push_back(std::move(request));
  RunWaiting();
}

void OpeningGate::GiveUp() {
  ++generation_;
  keys_->Drop();
}

void OpeningGate::RunWaiting() {
  // The requests run by the call that started the run, in order; one asked
  // meanwhile (from a wait's event loop or a request's own) joins the end.
  if (running_) return;
  running_ = true;
  const std::shared_ptr<bool> alive = alive_;
  while (!waiting_.empty()) {
    Request request = std::move(waiting_.front());
    waiting_.pop_front();
    // Asked before a give-up.
    if (request.generation != generation_) continue;
    const platform::Answer<Examined> answer = WaitForAnswer(request, kOpening);
    if (!*alive) return;
    if (answer.DoesNotAnswer()) {
      // Its mount is no longer asked: this open alone is given up, and said.
      SayNotAnswering(request.path, answer.error);
      if (!*alive) return;
      continue;
    }
    if (!answer.value) {
      // Given up: this open and every one asked before the give-up.
      GiveUp();
      continue;
    }
    admitted_ = request.path;
    {
      // The open that follows reads what the question read from it, not
      // from the mount.
      const KnownReadScope known(answer.value->read);
      request.then(answer.value->path);
    }
    if (!*alive) return;
    admitted_.reset();
  }
  running_ = false;
  // What was held while the opens waited acts on what they opened, given
  // back while the gate is idle: a key given back may start an open that
  // waits, and the keys after it stay held until that one has run.
  keys_->GiveBackSoon();
}

bool OpeningGate::AskWhileOpening(const std::string& path, std::function<void()> question) {
  const std::shared_ptr<bool> alive = alive_;
  Request request{path, [question = std::move(question)] {
                    question();
                    return Examined{};
                  },
                  std::string(), {}};
  const platform::Answer<Examined> answer = WaitForAnswer(request, kOpenStep);
  if (!*alive) return false;
  // Asked outside a run of the waiting opens (a queued picture's folder, a
  // changed document), the keys held meanwhile are given back here.
  if (!running_) keys_->GiveBackSoon();
  if (answer.DoesNotAnswer()) {
    SayNotAnswering(path, answer.error);
    return false;
  }
  if (!answer.value) {
    // Given up: this open and every one asked before the give-up.
    GiveUp();
    return false;
  }
  return true;
}

void OpeningGate::SayNotAnswering(const std::string& path, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(path, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window_.data());
}

platform::Answer<OpeningGate::Examined> OpeningGate::WaitForAnswer(const Request& request,
                                                                  platform::Asker::Purpose purpose) {
  const QPointer<QWidget> window = window_;
  platform::Answer<Examined> answer;
  {
    const platform::BusyPointer busy(window.data());
    const std::shared_ptr<bool> alive = alive_;
    // Opens asked from the wait (another drop, a hand-off) are not of the
    // batch under way.
    const std::optional<unsigned> batch = std::exchange(batch_, std::nullopt);
    if (waits_++ == 0) keys_->Waiting(true);
    answer = platform::AwaitAnswer<Examined>(asker_, purpose, request.path, request.key, request.question, window);
    if (!*alive) return {};
    if (--waits_ == 0) keys_->Waiting(false);
    batch_ = batch;
  }
  return answer;
}

}  // namespace folivant
