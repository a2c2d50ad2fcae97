// The thumbnail loader: pages are made on its own thread in order, a newer
// request stops the running one at its next page, every request is
// reported ended exactly once, Stop returns only with no page being made,
// and Abandon and the loader's going return while a page is still being
// made (on a mount that does not answer) and deliver nothing it makes.
#include "printing/thumbnail_loader.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace folivant {
namespace {

class ThumbnailLoaderTest : public ::testing::Test {
 protected:
  ThumbnailLoaderTest()
      : loader(receiver, [this](const ThumbnailResult& result) { arrived.push_back(result); },
               [this](unsigned generation) { ++ended[generation]; }) {}

  // Lets the queued results in until `done` holds (at most five seconds).
  bool Deliver(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<int> PagesOf(unsigned generation) const {
    std::vector<int> pages;
    for (const ThumbnailResult& result : arrived) {
      if (result.generation == generation) pages.push_back(result.page);
    }
    return pages;
  }

  QObject receiver;
  std::vector<ThumbnailResult> arrived;
  std::map<unsigned, int> ended;
  ThumbnailLoader loader;
};

TEST_F(ThumbnailLoaderTest, PagesArriveInOrderOffTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> on_caller{false};
  loader.Start(1, {3, 4, 5}, [&](int page) {
    if (std::this_thread::get_id() == caller) on_caller = true;
    ThumbnailResult result;
    result.found = page != 4;
    result.picture = QImage(page, 1, QImage::Format_RGB32);
    return result;
  });
  ASSERT_TRUE(Deliver([&] { return ended[1] == 1; }));
  EXPECT_FALSE(on_caller);
  ASSERT_EQ(PagesOf(1), (std::vector<int>{3, 4, 5}));
  EXPECT_TRUE(arrived[0].found);
  EXPECT_FALSE(arrived[1].found);
  EXPECT_EQ(arrived[2].picture.width(), 5);
}

TEST_F(ThumbnailLoaderTest, ANewerRequestStopsTheRunningOneAndEachEndsOnce) {
  std::atomic<int> made{0};
  std::atomic<bool> release{false};
  const auto slow = [&](int) {
    ++made;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ThumbnailResult{};
  };
  loader.Start(1, {1, 2, 3, 4}, slow);
  while (made == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Two more while the first page of the first request is being made: the
  // second never starts, the third runs to its end.
  loader.Start(2, {21, 22}, slow);
  loader.Start(3, {41, 42}, [](int) { return ThumbnailResult{}; });
  release = true;
  ASSERT_TRUE(Deliver([&] { return ended[1] == 1 && ended[2] == 1 && ended[3] == 1; }));
  EXPECT_EQ(PagesOf(1), std::vector<int>{1}) << "stopped at its next page";
  EXPECT_TRUE(PagesOf(2).empty());
  EXPECT_EQ(PagesOf(3), (std::vector<int>{41, 42}));
  QCoreApplication::processEvents();
  EXPECT_EQ(ended.size(), 3u);
}

TEST_F(ThumbnailLoaderTest, StopWaitsForThePageBeingMadeAndAFailureEndsTheRequest) {
  std::atomic<bool> inside{false};
  loader.Start(1, {1, 2, 3}, [&](int page) {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    inside = false;
    if (page == 2) throw std::runtime_error("unreadable");
    return ThumbnailResult{};
  });
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  loader.Stop();
  EXPECT_FALSE(inside) << "no page is being made after Stop";
  ASSERT_TRUE(Deliver([&] { return ended[1] == 1; }));
  EXPECT_EQ(PagesOf(1), std::vector<int>{1});

  loader.Start(2, {1, 2, 3}, [](int page) {
    if (page == 2) throw std::runtime_error("unreadable");
    return ThumbnailResult{};
  });
  ASSERT_TRUE(Deliver([&] { return ended[2] == 1; }));
  EXPECT_EQ(PagesOf(2), std::vector<int>{1}) << "the failure ended the request";
}

// A page whose making waits until the test lets it go. What it shares is
// held by the work itself, since the loader's thread may outlive the test's
// locals.
struct HeldPage {
  std::shared_ptr<std::atomic<bool>> go = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> inside = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);

  ThumbnailLoader::Work Work() const {
    return [go = go, inside = inside, made = made](int) {
      ++*inside;
      while (!*go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++*made;
      ThumbnailResult result;
      result.found = true;
      return result;
    };
  }
  bool WaitInside(int count) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (*inside < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(ThumbnailLoaderTest, AbandonReturnsWhileAPageIsBeingMadeAndDropsWhatItMakes) {
  HeldPage held;
  loader.Start(1, {1, 2, 3}, held.Work());
  ASSERT_TRUE(held.WaitInside(1));
  loader.Start(2, {4}, [](int) { return ThumbnailResult{}; });
  loader.Abandon();
  EXPECT_EQ(*held.made, 0) << "Abandon waited for the page being made";
  // Both redraws end now: the waiting one dropped, the running one given up.
  ASSERT_TRUE(Deliver([&] { return ended[1] == 1 && ended[2] == 1; }));

  *held.go = true;
  ASSERT_TRUE(Deliver([&] { return *held.made == 1; }));
  // The loader still works, and the abandoned page never arrives.
  loader.Start(3, {7, 8}, [](int) { return ThumbnailResult{}; });
  ASSERT_TRUE(Deliver([&] { return ended[3] == 1; }));
  EXPECT_TRUE(PagesOf(1).empty());
  EXPECT_TRUE(PagesOf(2).empty());
  EXPECT_EQ(PagesOf(3), (std::vector<int>{7, 8}));
  EXPECT_EQ(*held.made, 1) << "the abandoned request went on past its page";
  EXPECT_EQ(ended[1], 1);
  EXPECT_EQ(ended[2], 1);
}

TEST_F(ThumbnailLoaderTest, ARequestStartedAfterAbandonRunsOnceThePageGivenUpIsOver) {
  HeldPage held;
  loader.Start(1, {1, 2, 3}, held.Work());
  ASSERT_TRUE(held.WaitInside(1));
  loader.Abandon();
  // Started while the page given up is still being made, as after a page
  // command: it waits for the thread, and neither waits for the other.
  loader.Start(2, {5, 6}, [](int) { return ThumbnailResult{}; });
  EXPECT_EQ(*held.made, 0);
  ASSERT_TRUE(Deliver([&] { return ended[1] == 1; }));
  EXPECT_EQ(ended.count(2), 0u) << "the new request ended before it could run";

  *held.go = true;
  ASSERT_TRUE(Deliver([&] { return ended[2] == 1; }));
  EXPECT_TRUE(PagesOf(1).empty()) << "the page given up arrived";
  EXPECT_EQ(PagesOf(2), (std::vector<int>{5, 6}));
  EXPECT_EQ(*held.made, 1);
  EXPECT_EQ(ended[1], 1);
}

TEST_F(ThumbnailLoaderTest, GoingWhileAPageIsBeingMadeReturnsAtOnceAndReportsNothing) {
  HeldPage held;
  int reported = 0;
  {
    QObject other;
    ThumbnailLoader going(
        other, [&](const ThumbnailResult&) { ++reported; }, [&](unsigned) { ++reported; });
    going.Start(1, {1, 2}, held.Work());
    ASSERT_TRUE(held.WaitInside(1));
  }
  EXPECT_EQ(*held.made, 0) << "the loader waited for the page being made";
  *held.go = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (*held.made < 1 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(*held.made, 1);
  // The thread ends after its page: the second is never begun.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  QCoreApplication::processEvents();
  EXPECT_EQ(*held.inside, 1);
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace folivant
