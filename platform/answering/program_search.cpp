#include "platform/answering/program_search.h"

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "platform/answering/answer_wait.h"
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

  QObject receiver;
  Asker asker(&receiver);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string candidate = candidates[i];
    asker.Ask<bool>(
        static_cast<Asker::Purpose>(i), candidate, kRunnableKey, [candidate] { return IsExecutableFile(candidate); },
        [&heard, i](const Answer<bool>& answer) {
          // A folder whose mount is no longer asked holds no program we
          // could run.
          heard[i] = answer.value && *answer.value ? Heard::kThere : Heard::kNotThere;
        });
  }
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, &receiver, [&patience_over] { patience_over = true; });
  patience.start(kProgramSearchPatience);
  const auto give_up = [&given_up] { given_up = true; };
  if (stop != nullptr) stop->give_up_ = give_up;
  WaitEnd end = WaitEnd::kDone;
  {
    const EscapeWait wait(window, give_up, EscapeFrom::kItsWindow);
    WaitWay way;
    way.window = window;
    end = WaitOnInterface([&] { return given_up || verdict().has_value(); }, way);
  }
  if (stop != nullptr) stop->give_up_ = nullptr;
  // The window went (a dialog finished), or the program quits: given up.
  if (given_up || end != WaitEnd::kDone) return std::nullopt;
  return verdict();
}

}  // namespace folivant::platform
