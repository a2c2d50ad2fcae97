// The real program run as the pre-extraction child of a RAR comic, started
// by the test itself so that its exit status can be read: whether its run
// ends by itself ("end") or is stopped ("cancel") with its reading handle
// still open in the archive, the process exits with status 0. A crash while
// the process ends shows as a signal.
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::Rar5Member;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (condition()) return true;
    QThread::msleep(20);
  }
  return condition();
}

// Whether the child has put at least one finished page in `folder`.
bool HoldsAPage(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".jpg") return true;
  }
  return false;
}

class ExtractionChildExitStatusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (child_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(child_.processId()), SIGKILL);
      child_.waitForFinished(5000);
    }
  }

  // A RAR comic of `pages` pages; `solid` archives decode every page before
  // the one asked for through the same kept handle.
  std::string WriteComic(int pages, bool solid) const {
    std::vector<Rar5Member> members;
    for (int page = 1; page <= pages; ++page) {
      char name[16];
      std::snprintf(name, sizeof name, "p%03d.jpg", page);
      members.push_back(Rar5Member::File(name, "picture " + std::to_string(page)));
    }
    folivant::testing::Rar5WriteOptions options;
    options.solid = solid;
    const std::string path = dir_.File(solid ? "solid.cbr" : "plain.cbr");
    WriteBytes(path, folivant::testing::WriteRar5Archive(members, options));
    return path;
  }

  // Starts the child on `archive` at page `page` in a fresh cache folder.
  void StartChild(const std::string& archive, int page) {
    std::filesystem::create_directory(folder_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child_.setProcessEnvironment(env);
    child_.setStandardOutputFile(QProcess::nullDevice());
    child_.setStandardErrorFile(QProcess::nullDevice());
    child_.start(FOLIVANT_PROGRAM, {"-ext", QString::fromStdString(archive), "-fol",
                                    QString::fromStdString(folder_ + "/"), "-pag", QString::number(page)});
    ASSERT_TRUE(child_.waitForStarted(10000));
  }

  // Waits for the child to end and checks that it exited with status 0.
  void ExpectNormalExit() {
    ASSERT_TRUE(child_.waitForFinished(30000)) << "the child is still running";
    ASSERT_EQ(child_.exitStatus(), QProcess::NormalExit) << "the child crashed as it ended";
    EXPECT_EQ(child_.exitCode(), 0);
  }

  TempDir dir_;
  std::string folder_ = dir_.File("FLCACHE_1_77");
  QProcess child_;
};

TEST_F(ExtractionChildExitStatusTest, ChildThatFinishesItsRunExitsNormally) {
  for (const bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "not solid");
    // Started in the middle, the child reads both ways; nothing reads past
    // its last page to the archive's end, so its reading handle is still
    // open when the run ends.
    StartChild(WriteComic(7, solid), 4);
    ExpectNormalExit();
    EXPECT_TRUE(Exists(folder_ + "/end"));
    EXPECT_TRUE(Exists(folder_ + "/p001.jpg"));
    EXPECT_TRUE(Exists(folder_ + "/p007.jpg"));
    std::filesystem::remove_all(folder_);
  }
}

TEST_F(ExtractionChildExitStatusTest, ChildStoppedInTheMiddleOfTheComicExitsNormally) {
  // 400 pages take the child several pauses of half a second: it is still
  // at work when told to stop.
  StartChild(WriteComic(400, false), 1);
  ASSERT_TRUE(WaitUntil([&] { return HoldsAPage(folder_); })) << "the child never wrote a page";
  ASSERT_FALSE(Exists(folder_ + "/end")) << "the child finished before it was stopped";
  WriteBytes(folder_ + "/cancel", "");
  ExpectNormalExit();
  EXPECT_FALSE(Exists(folder_)) << "the stopped child left its folder";
}

}  // namespace
}  // namespace folivant
