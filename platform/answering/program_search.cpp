#include "platform/answering/program_search.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/answering/asker.h"
#include "platform/file_kind.h"
#include "platform/program_start.h"

namespace folivant::platform {
namespace {

// What a search shares its questions by with the other searches: a folder
// that hangs is so asked once however often a program is looked for.
constexpr char kRunnableKey[] = "program search: runnable";

// While it lives, `window` shows the busy pointer and an Escape given to
// it (to any of its controls, no modal window over it) runs `escape`
// instead of reaching it.
class BusyUntilEscape final : public QObject {
 public:
  BusyUntilEscape(QWidget* window, std::function<void()> escape) : window_(window), escape_(std::move(escape)) {
    if (window_ == nullptr) return;
    had_pointer_ = window_->testAttribute(Qt::WA_SetCursor);
    pointer_ = window_->cursor();
    window_->setCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
  }
  ~BusyUntilEscape() override {
    if (window_ == nullptr || window_->cursor().shape() != Qt::BusyCursor) return;
    if (had_pointer_) {
      window_->setCursor(pointer_);
    } else {
      window_->unsetCursor();
    }
  }
  BusyUntilEscape(const BusyUntilEscape&) = delete;
  BusyUntilEscape& operator=(const BusyUntilEscape&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || window_ == nullptr) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || target->window() != window_->window()) return false;
    escape_();
    return true;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> escape_;
  bool had_pointer_ = false;
  QCursor pointer_;
};

enum class Heard { kNothing, kThere, kNotThere };

}  // namespace

std::optional<std::string> FindProgramWhileAnswering(QWidget* window, const std::string& name,
                                                     ProgramSearchStop* stop) {
  const std::vector<std::string> candidates = ProgramCandidates(name);
  if (candidates.empty()) return std::string();
  std::vector<Heard> heard(candidates.size(), Heard::kNothing);
  bool patience_over = false;
  bool given_up = false;
  // The first program in PATH's order once every folder before it has
  // answered (or, past the patience, those that answered); "" once no
  // folder is left to hold the search up; nothing while one still does.
  const auto verdict = [&]() -> std::optional<std::string> {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (heard[i] == Heard::kThere) return candidates[i];
      if (heard[i] == Heard::kNothing && !patience_over) return std::nullopt;
    }
    return std::string();
  };

  QEventLoop loop;
  const QPointer<QWidget> alive(window);
  QObject receiver;
  Asker asker(&receiver);
  const auto wake = [&] {
    if (given_up || verdict()) loop.quit();
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string candidate = candidates[i];
    asker.Ask<bool>(
        static_cast<Asker::Purpose>(i), candidate, kRunnableKey, [candidate] { return IsExecutableFile(candidate); },
        [&heard, &wake, i](const Answer<bool>& answer) {
          // A folder whose mount is no longer asked holds no program we
          // could run.
          heard[i] = answer.value && *answer.value ? Heard::kThere : Heard::kNotThere;
          wake();
        });
  }
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, &loop, [&] {
    patience_over = true;
    wake();
  });
  patience.start(kProgramSearchPatience);
  const auto give_up = [&] {
    given_up = true;
    loop.quit();
  };
  if (window != nullptr) {
    QObject::connect(window, &QObject::destroyed, &loop, give_up);
    if (auto* dialog = qobject_cast<QDialog*>(window)) QObject::connect(dialog, &QDialog::finished, &loop, give_up);
  }
  if (stop != nullptr) stop->give_up_ = give_up;
  {
    const BusyUntilEscape busy(window, give_up);
    // The loop runs once: an end of it that is none of these (the program
    // quitting every loop) gives the search up too.
    if (!verdict()) loop.exec();
  }
  if (stop != nullptr) stop->give_up_ = nullptr;
  if (given_up || (window != nullptr && alive.isNull())) return std::nullopt;
  return verdict();
}

}  // namespace folivant::platform
