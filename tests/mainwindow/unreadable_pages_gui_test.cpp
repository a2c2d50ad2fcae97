// Pages that fail for a cause that is not their own (a wrong password, an
// unwritable work folder) stay in the comic, through the real main window,
// opening engine, back-ends, page loading and password window: one message
// per cause, the password asked for once more, the pages kept and shown as
// the placeholder while they cannot be read.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/text_scrambler.h"
#include "containers/container_kind.h"
#include "imaging/background_work.h"
#include "imaging/page_cache.h"
#include "mainwindow/frm_password_input.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "settings/icons/resource_pictures.h"
#include "tests/mainwindow/password_answers.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/support/posted_events.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;
using testing::PageFiles;
using testing::PasswordAnswers;

constexpr const char* kPassword = "secret";
constexpr const char* kWrongPassword = "wrong";
constexpr int kPageCount = 20;

QRgb ColourOfPage(int number) { return qRgb(10 * number, 255 - 10 * number, 100); }

// Waits until no page job runs or waits in the queue and what the jobs
// posted to the interface thread has run (which may start jobs in turn):
// every page asked for so far is done with. False when that never comes.
bool PageJobsSettled() {
  const auto idle = [] { return PageWorkers().activeThreadCount() == 0; };
  for (int round = 0; round < 100; ++round) {
    if (!QTest::qWaitFor(idle, 20000) || !testing::RunEventsPostedSoFar()) return false;
    if (idle()) return true;
  }
  return false;
}

class UnreadablePagesTest : public testing::RealOpeningTest {
 protected:
  static PageFiles ColouredPages(int count) {
    return testing::NumberedPages(count, [](int i) { return testing::PlainPngPage(40, 30, ColourOfPage(i)); });
  }

  // Shows `number` and tells whether it came out as the page itself (true)
  // or as the placeholder (false).
  std::optional<bool> ShowPage(int number) {
    if (CurrentPage != number && !opening->Viewer().GoToPage(number)) return std::nullopt;
    const QImage shown = CachedPicture(number);
    if (shown == DrawPagePlaceholder(false)) return false;
    if (!shown.isNull() && (shown.pixel(5, 5) & 0xFFFFFFu) == (ColourOfPage(number) & 0xFFFFFFu)) return true;
    return std::nullopt;
  }

  std::string ListFile() const { return password_folder.File("cbps.flp"); }
};

// Whatever the reader answers after a wrong password, no page leaves the
// comic and the wrong password is told once; only a password that opened
// a page is remembered. CBZ made by zip -P, CBR encrypted with AES.
TEST_F(UnreadablePagesTest, AWrongPasswordKeepsEveryPage) {
  struct Answers {
    const char* what;
    std::vector<std::optional<std::string>> answers;
    bool readable;  // the pages come out once the answers are given
  };
  const Answers answer_cases[] = {
      {"wrong twice", {kWrongPassword, kWrongPassword}, false},
      {"wrong, then cancelled", {kWrongPassword, std::nullopt}, false},
      {"wrong, then right", {kWrongPassword, kPassword}, true},
      {"right at once", {kPassword}, true},
  };
  struct Comic {
    std::string path;
    std::string wrong_password_message;
  };
  const Comic zip_comic{docs.File("Locked Tale.cbz"), "Locked Tale.cbz: \u00BFWrong Password?"};
  ASSERT_TRUE(testing::MakeEncryptedZip(zip_comic.path, staging.path(), ColouredPages(kPageCount), kPassword,
                                        kWrongPassword));
  const Comic rar_comic{docs.File("Locked Tale.cbr"),
                        "Locked Tale.cbr:File header broken \u00BF\u00BFWrong Password??"};
  testing::WriteBytes(rar_comic.path, testing::BuildEncryptedRar5(ColouredPages(kPageCount), kPassword, {}).bytes);
  const std::string plain = docs.File("Plain.cbz");
  ASSERT_TRUE(testing::MakeZip(plain, ColouredPages(2)));

  for (const Comic& comic : {zip_comic, rar_comic}) {
    for (const Answers& c : answer_cases) {
      SCOPED_TRACE(comic.path + ": " + c.what);
      std::filesystem::remove(ListFile());
      Open(plain);  // another document between the cases
      ASSERT_EQ(pages.Tag(), plain);
      ScopedMessageBoxAnswerer boxes;
      PasswordAnswers answers(c.answers);
      Open(comic.path);

      EXPECT_EQ(answers.asked(), static_cast<int>(c.answers.size()));
      EXPECT_EQ(pages.Tag(), comic.path);
      ASSERT_EQ(pages.Items().size(), static_cast<std::size_t>(kPageCount));
      EXPECT_EQ(ShowPage(1), c.readable);
      const std::size_t told = c.answers.front() == kWrongPassword ? 1 : 0;
      ASSERT_EQ(boxes.shown().size(), told);
      if (told) {
        EXPECT_EQ(boxes.shown()[0].text, comic.wrong_password_message);
      }

      // Reading on asks and tells nothing more.
      for (int page : {2, 7, 20, 19}) EXPECT_EQ(ShowPage(page), c.readable) << "page " << page;
      EXPECT_EQ(pages.Items().size(), static_cast<std::size_t>(kPageCount));
      EXPECT_EQ(boxes.shown().size(), told);
      EXPECT_EQ(answers.asked(), static_cast<int>(c.answers.size()));

      if (c.readable) {
        EXPECT_EQ(testing::ReadBytes(ListFile()),
                  FingerprintText(*GetFileFingerprint(comic.path)) + " " + ScrambleTextB(kPassword) + "\r\n");
      } else {
        EXPECT_FALSE(testing::Exists(ListFile())) << "a password that opened nothing is not remembered";
      }
    }
  }
}

// A work folder that takes no file (the disk full) keeps the pages and
// says so once per document.
TEST_F(UnreadablePagesTest, AFullWorkFolderKeepsEveryPage) {
  struct Case {
    std::string comic;
    std::string message;
  };
  const std::string zip_comic = docs.File("Plain.cbz");
  ASSERT_TRUE(testing::MakeZip(zip_comic, ColouredPages(12)));
  std::vector<testing::Rar5Member> members;
  for (const auto& [name, bytes] : ColouredPages(12)) members.push_back(testing::Rar5Member::File(name, bytes));
  const std::string rar_comic = docs.File("Plain.cbr");
  testing::WriteBytes(rar_comic, testing::WriteRar5Archive(members, {}));

  std::vector<Case> cases = {{zip_comic, "Plain.cbz: Error"}, {rar_comic, "Plain.cbr: File create error"}};
  if (QStandardPaths::findExecutable("7zz").isEmpty()) {
    ADD_FAILURE() << "7zz is missing (package 7zip): the 7z comic is not tried";
  } else {
    const std::string sevenz_comic = docs.File("Plain.cb7");
    ASSERT_TRUE(testing::MakeSevenZip(sevenz_comic, docs.File("staged"), ColouredPages(12)));
    cases.push_back({sevenz_comic, sevenz_comic + " 7Zip Error"});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.comic);
    bool full = true;
    // Every back-end writes a page under a temporary name in the work
    // folder first; the disk is full for those.
    platform::ScopedFsFault disk([&full](platform::FsOp op, const std::string& path) {
      const bool temporary = path.find("/.fltmp-") != std::string::npos || path.find(".fltmp.") != std::string::npos;
      return full && op == platform::FsOp::Open && temporary ? ENOSPC : 0;
    });
    ScopedMessageBoxAnswerer boxes;
    Open(c.comic);
    ASSERT_EQ(pages.Items().size(), 12u);
    EXPECT_EQ(ShowPage(1), false);
    for (int page : {2, 12, 4}) EXPECT_EQ(ShowPage(page), false) << "page " << page;
    EXPECT_EQ(pages.Items().size(), 12u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.message);

    // Room again: a page not cached comes out.
    full = false;
    EXPECT_EQ(ShowPage(8), true);
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
}

// A page of the comic on view that fails on a worker while the next comic
// asks for its password waits: the open has started the new comic's state,
// under which the old page would be loaded again and its failure told a
// second time. Once the new comic is on view the old page is dropped.
TEST_F(UnreadablePagesTest, APageOfTheComicOnViewFinishedWhileTheNextAsksItsPasswordIsNotToldAgain) {
  const std::string comic = docs.File("Plain.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, ColouredPages(12)));
  const std::string locked = docs.File("Locked.cbz");
  ASSERT_TRUE(testing::MakeEncryptedZip(locked, staging.path(), ColouredPages(3), kPassword, kWrongPassword));

  // The disk is full for the temporaries of the pages; while `hold`, a
  // page's worker waits at the full disk until let go.
  struct Disk {
    std::mutex mutex;
    std::condition_variable changed;
    bool full = true;
    bool hold = false;
    int waiting = 0;
    int failed = 0;
  } disk;
  const auto let_go = [&disk] {
    const std::lock_guard<std::mutex> lock(disk.mutex);
    disk.hold = false;
    disk.changed.notify_all();
  };
  const auto room_again = [&disk] {
    const std::lock_guard<std::mutex> lock(disk.mutex);
    disk.full = false;
  };
  platform::ScopedFsFault fault([&disk](platform::FsOp op, const std::string& path) {
    const bool temporary = path.find("/.fltmp-") != std::string::npos || path.find(".fltmp.") != std::string::npos;
    if (op != platform::FsOp::Open || !temporary) return 0;
    std::unique_lock<std::mutex> lock(disk.mutex);
    if (!disk.full) return 0;
    if (disk.hold) {
      ++disk.waiting;
      disk.changed.notify_all();
      // Never longer than the test would wait for it.
      disk.changed.wait_for(lock, std::chrono::seconds(20), [&disk] { return !disk.hold; });
      --disk.waiting;
    }
    ++disk.failed;
    disk.changed.notify_all();
    return ENOSPC;
  });
  const auto count = [&disk](int Disk::*field) {
    const std::lock_guard<std::mutex> lock(disk.mutex);
    return disk.*field;
  };
  // However the test ends (an assertion too), no worker is left waiting
  // on `disk` once it goes.
  struct LetGoAtTheEnd {
    Disk& disk;
    ~LetGoAtTheEnd() {
      std::unique_lock<std::mutex> lock(disk.mutex);
      disk.hold = false;
      disk.changed.notify_all();
      disk.changed.wait(lock, [this] { return disk.waiting == 0; });
    }
  } let_go_at_the_end{disk};

  {
    ScopedMessageBoxAnswerer boxes;
    Open(comic);
    ASSERT_EQ(pages.Items().size(), 12u);
    EXPECT_EQ(ShowPage(1), false);
    EXPECT_EQ(ShowPage(2), false);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Plain.cbz: Error");
  }
  // The pages about page 2 are done with; the next step onward starts a
  // neighbour, which waits at the full disk.
  ASSERT_TRUE(PageJobsSettled());
  {
    const std::lock_guard<std::mutex> lock(disk.mutex);
    disk.hold = true;
  }
  const int failed_before = count(&Disk::failed);
  ASSERT_TRUE(opening->Viewer().GoToPage(3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return count(&Disk::waiting) > 0; }, 5000))
      << "no page of the comic on view was started by the step onward";

  ScopedMessageBoxAnswerer boxes;
  PasswordAnswers answers({kPassword}, [&] {
    // While the question is up, the waiting page fails and its worker
    // finishes; the disk is still full for a while, then has room for the
    // new comic's pages.
    let_go();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(&Disk::waiting) == 0 && count(&Disk::failed) > failed_before; },
                                5000));
    // Still full until the failure is taken in on the interface thread: a
    // page loaded again under the new comic would fail and be told again.
    EXPECT_TRUE(PageJobsSettled());
    room_again();
  });
  Open(locked);
  let_go();
  room_again();
  EXPECT_EQ(answers.asked(), 1);
  EXPECT_EQ(pages.Tag(), locked);
  EXPECT_EQ(pages.Items().size(), 3u);
  EXPECT_EQ(ShowPage(1), true);
  // Every page started meanwhile has ended and been taken in: a failure
  // told twice would be in a box by now.
  EXPECT_TRUE(PageJobsSettled());
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
}

}  // namespace
}  // namespace folivant
