#include "mainwindow/opening_gate.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "containers/clean_path_argument.h"
#include "platform/answering/answer_wait.h"

namespace folivant {
using platform::PathExamined;
using platform::PathKind;

// Escape given to the window while an open waits for its path gives it up.
// The window's own Escape (a shortcut) does not run for it. A modal window
// over the main one keeps its Escape.
class OpeningGate::EscapeWatch final : public QObject {
 public:
  EscapeWatch(QWidget* window, std::function<void()> escape) : window_(window), escape_(std::move(escape)) {
    qApp->installEventFilter(this);
  }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }
  EscapeWatch(const EscapeWatch&) = delete;
  EscapeWatch& operator=(const EscapeWatch&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || window_.isNull() || widget->window() != window_.data()) return false;
    if (QApplication::activeModalWidget() != nullptr) return false;
    event->accept();
    if (escape_) std::exchange(escape_, nullptr)();
    return true;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> escape_;
};

OpeningGate::OpeningGate(QWidget* window) : window_(window) {}

namespace {
// The gate's one purpose: the open waiting for its path.
constexpr platform::Asker::Purpose kOpening = 0;
}  // namespace

// The wait under way ends as the asker goes.
OpeningGate::~OpeningGate() { *alive_ = false; }

void OpeningGate::Ask(const std::string& path, Then then) {
  // What the path leads to, asked here so that the open after it finds it
  // answered; the name itself is there too when it leads nowhere.
  const auto question = [path] {
    const PathExamined examined = platform::ExaminePath(path);
    return examined.kind != PathKind::kMissing ? examined : platform::ExaminePath(path, platform::LinksAt::kTaken);
  };
  Queue({path, question, "opening gate: what", std::move(then)});
}

void OpeningGate::Ask(const std::string& path, std::function<PathExamined()> question, Then then) {
  Queue({path, std::move(question), std::string(), std::move(then)});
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
  Queue({path, question, "opening gate: admit", [open = std::move(open)](const PathExamined&) { open(); }});
}

void OpeningGate::Queue(Request request) {
  waiting_.push_back(std::move(request));
  RunWaiting();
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
    const std::optional<PathExamined> answer = WaitForAnswer(request);
    if (!*alive) return;
    if (!answer) {
      // Given up: this open and every one asked after it.
      waiting_.clear();
      break;
    }
    admitted_ = request.path;
    request.then(*answer);
    if (!*alive) return;
    admitted_.reset();
  }
  running_ = false;
}

std::optional<PathExamined> OpeningGate::WaitForAnswer(const Request& request) {
  const QPointer<QWidget> window = window_;
  const bool had_pointer = window && window->testAttribute(Qt::WA_SetCursor);
  const QCursor pointer = window ? window->cursor() : QCursor();
  if (window) window->setCursor(Qt::BusyCursor);
  platform::Answer<PathExamined> answer;
  {
    const std::shared_ptr<bool> alive = alive_;
    const EscapeWatch escape(window, [this, alive] {
      if (*alive) asker_.GiveUp(kOpening);
    });
    answer =
        platform::AwaitAnswer<PathExamined>(asker_, kOpening, request.path, request.key, request.question, window);
    if (!*alive) return std::nullopt;
  }
  if (window && window->cursor().shape() == Qt::BusyCursor) {
    if (had_pointer) {
      window->setCursor(pointer);
    } else {
      window->unsetCursor();
    }
  }
  // Given up, the window gone, or a path that does not answer (never asked
  // here instead): the open is given up.
  return answer.value;
}

}  // namespace folivant
