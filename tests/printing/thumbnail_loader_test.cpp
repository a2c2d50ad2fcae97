// The thumbnail loader: pages are made on its own thread in order, a newer
// request stops the running one at its next page, every request is
// reported ended exactly once, and Stop returns only with no page being
// made.
#include "printing/thumbnail_loader.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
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

}  // namespace
}  // namespace folivant
