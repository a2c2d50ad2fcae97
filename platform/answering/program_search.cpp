#include "platform/answering/program_search.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "platform/answering/asked_with_escape.h"
#include "platform/answering/asker.h"
#include "platform/answering/question_keys.h"
#include "platform/file_kind.h"
#include "platform/program_start.h"

namespace folivant::platform {
namespace {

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
    const EscapeWait wait(window, give_up, EscapeFrom::kItsWindow);
    // The loop runs once: an end of it that is none of these (the program
    // quitting every loop) gives the search up too.
    if (!verdict()) loop.exec();
  }
  if (stop != nullptr) stop->give_up_ = nullptr;
  if (given_up || (window != nullptr && alive.isNull())) return std::nullopt;
  return verdict();
}

}  // namespace folivant::platform
