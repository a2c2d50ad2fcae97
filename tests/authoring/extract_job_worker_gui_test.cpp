// The extraction job run from the progress window writes on a worker: a
// destination on a share that stops answering (or answers slowly) holds
// no window, Stop closes the window at once, and once the share answers
// the pages are there whole, or after a Stop nothing half-written is.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/extract_job_worker.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/page_extraction_commands.h"
#include "platform/message_box.h"
#include "tests/authoring/modal_answers.h"
#include "tests/authoring/page_extraction_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;
using testing::ModalAnswers;
using testing::PageFiles;
using testing::PagePicture;

class ExtractJobWorkerTest : public testing::ExtractionFixture {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }
  // No worker outlives the test that started it (its environment is the
  // test's).
  void TearDown() override { EXPECT_TRUE(WaitForTheWorkers()); }

  static bool WaitForTheWorkers() {
    return QTest::qWaitFor([] { return ExtractJobWorkersRunning() == 0; }, 20000);
  }

  PageFiles Pages() const {
    PageFiles pages;
    for (int i = 1; i <= 3; ++i) pages.push_back({"p0" + std::to_string(i) + ".jpg", PagePicture(i, "JPG")});
    return pages;
  }

  // The run's own folders left in the work folder.
  std::vector<std::string> WorkLeft() const { return FilesIn(root_.File("work")); }
};

// The share stops answering (or slows down) as the run begins. The window
// answers all along and asks the share nothing itself; held, the worker
// waits for the share, and goes on once it answers, or Stop closes the
// window at once and the worker, let go, leaves no partial page.
TEST_F(ExtractJobWorkerTest, ADestinationThatDoesNotAnswerHoldsNoWindow) {
  enum class Share { kHeldThenAnswers, kHeldAndStopped, kSlow };
  const struct Case {
    const char* what;
    Share share;
  } cases[] = {
      {"held, then answers", Share::kHeldThenAnswers},
      {"held, stopped", Share::kHeldAndStopped},
      {"slow", Share::kSlow},
  };
  const PageFiles pages = Pages();
  const ExtractPageList list = OpenContainer("Run.cbz", pages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AllowWrites(testing::HungMount::Writes::kFull);
    mount.AddFolder("slow/dest");
    const std::string dest = mount.Slow() + "/dest";
    ExtractionJobState job;
    job.ExtractTargetFolder = dest;
    StoreExtractJob(job, list, 1, 3, false);
    usage.RunImagesExtracted = 0;
    recent.clear();
    ScopedMessageBoxAnswerer boxes;
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    bool held_seen = false;
    bool closed_at_once = false;
    std::string result;
    ModalAnswers windows;
    windows.Then("frmProgressExtract", [&](QWidget& window) {
      auto& progress = static_cast<frmProgressExtract&>(window);
      if (progress.cmdAceptar->isEnabled()) {
        longest = std::max(longest, latency.Longest());
        result = progress.lblProgress->text().toStdString();
        progress.cmdAceptar->click();
        return true;
      }
      if (c.share == Share::kSlow || held_seen || mount.Waiting() < 1) return false;
      // The worker waits on the share: the window goes on answering.
      held_seen = true;
      QTest::qWait(300);
      longest = latency.Longest();
      if (c.share == Share::kHeldAndStopped) {
        QTest::mouseClick(progress.cmdDetener, Qt::LeftButton);
        closed_at_once = !progress.isVisible();
        return true;
      }
      mount.Release();
      return false;
    });
    if (c.share == Share::kSlow) {
      mount.Delay(100);
    } else {
      mount.Hold();
    }
    latency.Reset();
    ShowExtractProgressIfPending(nullptr, job, env, false);

    EXPECT_TRUE(windows.AllAnswered());
    EXPECT_TRUE(windows.unexpected.empty());
    EXPECT_FALSE(job.ExtractRequestPending);
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    if (c.share == Share::kHeldAndStopped) {
      EXPECT_TRUE(closed_at_once);
      EXPECT_EQ(ExtractJobWorkersRunning(), 1) << "the worker is still held";
    } else {
      EXPECT_NE(c.share == Share::kSlow, held_seen);
    }
    mount.Release();
    ASSERT_TRUE(WaitForTheWorkers());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(WorkLeft(), std::vector<std::string>{}) << "the run's own folder goes with it";

    const std::vector<std::string> written = FilesIn(dest);
    if (c.share == Share::kHeldAndStopped) {
      // The page in hand may be finished; no other page, and nothing of a
      // page on its way, is left.
      EXPECT_LE(written.size(), 1u);
      for (const std::string& name : written) {
        EXPECT_EQ(name, "p01.jpg");
        EXPECT_TRUE(testing::ReadBytes(dest + "/" + name) == pages[0].second) << name;
      }
      continue;
    }
    EXPECT_EQ(result, "Images successfully extracted to " + dest);
    EXPECT_EQ(written, (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
    for (std::size_t i = 0; i < pages.size() && i < written.size(); ++i) {
      EXPECT_TRUE(testing::ReadBytes(dest + "/" + written[i]) == pages[i].second) << written[i];
    }
    EXPECT_EQ(usage.RunImagesExtracted, 3);
    EXPECT_EQ(recent, std::vector<std::string>{dest});
  }
}

// Notes on which threads boxes are shown while alive.
class BoxThreads {
 public:
  BoxThreads() {
    platform::SetMessageBoxFrameHook([this](bool before) {
      if (before) on_interface.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
  }
  ~BoxThreads() { platform::SetMessageBoxFrameHook(nullptr); }
  // One entry a box: true when it was shown on the interface thread.
  std::vector<bool> on_interface;
};

// A page of that name is there: the question comes over the window on the
// interface thread while the worker waits for it, and its answer holds.
TEST_F(ExtractJobWorkerTest, TheReplaceQuestionIsAskedOverTheWindow) {
  const PageFiles pages = Pages();
  const ExtractPageList list = OpenContainer("Run.cbz", pages);
  BoxThreads threads;
  for (const platform::MsgResult answer : {platform::MsgResult::No, platform::MsgResult::Yes}) {
    SCOPED_TRACE(answer == platform::MsgResult::Yes ? "yes" : "no");
    std::filesystem::remove_all(Dest());
    std::filesystem::create_directories(Dest());
    { std::ofstream(DestFile("p02.jpg")) << "old page"; }
    ExtractionJobState job;
    job.ExtractTargetFolder = Dest();
    StoreExtractJob(job, list, 1, 3, false);
    ScopedMessageBoxAnswerer boxes({answer});
    std::string result;
    ModalAnswers windows;
    windows.Then("frmProgressExtract", [&](QWidget& window) {
      auto& progress = static_cast<frmProgressExtract&>(window);
      if (!progress.cmdAceptar->isEnabled()) return false;
      result = progress.lblProgress->text().toStdString();
      progress.cmdAceptar->click();
      return true;
    });
    ShowExtractProgressIfPending(nullptr, job, env, false);
    ASSERT_TRUE(WaitForTheWorkers());

    EXPECT_TRUE(windows.AllAnswered());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_NE(boxes.shown()[0].text.find("p02.jpg"), std::string::npos);
    EXPECT_EQ(threads.on_interface, std::vector<bool>{true});
    threads.on_interface.clear();
    EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
    if (answer == platform::MsgResult::Yes) {
      EXPECT_TRUE(testing::ReadBytes(DestFile("p02.jpg")) == pages[1].second);
      EXPECT_EQ(result, "Images successfully extracted to " + Dest());
    } else {
      EXPECT_EQ(testing::ReadBytes(DestFile("p02.jpg")), "old page");
      EXPECT_EQ(result, "Some files have not been extracted");
    }
    EXPECT_EQ(WorkLeft(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace folivant
