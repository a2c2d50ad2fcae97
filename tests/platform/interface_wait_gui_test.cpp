// The interface thread's one nested wait: what ends it, what runs while it
// waits, and the quiet moment of an asked answer.
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"

namespace folivant::platform {
namespace {

using namespace std::chrono_literals;

TEST(InterfaceWaitTest, EachEndIsToldAsSuch) {
  struct Case {
    const char* name;
    // Given the window and the flag `done` reads; starts what ends the wait.
    std::function<void(std::unique_ptr<QDialog>&, bool&)> meanwhile;
    WaitWay way;
    WaitEnd end;
  };
  WaitWay within;
  within.within = 30ms;
  WaitWay through_quit;
  through_quit.quit_ends = false;
  const std::vector<Case> cases = {
      {"done by a posted call", [](auto&, bool& done) { QTimer::singleShot(0, [&done] { done = true; }); }, {},
       WaitEnd::kDone},
      {"the time up", [](auto&, bool&) {}, within, WaitEnd::kTimeUp},
      {"the window deleted", [](auto& window, bool&) { QTimer::singleShot(0, [&window] { window.reset(); }); }, {},
       WaitEnd::kWindowGone},
      {"the dialog finished in the turn it was done",
       [](auto& window, bool& done) {
         QTimer::singleShot(0, [&window, &done] {
           done = true;
           window->reject();
         });
       },
       {},
       WaitEnd::kWindowGone},
      {"the program quits", [](auto&, bool&) { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); }, {},
       WaitEnd::kProgramQuits},
      {"the program quits, a wait that runs on",
       [](auto&, bool& done) {
         QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
         QTimer::singleShot(20, [&done] { done = true; });
       },
       through_quit, WaitEnd::kDone},
  };
  // The program's quit keeps every loop from running until its own loop
  // runs again: that run ends each case.
  const auto quit_undone = [] {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_unique<QDialog>();
    bool done = false;
    WaitWay way = c.way;
    way.window = window.get();
    c.meanwhile(window, done);
    EXPECT_EQ(WaitOnInterface([&done] { return done; }, way), c.end);
    quit_undone();
  }
}

TEST(InterfaceWaitTest, AStateSetWithoutAnEventIsSeenByThePoll) {
  std::atomic<bool> done = false;
  std::thread setter([&done] {
    std::this_thread::sleep_for(20ms);
    done = true;
  });
  WaitWay way;
  way.poll = 2ms;
  way.within = 10s;
  EXPECT_EQ(WaitOnInterface([&done] { return done.load(); }, way), WaitEnd::kDone);
  setter.join();
}

// A wait ended while another runs inside it ends once that one has.
TEST(InterfaceWaitTest, AnOuterWaitEndsAfterTheOneInsideIt) {
  bool outer_done = false;
  bool inner_done = false;
  std::vector<std::string> order;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] { outer_done = true; });
    QTimer::singleShot(30, [&] { inner_done = true; });
    EXPECT_EQ(WaitOnInterface([&] { return inner_done; }), WaitEnd::kDone);
    order.push_back("inner");
  });
  EXPECT_EQ(WaitOnInterface([&] { return outer_done; }), WaitEnd::kDone);
  order.push_back("outer");
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

// An answer within the quiet moment is taken as if nothing had been asked:
// no other event of the program (a timer due) runs meanwhile. A later one
// is waited for with the events running and what `past_quiet` gave held to
// the end.
TEST(InterfaceWaitTest, AnAnswerWithinTheQuietMomentNeedsNothingMore) {
  for (const auto delay : {0ms, 150ms}) {
    SCOPED_TRACE(delay.count());
    QObject receiver;
    Asker asker(&receiver);
    QObject elsewhere;
    bool timer_ran = false;
    QTimer::singleShot(0, &elsewhere, [&timer_ran] { timer_ran = true; });
    int past_quiet = 0;
    std::weak_ptr<int> kept;
    AwaitWay way;
    way.quiet = 50ms;
    way.past_quiet = [&]() -> std::shared_ptr<void> {
      ++past_quiet;
      auto held = std::make_shared<int>(0);
      kept = held;
      return held;
    };
    const Answer<int> answer = AwaitAnswer<int>(asker, 0, "/proc/asked", std::string(), std::function<int()>([delay] {
                                                  std::this_thread::sleep_for(delay);
                                                  return 7;
                                                }),
                                                way);
    EXPECT_EQ(answer.value, 7);
    EXPECT_EQ(past_quiet, delay > 0ms ? 1 : 0);
    EXPECT_EQ(timer_ran, delay > 0ms);
    EXPECT_TRUE(kept.expired()) << "what past_quiet gave outlived the wait";
  }
}

}  // namespace
}  // namespace folivant::platform
