/*
 * The three Ask overloads share one purpose and one key, so a question about a single path also
 * supersedes a list still awaited, and the reverse; they differ in how a refusal reaches the
 * caller.
 */
#include "platform/answering/path_probe.h"

namespace folivant::platform {

void PathProbe::Ask(const std::vector<std::string>& paths, Answers answers) {
  asker_.AskEach<PathExamined>(
      kPurpose, paths, kExamineKey, [](const std::string& path) { return ExaminePath(path); },
      [answers = std::move(answers)](const std::vector<platform::Answer<PathExamined>>& heard) {
        std::vector<PathExamined> examined;
        examined.reserve(heard.size());
        for (const platform::Answer<PathExamined>& one : heard) {
          // A refused stat has no value; its entry still goes in, as missing with the error, so
          // that the results stay in step with the paths.
          examined.push_back(one.value ? *one.value : PathExamined{PathKind::kMissing, one.error});
        }
        answers(examined);
      });
}

void PathProbe::Ask(const std::string& path, Answer answer) {
  // One path asked gives one entry, which front() relies on.
  Ask(std::vector<std::string>{path},
      [answer = std::move(answer)](const std::vector<PathExamined>& examined) { answer(examined.front()); });
}

void PathProbe::Ask(const std::string& path, Answer answer, std::function<void(int error)> refused) {
  asker_.Ask<PathExamined>(
      kPurpose, path, kExamineKey, [path] { return ExaminePath(path); },
      [answer = std::move(answer), refused = std::move(refused)](const platform::Answer<PathExamined>& heard) {
        // An answer with neither value nor error calls neither function.
        if (heard.value) {
          answer(*heard.value);
        } else if (heard.error != 0) {
          refused(heard.error);
        }
      });
}

}  // namespace folivant::platform
