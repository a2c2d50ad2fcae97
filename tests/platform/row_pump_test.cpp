// The folder model's row pump, without a model: which rows a step inserts
// where, and how many rows the next step takes.
#include "platform/file_dialog/row_pump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_node.h"

namespace folivant::platform {
namespace {

// Nodes named by one letter each, "a" to "h"; rows and targets are spelt as
// their letters.
class Letters {
 public:
  Letters() {
    for (char c = 'a'; c <= 'h'; ++c) nodes_.emplace_back().name = std::string(1, c);
  }
  std::vector<FolderNode*> Of(const std::string& letters) {
    std::vector<FolderNode*> out;
    for (char c : letters) out.push_back(&nodes_[static_cast<std::size_t>(c - 'a')]);
    return out;
  }
  static std::string Spelt(const std::vector<FolderNode*>& nodes) {
    std::string out;
    for (const FolderNode* node : nodes) out += node->name;
    return out;
  }

 private:
  std::vector<FolderNode> nodes_;
};

struct InsertCase {
  const char* what;
  const char* rows;
  const char* target;
  std::size_t budget;
  // Each call as "at:letters", space-separated.
  const char* calls;
  const char* rows_after;
};

TEST(RowPumpTest, InsertsWhatTheRowsLackInPlaceUpToTheBudget) {
  const InsertCase cases[] = {
      {"all at once into nothing", "", "abcd", 10, "0:abcd", "abcd"},
      {"the budget cuts the run", "", "abcd", 3, "0:abc", "abc"},
      {"a budget of one", "", "abcd", 1, "0:a", "a"},
      {"nothing missing", "abcd", "abcd", 10, "", "abcd"},
      {"nothing to show", "", "", 10, "", ""},
      {"runs around kept rows", "bd", "abcdef", 10, "0:a 2:c 4:ef", "abcdef"},
      {"the budget spans runs", "bd", "abcdef", 3, "0:a 2:c 4:e", "abcde"},
      {"the budget ends at a kept row", "bd", "abcdef", 2, "0:a 2:c", "abcd"},
      {"appended after kept rows", "ab", "abcdefgh", 4, "2:cdef", "abcdef"},
      {"a later step goes on where the last stopped", "abc", "abcdefgh", 2, "3:de", "abcde"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    Letters letters;
    std::vector<FolderNode*> rows = letters.Of(c.rows);
    const std::vector<FolderNode*> target = letters.Of(c.target);
    std::string calls;
    const std::size_t inserted = InsertMissingRows(
        rows, target, c.budget, [&](std::size_t at, FolderNode* const* nodes, std::size_t count) {
          ASSERT_GT(count, 0u);
          calls += (calls.empty() ? "" : " ") + std::to_string(at) + ":" +
                   Letters::Spelt(std::vector<FolderNode*>(nodes, nodes + count));
          rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), nodes, nodes + count);
        });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Letters::Spelt(rows), c.rows_after);
    EXPECT_EQ(inserted, rows.size() - std::string(c.rows).size());
  }
}

// A full step sets the next one to what fits the step's time, within
// bounds; a step cut short by the folder's end says nothing of the cost.
TEST(RowPumpTest, StepSizeFollowsTheCostOfAFullStep) {
  constexpr qint64 kBudget = InsertStepSize::kBudgetNs;
  constexpr std::size_t kFirst = InsertStepSize::kFirstRows;
  struct StepCase {
    const char* what;
    std::size_t inserted;
    qint64 took_ns;
    std::size_t next;
  };
  const StepCase cases[] = {
      {"half the time: twice the rows", kFirst, kBudget / 2, 2 * kFirst},
      {"twice the time: half the rows", kFirst, 2 * kBudget, kFirst / 2},
      {"the time exactly: the same rows", kFirst, kBudget, kFirst},
      {"far too slow: the least", kFirst, 100 * kBudget, InsertStepSize::kMinRows},
      {"no time at all: the most", kFirst, 0, InsertStepSize::kMaxRows},
      {"a short step: unchanged", kFirst - 1, kBudget / 10, kFirst},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    InsertStepSize step;
    EXPECT_EQ(step.Rows(), kFirst);
    step.Took(c.inserted, c.took_ns);
    EXPECT_EQ(step.Rows(), c.next);
  }
  // The next step is sized by its own cost, not the first one's.
  InsertStepSize step;
  step.Took(kFirst, kBudget / 4);
  ASSERT_EQ(step.Rows(), 4 * kFirst);
  step.Took(4 * kFirst, 2 * kBudget);
  EXPECT_EQ(step.Rows(), 2 * kFirst);
  step.Took(kFirst, kBudget / 8);
  EXPECT_EQ(step.Rows(), 2 * kFirst);
}

}  // namespace
}  // namespace folivant::platform
