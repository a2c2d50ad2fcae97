// A file dialog's back, forward and "Look in" history, step by step.
#include "platform/file_dialog/folder_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folivant::platform {
namespace {

using Folders = std::vector<std::string>;

// Each step: what the reader does ("/…" visits that folder, "<" goes back,
// ">" forward), then what the history says after it.
struct Step {
  std::string action;
  std::string current;
  bool can_back;
  bool can_forward;
  Folders recent;
};

void Walk(const std::vector<Step>& steps) {
  FolderHistory history;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action + " -> " + step.current);
    if (step.action == "<") {
      EXPECT_EQ(history.Back(), step.current);
    } else if (step.action == ">") {
      EXPECT_EQ(history.Forward(), step.current);
    } else {
      history.Visit(step.action);
    }
    EXPECT_EQ(history.Current(), step.current);
    EXPECT_EQ(history.CanGoBack(), step.can_back);
    EXPECT_EQ(history.CanGoForward(), step.can_forward);
    EXPECT_EQ(history.Recent(), step.recent);
  }
}

TEST(FolderHistoryTest, BackAndForwardRetraceTheFoldersVisited) {
  Walk({
      {"/a", "/a", false, false, {"/a"}},
      {"<", "/a", false, false, {"/a"}},  // nothing to go back to
      {"/b", "/b", true, false, {"/b", "/a"}},
      {"/c", "/c", true, false, {"/c", "/b", "/a"}},
      {"<", "/b", true, true, {"/b", "/c", "/a"}},
      {"<", "/a", false, true, {"/a", "/b", "/c"}},
      {">", "/b", true, true, {"/b", "/a", "/c"}},
      {">", "/c", true, false, {"/c", "/b", "/a"}},
      {">", "/c", true, false, {"/c", "/b", "/a"}},  // nothing ahead
  });
}

TEST(FolderHistoryTest, AVisitDropsTheStepsAheadAndKeepsEachFolderOnce) {
  Walk({
      {"/a", "/a", false, false, {"/a"}},
      {"/b", "/b", true, false, {"/b", "/a"}},
      {"/c", "/c", true, false, {"/c", "/b", "/a"}},
      {"<", "/b", true, true, {"/b", "/c", "/a"}},
      {"<", "/a", false, true, {"/a", "/b", "/c"}},
      // A new way from /a: /b and /c are no longer ahead, and /c, visited
      // again, comes first once.
      {"/c", "/c", true, false, {"/c", "/a", "/b"}},
      {"/c", "/c", true, false, {"/c", "/a", "/b"}},  // the folder shown: no step
      {"<", "/a", false, true, {"/a", "/c", "/b"}},
      {"/caf\xE9", "/caf\xE9", true, false, {"/caf\xE9", "/a", "/c", "/b"}},
      {"/caf\xEF\xBF\xBD", "/caf\xEF\xBF\xBD", true, false, {"/caf\xEF\xBF\xBD", "/caf\xE9", "/a", "/c", "/b"}},
      {"<", "/caf\xE9", true, true, {"/caf\xE9", "/caf\xEF\xBF\xBD", "/a", "/c", "/b"}},
      {"<", "/a", false, true, {"/a", "/caf\xE9", "/caf\xEF\xBF\xBD", "/c", "/b"}},
  });
}

}  // namespace
}  // namespace folivant::platform
