// A window's asker of the file system: the one wait on it and the ways it
// ends; purposes that supersede only their own questions; a question its
// mount queue refuses, heard as "does not answer" by every kind of ask and
// never asked on the interface thread; one question for one path however
// often it is asked while it hangs.
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"
#include "platform/answering/mount_queue.h"
#include "platform/answering/path_probe.h"
#include "tests/support/hung_mount.h"
#include "tests/support/mount_at_bound.h"

namespace folivant::platform {
namespace {

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Questions that wait until the test lets them go. Their state outlives
// the latch: a question may start after a test that failed part way ended.
class Latch {
 public:
  Latch() = default;
  ~Latch() {
    Open();
    WaitFor([this] { return Started() == Ended(); });
  }
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  std::function<int()> Question(int value) {
    return [state = state_, value] {
      std::unique_lock<std::mutex> lock(state->mutex);
      ++state->started;
      state->open.wait(lock, [&state] { return state->opened; });
      ++state->ended;
      return value;
    };
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(state_->mutex);
      state_->opened = true;
    }
    state_->open.notify_all();
  }
  int Started() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->started;
  }
  int Ended() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->ended;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable open;
    bool opened = false;
    int started = 0;
    int ended = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

constexpr Asker::Purpose kMine = 1;
constexpr Asker::Purpose kOther = 2;

// What one wait ends with, for each thing that may happen while it waits.
TEST(AskerTest, AWaitEndsWithItsAnswerOrOnceNothingWantsItAnyMore) {
  struct World {
    std::unique_ptr<QDialog> window = std::make_unique<QDialog>();
    QObject receiver;
    std::unique_ptr<Asker> asker = std::make_unique<Asker>(&receiver);
    Latch latch;
    std::vector<int> others;  // what the questions asked meanwhile heard
    void AskMeanwhile(Asker::Purpose purpose, int value) {
      asker->Ask<int>(
          purpose, "/proc/meanwhile", std::string(), [value] { return value; },
          [this](const Answer<int>& answer) { others.push_back(answer.value.value_or(-1)); });
    }
  };
  struct Case {
    const char* name;
    std::function<void(World&)> meanwhile;
    std::optional<int> answer;  // none: the wait ended without one
    std::vector<int> others;
  };
  const Case cases[] = {
      {"the answer", [](World& w) { w.latch.Open(); }, 1, {}},
      {"a newer question of its purpose", [](World& w) { w.AskMeanwhile(kMine, 2); }, std::nullopt, {2}},
      {"a question of another purpose",
       [](World& w) {
         w.AskMeanwhile(kOther, 3);
         ASSERT_TRUE(WaitFor([&w] { return !w.others.empty(); }));
         w.latch.Open();
       },
       1,
       {3}},
      {"its purpose given up", [](World& w) { w.asker->GiveUp(kMine); }, std::nullopt, {}},
      {"another purpose given up",
       [](World& w) {
         w.asker->GiveUp(kOther);
         w.latch.Open();
       },
       1,
       {}},
      {"every purpose given up", [](World& w) { w.asker->GiveUpAll(); }, std::nullopt, {}},
      {"its dialog finished", [](World& w) { w.window->reject(); }, std::nullopt, {}},
      {"its dialog finished in the turn the answer came",
       [](World& w) {
         w.latch.Open();
         ASSERT_TRUE(WaitFor([&w] { return w.latch.Ended() == 1; }));
         // The answer is on its way to the receiver; the dialog finishes
         // before it is heard.
         w.window->reject();
       },
       std::nullopt,
       {}},
      {"its window deleted", [](World& w) { w.window.reset(); }, std::nullopt, {}},
      {"its asker gone", [](World& w) { w.asker.reset(); }, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    QTimer::singleShot(0, &world.receiver, [&world, &c] {
      ASSERT_TRUE(WaitFor([&world] { return world.latch.Started() == 1; }));
      c.meanwhile(world);
    });
    const Answer<int> answer = AwaitAnswer<int>(*world.asker, kMine, "/proc/asked", std::string(),
                                                world.latch.Question(1), world.window.get());
    EXPECT_EQ(answer.value, c.answer);
    EXPECT_EQ(answer.error, 0);
    world.latch.Open();
    ASSERT_TRUE(WaitFor([&world] { return world.latch.Ended() == 1; }));
    // The questions asked meanwhile answer; a late answer of the one
    // awaited, were it heard, would come meanwhile too.
    EXPECT_TRUE(WaitFor([&] { return world.others.size() >= c.others.size(); }));
    EXPECT_TRUE(WaitFor([&] { return !world.asker || !world.asker->Waiting(kMine); }));
    QTest::qWait(20);
    EXPECT_EQ(world.others, c.others);
  }
}

// Without a wait: a newer question of a purpose supersedes only that
// purpose's, and an answer never comes once its receiver went.
TEST(AskerTest, APurposeHearsItsLastQuestionOnlyAndTheOthersGoOn) {
  QObject receiver;
  Asker asker(&receiver);
  Latch latch;
  std::vector<std::string> heard;
  const auto record = [&heard](const char* what) {
    return [&heard, what](const Answer<int>& answer) {
      heard.push_back(std::string(what) + "=" + std::to_string(answer.value.value_or(-1)));
    };
  };
  asker.Ask<int>(kMine, "/proc/first", std::string(), latch.Question(1), record("mine first"));
  asker.Ask<int>(kOther, "/proc/other", std::string(), latch.Question(2), record("other"));
  ASSERT_TRUE(WaitFor([&] { return latch.Started() == 2; }));
  asker.Ask<int>(
      kMine, "/proc/second", std::string(), [] { return 3; }, record("mine second"));
  EXPECT_TRUE(WaitFor([&] { return heard.size() == 1; }));
  latch.Open();
  EXPECT_TRUE(WaitFor([&] { return heard.size() == 2; }));
  QTest::qWait(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"mine second=3", "other=2"}));
  EXPECT_FALSE(asker.Waiting(kMine));
  EXPECT_FALSE(asker.Waiting(kOther));

  // A receiver that goes first hears nothing, and nothing breaks.
  Latch second;
  bool late = false;
  {
    QObject gone;
    Asker of_gone(&gone);
    of_gone.Ask<int>(kMine, "/proc/gone", std::string(), second.Question(4),
                     [&late](const Answer<int>&) { late = true; });
    ASSERT_TRUE(WaitFor([&] { return second.Started() == 1; }));
  }
  second.Open();
  ASSERT_TRUE(WaitFor([&] { return second.Ended() == 1; }));
  QTest::qWait(20);
  EXPECT_FALSE(late);
}

class AskerHeldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  }
  void TearDown() override { mount.Release(); }

  testing::HungMount mount;
};

// At the bound of questions that hang, a question of the mount that hangs
// is refused: every kind of ask hears it as "does not answer", at once, and
// none asks the mount from the interface thread instead.
TEST_F(AskerHeldTest, ARefusedQuestionIsHeardAsNotAnsweringByEveryAsk) {
  mount.AddFolder("slow/late");
  const testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  const std::string late = mount.Slow() + "/late";

  QObject receiver;
  Asker asker(&receiver);
  std::optional<Answer<int>> asked;
  asker.Ask<int>(
      kMine, late, "asked", [] { return 1; }, [&asked](const Answer<int>& answer) { asked = answer; });
  ASSERT_TRUE(WaitFor([&] { return asked.has_value(); }, 1000));
  EXPECT_TRUE(asked->DoesNotAnswer());
  EXPECT_EQ(asked->error, ETIMEDOUT);

  const Answer<int> awaited = AwaitAnswer<int>(asker, kOther, late, "awaited", [] { return 2; });
  EXPECT_TRUE(awaited.DoesNotAnswer());
  EXPECT_EQ(awaited.error, ETIMEDOUT);

  const Answer<int> waited = WaitWhileAnswering<int>(nullptr, late, [] { return 3; });
  EXPECT_EQ(waited.error, ETIMEDOUT);
  EXPECT_FALSE(waited.value.has_value());

  PathProbe probe(&receiver);
  std::optional<PathExamined> probed;
  probe.Ask(late, [&probed](const PathExamined& examined) { probed = examined; });
  ASSERT_TRUE(WaitFor([&] { return probed.has_value(); }, 1000));
  EXPECT_EQ(probed->kind, PathKind::kMissing);
  EXPECT_EQ(probed->error, ETIMEDOUT);

  const std::optional<PathExamined> examined = ExamineWhileAnswering(nullptr, late + "/deeper");
  ASSERT_TRUE(examined.has_value());
  EXPECT_EQ(examined->kind, PathKind::kMissing);
  EXPECT_EQ(examined->error, ETIMEDOUT);

  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// A question given up while it hangs, asked again (by the same asker or
// another) before it ends, asks the mount nothing new: the one under way
// answers each asker still awaiting it.
TEST_F(AskerHeldTest, AQuestionStillOnItsWayIsNotAskedAgain) {
  mount.AddFolder("slow/folder");
  const std::string path = mount.Slow() + "/folder";
  QObject receiver;
  Asker first(&receiver);
  Asker second(&receiver);
  PathProbe probe(&receiver);
  std::vector<std::string> heard;
  const auto record = [&heard](const char* who) {
    return [&heard, who](const Answer<PathExamined>& answer) {
      heard.push_back(std::string(who) + (answer.value && answer.value->kind == PathKind::kFolder ? " folder" : " ?"));
    };
  };
  const auto examine = [path] { return ExaminePath(path); };
  mount.Hold();
  first.Ask<PathExamined>(kMine, path, kExamineKey, examine, record("given up"));
  ASSERT_TRUE(mount.WaitForWaiting(1));
  const int asked = mount.Asked();
  for (int again = 0; again < 5; ++again) {
    first.GiveUp(kMine);
    first.Ask<PathExamined>(kMine, path, kExamineKey, examine, record("first"));
  }
  second.Ask<PathExamined>(kMine, path, kExamineKey, examine, record("second"));
  probe.Ask(path, [&heard](const PathExamined& examined) {
    heard.push_back(examined.kind == PathKind::kFolder ? "probe folder" : "probe ?");
  });
  QTest::qWait(100);
  EXPECT_EQ(mount.Asked(), asked) << "the question was asked again";
  EXPECT_EQ(mount.Waiting(), 1);
  EXPECT_TRUE(heard.empty());

  mount.Release();
  ASSERT_TRUE(WaitFor([&] { return heard.size() == 3; }));
  QTest::qWait(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"first folder", "second folder", "probe folder"}));
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

}  // namespace
}  // namespace folivant::platform
