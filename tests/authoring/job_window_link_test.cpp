// A worker's call on the interface thread through the link of a job's
// progress window: run there and waited for while the window lives, and,
// once the user cancelled or the window went, never run, the call giving
// its fallback (a value, or one made of the call's arguments, as a box's
// unanswered answer is made of its buttons).
#include "authoring/job_window_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/posted_events.h"

namespace folivant {
namespace {

using folivant::testing::RunEventsPostedSoFar;

struct Calls {
  std::atomic<int> made{0};
  std::atomic<bool> on_interface{true};
};

// Functions of the environment as a worker has them: one that gives a
// value of its own when it cannot run, one that gives its argument back,
// one that gives nothing.
struct Wrapped {
  std::function<int(const std::string&)> sized;
  std::function<std::string(const std::string&)> named;
  std::function<void(const std::string&)> waited;
};

Wrapped WrapAll(const std::shared_ptr<JobWindowLink>& link, Calls& calls) {
  auto note = [&calls](const std::string& text) {
    ++calls.made;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) calls.on_interface = false;
    return text;
  };
  return {OnInterfaceOr(link, std::function<int(const std::string&)>([note](const std::string& text) {
                          return static_cast<int>(note(text).size());
                        }),
                        -1),
          OnInterfaceOr(link, std::function<std::string(const std::string&)>([note](const std::string& text) {
                          return "shown " + note(text);
                        }),
                        [](const std::string& listed) { return listed; }),
          OnInterfaceWaited(link,
                            std::function<void(const std::string&)>([note](const std::string& text) { note(text); }))};
}

// Runs `call` on a worker thread while the interface thread's events run,
// until it returns.
void OnWorker(const std::function<void()>& call) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    call();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
}

TEST(JobWindowLinkTest, CallsRunOnTheInterfaceThreadWhileTheWindowLives) {
  QObject window;
  auto link = std::make_shared<JobWindowLink>(&window);
  Calls calls;
  const Wrapped wrapped = WrapAll(link, calls);
  std::optional<int> sized;
  std::optional<std::string> named;
  OnWorker([&] {
    sized = wrapped.sized("abc");
    named = wrapped.named("b");
    wrapped.waited("c");
  });
  EXPECT_EQ(calls.made, 3);
  EXPECT_TRUE(calls.on_interface);
  EXPECT_EQ(sized, 3);
  EXPECT_EQ(named, "shown b");
  link->WindowGone();
}

// A window that does `before_call` as a call posted to it arrives, before
// the call runs: the user's cancel, or the window's going, while the
// worker's call is queued.
class HookedWindow : public QObject {
 public:
  std::function<void()> before_call;

  bool event(QEvent* event) override {
    if (event->type() == QEvent::MetaCall && before_call) before_call();
    return QObject::event(event);
  }
};

// Neither a window gone nor a cancel lets a call start later, be it made
// before or queued already: the worker has its fallback and the call never
// runs, not even once the events posted meanwhile have run.
TEST(JobWindowLinkTest, AfterCancelOrWithTheWindowGoneCallsGiveTheirFallback) {
  enum class End { kCancelled, kWindowGone, kCancelledThenGone, kCancelledWhileQueued, kGoneWhileQueued };
  for (const End end : {End::kCancelled, End::kWindowGone, End::kCancelledThenGone, End::kCancelledWhileQueued,
                        End::kGoneWhileQueued}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto window = std::make_unique<HookedWindow>();
    auto link = std::make_shared<JobWindowLink>(window.get());
    Calls calls;
    const Wrapped wrapped = WrapAll(link, calls);
    JobWindowLink* linked = link.get();
    if (end == End::kCancelledWhileQueued) window->before_call = [linked] { linked->Cancel(); };
    if (end == End::kGoneWhileQueued) window->before_call = [linked] { linked->WindowGone(); };
    if (end == End::kCancelled || end == End::kCancelledThenGone) link->Cancel();
    if (end == End::kWindowGone || end == End::kCancelledThenGone) {
      link->WindowGone();
      window.reset();
    }
    std::optional<int> sized;
    std::optional<std::string> named;
    OnWorker([&] {
      sized = wrapped.sized("abc");
      named = wrapped.named("listed name");
      wrapped.waited("c");
    });
    EXPECT_EQ(sized, -1);
    EXPECT_EQ(named, "listed name");
    ASSERT_TRUE(RunEventsPostedSoFar());
    EXPECT_EQ(calls.made, 0);
    if (window) link->WindowGone();
  }
}

// A window that notes what it was shown.
class ShownWindow : public QObject {
 public:
  std::vector<std::string> shown;
};

class TestRelay final : public JobWindowRelay<ShownWindow> {
 public:
  using JobWindowRelay::JobWindowRelay;
  void Step(const std::string& name) {
    Show([name](ShownWindow& window) { window.shown.push_back(name); });
  }
};

// What the worker shows after the user cancelled reaches the window or
// not, as its relay was made; what it tells the program reaches it either
// way, and nothing reaches a window gone.
TEST(JobWindowLinkTest, ShowsAfterCancelReachTheWindowOnlyWhereTheRelayKeepsThem) {
  using AfterCancel = TestRelay::AfterCancel;
  struct Case {
    AfterCancel after_cancel;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{AfterCancel::kShown, {"before", "after"}}, Case{AfterCancel::kDropped, {"before"}}}) {
    SCOPED_TRACE(static_cast<int>(c.after_cancel));
    ShownWindow window;
    auto link = std::make_shared<JobWindowLink>(&window);
    TestRelay relay(&window, link, c.after_cancel);
    std::vector<std::string> told;
    std::thread([&] {
      relay.Step("before");
      relay.Tell([&told] { told.push_back("before"); });
    }).join();
    ASSERT_TRUE(RunEventsPostedSoFar());
    link->Cancel();
    std::thread([&] {
      relay.Step("after");
      relay.Tell([&told] { told.push_back("after"); });
    }).join();
    ASSERT_TRUE(RunEventsPostedSoFar());
    EXPECT_EQ(window.shown, c.shown);
    EXPECT_EQ(told, (std::vector<std::string>{"before", "after"}));

    link->WindowGone();
    std::thread([&] {
      relay.Step("gone");
      relay.Tell([&told] { told.push_back("gone"); });
    }).join();
    ASSERT_TRUE(RunEventsPostedSoFar());
    EXPECT_EQ(window.shown, c.shown);
    EXPECT_EQ(told.size(), 2u);
  }
}

}  // namespace
}  // namespace folivant
