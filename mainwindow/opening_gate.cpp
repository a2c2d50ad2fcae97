#include "mainwindow/opening_gate.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>
#include <utility>

#include "containers/clean_path_argument.h"

namespace folivant {
using platform::PathExamined;
using platform::PathKind;

OpeningGate::OpeningGate(QWidget* window)
    : window_(window), keys_(std::make_unique<HeldKeys>(window, [this] {
        given_up_ = true;
        if (loop_ != nullptr) loop_->quit();
      })) {}

OpeningGate::Batch::Batch(OpeningGate& gate) : gate_(&gate), alive_(gate.alive_), outer_(gate.batch_) {
  // A batch within a batch is of the outer one.
  if (!gate.batch_) gate.batch_ = gate.generation_;
}

OpeningGate::Batch::~Batch() {
  if (*alive_) gate_->batch_ = outer_;
}

OpeningGate::~OpeningGate() {
  *alive_ = false;
  if (loop_ != nullptr) loop_->quit();
}

void OpeningGate::Ask(const std::string& path, Then then) {
  // What the path leads to, asked here so that the open after it finds it
  // answered; the name itself is there too when it leads nowhere.
  const auto question = [path] {
    const PathExamined examined = platform::ExaminePath(path);
    return examined.kind != PathKind::kMissing ? examined : platform::ExaminePath(path, platform::LinksAt::kTaken);
  };
  Queue({path, question, std::move(then)});
}

void OpeningGate::Ask(const std::string& path, std::function<PathExamined()> question, Then then) {
  Queue({path, std::move(question), std::move(then)});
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
    const PathExamined examined = platform::ExaminePath(path);
    if (examined.kind != PathKind::kMissing) return examined;
    const std::string cleaned = CleanPathArgument(path);
    return cleaned == path ? examined : platform::ExaminePath(cleaned);
  };
  Queue({path, question, [open = std::move(open)](const PathExamined&) { open(); }});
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

void OpeningGate::GiveKeysBackSoon() {
  if (!keys_->Holding()) return;
  QMetaObject::invokeMethod(
      &receiver_,
      [this, alive = std::weak_ptr<bool>(alive_)] {
        // A key given back may start an open that waits: the keys after it
        // stay held until that one has run.
        for (std::shared_ptr<bool> live = alive.lock(); live && *live && !Busy() && keys_->GiveNext();) {
        }
      },
      Qt::QueuedConnection);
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
    const std::optional<PathExamined> answer = WaitForAnswer(request);
    if (!*alive) return;
    if (!answer) {
      // Given up: this open and every one asked before the give-up.
      GiveUp();
      continue;
    }
    admitted_ = request.path;
    request.then(*answer);
    if (!*alive) return;
    admitted_.reset();
  }
  running_ = false;
  // What was held while the opens waited acts on what they opened.
  GiveKeysBackSoon();
}

std::optional<PathExamined> OpeningGate::WaitForAnswer(const Request& request) {
  QEventLoop loop;
  std::optional<PathExamined> answer;
  probe_.Run<PathExamined>(request.path, request.question, [&answer, &loop](const PathExamined& examined) {
    answer = examined;
    loop.quit();
  });
  // No thread to ask on: the question is asked here, as it always was.
  if (!probe_.Waiting()) return request.question();

  const QPointer<QWidget> window = window_;
  const bool had_pointer = window && window->testAttribute(Qt::WA_SetCursor);
  const QCursor pointer = window ? window->cursor() : QCursor();
  if (window) window->setCursor(Qt::BusyCursor);
  {
    if (window) QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    const std::shared_ptr<bool> alive = alive_;
    // Opens asked from the loop (another drop, a hand-off) are not of the
    // batch under way.
    const std::optional<unsigned> batch = std::exchange(batch_, std::nullopt);
    given_up_ = false;
    loop_ = &loop;
    keys_->Waiting(true);
    loop.exec();
    if (!*alive) return std::nullopt;
    keys_->Waiting(false);
    loop_ = nullptr;
    batch_ = batch;
  }
  if (window && window->cursor().shape() == Qt::BusyCursor) {
    if (had_pointer) {
      window->setCursor(pointer);
    } else {
      window->unsetCursor();
    }
  }
  if (given_up_ || !answer) {
    probe_.Drop();
    return std::nullopt;
  }
  return answer;
}

}  // namespace folivant
