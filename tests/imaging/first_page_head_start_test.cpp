// The head start on the first page: which page of which container it makes,
// that the page loading takes it only for the same entry of the same,
// unchanged file, that the load then gives what an ordinary load gives, and
// that nothing it made is left behind however it ends.
#include "imaging/first_page_head_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/work_folders.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using namespace folivant::testing;

class FirstPageHeadStartTest : public ::testing::Test, public LoadingSetup {
 protected:
  FirstPageHeadStartTest() {
    jpeg_ = Encoded(TwoHalvesPage(), "jpg");
    // Archive order is not reading order: p1, p2, p10 in reading order.
    archive_ = MakeComic("comic.cbz", {{"p10.jpg", jpeg_}, {"p2.jpg", JpegWithOrientation(jpeg_, 6)},
                                       {"p1.jpg", jpeg_}, {"notes.txt", "not a page"}});
    env.take_early_page = [this](const std::string& container, const std::string& entry) {
      ++asked_;
      return head_.TakeExtracted(container, entry);
    };
    // Any extraction by the back-end means the page was not taken.
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend_;
    backend_.contents = [this](const std::string&) { return jpeg_; };
  }

  std::string MakeComic(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pages) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::filesystem::create_directories(dir.File("src"));
    for (const auto& [entry, bytes] : pages) {
      WriteBytes(dir.File("src/" + entry), bytes);
      entries.push_back({dir.File("src/" + entry), entry});
    }
    const std::string archive = dir.File(name);
    MakeStoredZip(archive, entries);
    return archive;
  }

  // The run's work folder, where the head start extracts.
  std::string WorkFolder() const { return GetTempWorkFolder("FL", false); }

  // Waits until the head start has extracted `entry` (its copy is named
  // "0.<name>"), so that TakeExtracted finds it made.
  bool MadeAhead(const std::string& entry) {
    const std::string copy = WorkFolder() + "0." + WorkFileName(entry, ContainerFormat::Zip);
    return WaitUntil([&] { return std::filesystem::exists(copy); });
  }

  std::string jpeg_;
  std::string archive_;
  FirstPageHeadStart head_;
  ScriptedBackend backend_;
  int asked_ = 0;
};

// The page asked for, in reading order, is made ahead; the load takes its
// copy and picture instead of extracting, still turns it by its EXIF
// orientation, and deletes the copy when done. It is handed over once.
TEST_F(FirstPageHeadStartTest, TheMadePageIsLoadedAsAnOrdinaryLoadWouldLoadIt) {
  head_.Want(archive_, 2);
  ASSERT_TRUE(MadeAhead("p2.jpg"));

  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "p2.jpg", archive_, false, 0, false, false, env));
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(backend_.calls.empty()) << "the page was extracted again";
  EXPECT_EQ(picture.size(), QSize(30, 40)) << "the EXIF turn was not applied";
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  EXPECT_TRUE(NamesIn(WorkFolder()).empty());

  // An ordinary load of the same page gives the same pixels.
  env.take_early_page = nullptr;
  QImage ordinary;
  backend_.contents = [this](const std::string&) { return JpegWithOrientation(jpeg_, 6); };
  ASSERT_TRUE(LoadPageImage(ordinary, "p2.jpg", archive_, false, 0, false, false, env));
  EXPECT_EQ(ordinary, picture);

  EXPECT_EQ(head_.TakeExtracted(archive_, "p2.jpg"), nullptr) << "handed over twice";
}

// A number outside the document stands for page 1, as the opening takes it.
TEST_F(FirstPageHeadStartTest, APageOutsideTheDocumentMakesPageOne) {
  for (int page : {0, 4, -3}) {
    SCOPED_TRACE(page);
    FirstPageHeadStart head;
    head.Want(archive_, page);
    ASSERT_TRUE(MadeAhead("p1.jpg"));
    const std::shared_ptr<EarlyPage> early = head.TakeExtracted(archive_, "p1.jpg");
    ASSERT_NE(early, nullptr);
    QImage picture;
    EXPECT_EQ(early->TakePicture(picture), kPictureLoaded);
    EXPECT_EQ(picture.size(), QSize(40, 30));
  }
  EXPECT_TRUE(NamesIn(WorkFolder()).empty());
}

// Whatever differs from what was made is loaded the ordinary way, and what
// was made is gone once the head start lets go.
TEST_F(FirstPageHeadStartTest, OnlyTheSameEntryOfTheUnchangedFileIsTaken) {
  head_.Want(archive_, 1);
  ASSERT_TRUE(MadeAhead("p1.jpg"));
  // Another entry, another path to the same file, a thumbnail.
  EXPECT_EQ(head_.TakeExtracted(archive_, "p2.jpg"), nullptr);
  EXPECT_EQ(head_.TakeExtracted(dir.File("./comic.cbz"), "p1.jpg"), nullptr);
  QImage thumbnail;
  ASSERT_TRUE(LoadPageImage(thumbnail, "p1.jpg", archive_, false, 20, false, false, env));
  EXPECT_EQ(asked_, 0) << "a thumbnail asked for the page made ahead";

  // The container written since it was listed.
  MakeComic("comic.cbz", {{"p1.jpg", Encoded(TwoHalvesPage(60, 30), "jpg")}});
  const std::size_t extracted = backend_.calls.size();
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "p1.jpg", archive_, false, 0, false, false, env));
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(backend_.calls.size(), extracted + 1) << "the page of the old file was taken";

  head_.Forget();
  EXPECT_TRUE(NamesIn(WorkFolder()).empty());
  head_.Want(archive_, 1);  // ignored from now on
  EXPECT_EQ(head_.TakeExtracted(archive_, "p1.jpg"), nullptr);
}

// Files the ZIP back-end does not read, and encrypted pages (their password
// is asked on the interface thread), are not made ahead.
TEST_F(FirstPageHeadStartTest, NothingIsMadeOfWhatTheZipBackEndWouldNotReadAlone) {
  const std::string pdf = dir.File("paper.cbz");
  WriteBytes(pdf, "%PDF-1.4\n%not a zip\n");
  std::vector<std::pair<std::string, std::string>> cases = {{pdf, "p1.jpg"}, {dir.File("missing.cbz"), "p1.jpg"}};
  if (QProcess::execute("zip", {"-v"}) == 0) {
    const std::string locked = dir.File("locked.cbz");
    ASSERT_EQ(QProcess::execute("zip", {"-q", "-j", "-P", "secret", QString::fromStdString(locked),
                                        QString::fromStdString(dir.File("src/p1.jpg"))}),
              0);
    cases.push_back({locked, "p1.jpg"});
  } else {
    std::fprintf(stderr, "zip (Debian package zip) is missing: the encrypted page is not tried\n");
  }
  for (const auto& [container, entry] : cases) {
    SCOPED_TRACE(container);
    FirstPageHeadStart head;
    head.Want(container, 1);
    head.Forget();  // lets the thread end after the request
    head.Stop();
    EXPECT_EQ(head.TakeExtracted(container, entry), nullptr);
  }
  EXPECT_TRUE(NamesIn(WorkFolder()).empty());
}

// A later request replaces the first: the page made is the later one's,
// and the earlier page leaves no copy behind.
TEST_F(FirstPageHeadStartTest, ALaterRequestReplacesTheFirst) {
  head_.Want(archive_, 1);
  head_.Want(archive_, 3);
  ASSERT_TRUE(MadeAhead("p10.jpg"));
  const std::shared_ptr<EarlyPage> early = head_.TakeExtracted(archive_, "p10.jpg");
  ASSERT_NE(early, nullptr);
  QImage picture;
  EXPECT_EQ(early->TakePicture(picture), kPictureLoaded);
  head_.Forget();
  EXPECT_EQ(NamesIn(WorkFolder()), std::set<std::string>{"0.p10.fltmp.jpg"});
}

// The start asks again for the page it guessed, once the settings tell its
// number: the page being made is kept, not dropped and made again.
TEST_F(FirstPageHeadStartTest, AskedAgainForTheSamePageItIsMadeOnce) {
  FirstPageHeadStart head(/*decode_after_application=*/true);
  head.Want(archive_, 1);
  ASSERT_TRUE(MadeAhead("p1.jpg"));
  const std::string copy = WorkFolder() + "0." + WorkFileName("p1.jpg", ContainerFormat::Zip);
  const int first = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  head.Want(archive_, 1);
  head.Want(archive_, 99);  // outside the document: page 1 as well
  head.ApplicationReady();
  // The thread takes the request again and is done with it before the page
  // is taken: a head start that dropped its page has deleted the copy and
  // made another by then.
  ASSERT_TRUE(WaitUntil([&] { return head.RequestsDone(); }));
  const std::shared_ptr<EarlyPage> early = head.TakeExtracted(archive_, "p1.jpg");
  ASSERT_NE(early, nullptr);
  QImage picture;
  EXPECT_EQ(early->TakePicture(picture), kPictureLoaded);
  struct stat kept {};
  ASSERT_EQ(::fstat(first, &kept), 0);
  ::close(first);
  EXPECT_EQ(kept.st_nlink, 1u) << "the first copy was deleted and the page made again";
  struct stat now {};
  ASSERT_EQ(::stat(early->file().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, kept.st_ino);
}

// A taken page whose decode waits for the application object is decoded
// when the head start stops, so a holder waiting for it is never stranded;
// a second take decodes the copy itself.
TEST_F(FirstPageHeadStartTest, StoppingDecodesAPageAHolderWaitsFor) {
  FirstPageHeadStart head(/*decode_after_application=*/true);
  head.Want(archive_, 1);
  ASSERT_TRUE(MadeAhead("p1.jpg"));
  const std::shared_ptr<EarlyPage> early = head.TakeExtracted(archive_, "p1.jpg");
  ASSERT_NE(early, nullptr);
  std::atomic<int> result{-10};
  QImage picture;
  std::thread holder([&] { result = early->TakePicture(picture); });
  // Once the head start waits to decode, nothing else can hand the holder
  // a picture.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!head.WaitingToDecode() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(head.WaitingToDecode()) << "the decode did not wait for the application object";
  EXPECT_EQ(result, -10) << "decoded before the application object";
  head.Stop();
  holder.join();
  EXPECT_EQ(result, kPictureLoaded);
  EXPECT_EQ(picture.size(), QSize(40, 30));
  QImage again;
  EXPECT_EQ(early->TakePicture(again), kPictureLoaded);
  EXPECT_EQ(again, picture);
}

// A container on a mount that does not answer, or that answers its stat
// and hangs its reads (a server gone whose attributes are still cached):
// stopping does not wait for the thread that asks about it (the program
// removes its work folder meanwhile), and once the mount answers the
// thread makes and writes nothing; the head start's end waits for it.
TEST_F(FirstPageHeadStartTest, StoppingLeavesAThreadWaitingForItsMountWhichThenWritesNothing) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  struct Case {
    const char* name;
    std::function<void()> hold;
  };
  const Case cases[] = {{"everything held", [&] { mount.Hold(); }}, {"reads held", [&] { mount.HoldContents(); }}};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string held = mount.Slow() + "/held" + std::to_string(++made) + ".cbz";
    mount.AddFile(held.substr(mount.Root().size() + 1), ReadBytes(archive_));
    std::string used;
    {
      FirstPageHeadStart head(/*decode_after_application=*/true);
      c.hold();
      head.Want(held, 1);
      ASSERT_TRUE(mount.WaitForWaiting(1));
      std::atomic<bool> stopped{false};
      std::thread stopper([&] {
        head.Stop();
        stopped = true;
      });
      const bool stopped_while_held = WaitUntil([&] { return stopped.load(); });
      mount.Release();
      stopper.join();
      EXPECT_TRUE(stopped_while_held) << "Stop waited for the mount";
      // Once answered, the thread ends by itself.
      EXPECT_TRUE(WaitUntil([&] { return head.RequestsDone(); }));
      used = head.WorkFolderUsed();
    }
    EXPECT_EQ(used, "");
    EXPECT_TRUE(NamesIn(WorkFolder()).empty());
  }
}

}  // namespace
}  // namespace folivant
