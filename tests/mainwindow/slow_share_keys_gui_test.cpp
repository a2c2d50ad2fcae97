// Keys given one after the other while a page change waits on a slow share
// (each request answered a while after it came). A change to a page not read
// yet looks at its container, then waits for its page, then shows it with
// the window's events run: a key given at any of those moments, or
// between them, acts once the change has ended, in order, whatever the
// format of the comic. A key given while the change runs is not refused.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// Where the change to the last page stands when the second key is given.
enum class Moment {
  // The look at the container waits for the share (the window answers,
  // with the busy pointer).
  kLookWaits,
  // The look has answered; the page is being waited for, before the wait
  // lets the window's events run.
  kBetweenTheWaits,
  // The page wait lets the window's events run (the busy pointer).
  kPageWaits,
  // The page is on view; the change is still ending.
  kPageArrives,
};

struct Case {
  const char* name;
  const char* file;
  Moment moment;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string PageBytes(int i) { return testing::PlainPngPage(20, 30, qRgb(30 * i, 0, 0)); }

// The mount outlives the window and the back-ends, whose readers keep the
// last archive they read open.
struct SlowShareHolder {
  testing::HungMount mount;
};

class SlowShareKeysTest : public SlowShareHolder,
                          public testing::RealOpeningTest,
                          public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::string file = GetParam().file;
    mount.AddFile("slow/" + file, Comic(file));
    ShowForReading();
    Open(mount.Slow() + "/" + file);
    opening->Viewer().FinishPreparedPages();
    QApplication::processEvents();
    ASSERT_EQ(pages.ListCount(), kPages);
    ASSERT_EQ(CurrentPage, 1);
    ASSERT_TRUE(CachedPicture(kPages).isNull()) << "the last page was read with the first";
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  std::string Comic(const std::string& file) {
    const testing::PageFiles numbered = testing::NumberedPages(kPages, PageBytes);
    if (file.ends_with(".cbr")) {
      std::vector<testing::Rar5Member> members;
      for (const auto& [name, bytes] : numbered) members.push_back(testing::Rar5Member::File(name, bytes));
      return testing::WriteRar5Archive(members, {});
    }
    if (file.ends_with(".cba")) {
      std::vector<testing::AceTestMember> members;
      for (const auto& [name, bytes] : numbered) members.emplace_back(name, bytes);
      return testing::BuildAce(members);
    }
    const std::string comic = staging.File("comic.cbz");
    EXPECT_TRUE(testing::MakeZip(comic, numbered));
    return testing::ReadBytes(comic);
  }

  bool BusyPointer() const { return window->cursor().shape() == Qt::BusyCursor; }

  // Whether the change to the last page stands at `moment`.
  bool At(Moment moment) const {
    const bool busy = GetViewerGlobals().PageChangeBusy;
    const bool waits = opening->Viewer().WaitsForPage();
    switch (moment) {
      case Moment::kLookWaits:
        return waits && !busy && BusyPointer() && mount.Waiting() > 0;
      case Moment::kBetweenTheWaits:
        return waits && busy && !BusyPointer() && CurrentPage == 1;
      case Moment::kPageWaits:
        return waits && busy && BusyPointer();
      case Moment::kPageArrives:
        return !waits && busy && CurrentPage == kPages;
    }
    return false;
  }

  bool Settled() const {
    return !GetViewerGlobals().PageChangeBusy && !opening->Viewer().WaitsForPage() && !BusyPointer();
  }

  static constexpr int kPages = 8;
  // Each request on the share is answered this long after it came: the
  // look outlasts its quiet moment, and the page, read in several requests,
  // outlasts the page wait's.
  static constexpr int kDelayMs = 100;
};

// End, then Home given at the moment the case names: the last page shows,
// then the first, and nothing is said.
TEST_P(SlowShareKeysTest, AKeyGivenWhileAPageChangeRunsActsAfterIt) {
  platform::ScopedMessageBoxAnswerer boxes;
  mount.Delay(kDelayMs);
  const Moment moment = GetParam().moment;
  bool home_given = false;
  std::vector<int> shown{CurrentPage};
  // Looked at in every event loop that runs, the waits' own among them.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (CurrentPage != shown.back()) shown.push_back(CurrentPage);
    if (home_given || !At(moment)) return;
    home_given = true;
    QTest::keyClick(window, Qt::Key_Home);
  });
  watch.start();
  QTest::keyClick(window, Qt::Key_End);
  ASSERT_TRUE(QTest::qWaitFor([&] { return home_given && Settled(); }, 10000))
      << "the moment never came; on page " << CurrentPage;
  const bool first_again = QTest::qWaitFor([&] { return CurrentPage == 1 && Settled(); }, 10000);
  watch.stop();
  EXPECT_TRUE(first_again) << "Home was lost: on page " << CurrentPage;
  EXPECT_EQ(shown, (std::vector<int>{1, kPages, 1}));
  EXPECT_FALSE(CachedPicture(kPages).isNull()) << "the turn to the last page never read it";
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

// clang-format off
const Case kCases[] = {
    {"ZipLookWaits", "comic.cbz", Moment::kLookWaits},
    {"ZipBetweenTheWaits", "comic.cbz", Moment::kBetweenTheWaits},
    {"ZipPageWaits", "comic.cbz", Moment::kPageWaits},
    {"ZipPageArrives", "comic.cbz", Moment::kPageArrives},
    {"RarLookWaits", "comic.cbr", Moment::kLookWaits},
    {"RarBetweenTheWaits", "comic.cbr", Moment::kBetweenTheWaits},
    {"RarPageWaits", "comic.cbr", Moment::kPageWaits},
    {"RarPageArrives", "comic.cbr", Moment::kPageArrives},
    {"AceLookWaits", "comic.cba", Moment::kLookWaits},
    {"AceBetweenTheWaits", "comic.cba", Moment::kBetweenTheWaits},
    {"AcePageWaits", "comic.cba", Moment::kPageWaits},
    {"AcePageArrives", "comic.cba", Moment::kPageArrives},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Moments, SlowShareKeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folivant
