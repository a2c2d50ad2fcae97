// A comic left for another keeps nothing open: the RAR and ACE back-ends
// keep a reader of the container on view, and the page workers one more
// each, and let go of them once another document is on view, whatever its
// kind, so that the comic left holds no descriptor (a stick can be
// ejected, a deleted comic's space is freed) and no reader keeps its
// password. Opened in the real main window offscreen, its pages turned
// and prepared on the page workers as in reading.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/background_work.h"
#include "platform/background_close.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/mainwindow/password_answers.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/posted_events.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using testing::PageFiles;

// The descriptors open on `path` once the closes handed to the closing
// threads so far are made.
int DescriptorsOn(const std::string& path) {
  EXPECT_TRUE(platform::WaitForBackgroundCloses()) << "a close was never made";
  return testing::DescriptorsOn(path);
}

constexpr int kLeftPages = 8;
constexpr const char* kLeftPassword = "held key";

class LeftDocumentReadersTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
  }

  static PageFiles Pages() {
    return testing::NumberedPages(kLeftPages, [](int i) { return testing::PlainPngPage(40, 30, qRgb(20 * i, 0, 0)); });
  }

  std::string AceComic() {
    std::vector<testing::AceTestMember> members;
    for (const auto& [name, bytes] : Pages()) members.emplace_back(name, bytes);
    const std::string path = docs.File("a.cba");
    testing::WriteBytes(path, testing::BuildAce(members));
    return path;
  }
  std::string RarComic() {
    std::vector<testing::Rar5Member> members;
    for (const auto& [name, bytes] : Pages()) members.push_back(testing::Rar5Member::File(name, bytes));
    testing::Rar5WriteOptions solid;
    solid.solid = true;
    const std::string path = docs.File("b.cbr");
    testing::WriteBytes(path, testing::WriteRar5Archive(members, solid));
    return path;
  }
  std::string LockedRarComic() {
    const std::string path = docs.File("locked.cbr");
    testing::WriteBytes(path, testing::BuildEncryptedRar5(Pages(), kLeftPassword, {}).bytes);
    return path;
  }
  std::string ZipComic() {
    const std::string path = docs.File("c.cbz");
    EXPECT_TRUE(testing::MakeZip(path, Pages()));
    return path;
  }

  // Opens `path` (answering its password question with `password`) and
  // reads on through its pages as a reader does; then lets every page job
  // end and what they posted run.
  void OpenAndRead(const std::string& path, const std::optional<std::string>& password = std::nullopt) {
    std::optional<testing::PasswordAnswers> answers;
    if (password) answers.emplace(std::vector<std::optional<std::string>>{password});
    Open(path);
    ASSERT_EQ(pages.Tag(), path);
    for (int page = 2; page <= kLeftPages; ++page) {
      ASSERT_TRUE(opening->Viewer().GoToPage(page)) << "page " << page;
    }
    Settle();
  }

  static void Settle() {
    for (int round = 0; round < 5; ++round) {
      WaitForPageWorkers();
      ASSERT_TRUE(testing::RunEventsPostedSoFar());
    }
    WaitForPageWorkers();
  }
};

// a.cba, then b.cbr, then c.cbz, each read through: each comic is held
// open while on view, and not at all once left.
TEST_F(LeftDocumentReadersTest, AComicLeftForAnotherHoldsNoDescriptor) {
  const std::string ace = AceComic();
  const std::string rar = RarComic();
  const std::string zip_comic = ZipComic();

  OpenAndRead(ace);
  EXPECT_GT(DescriptorsOn(ace), 0) << "the comic on view is read through no kept reader";

  OpenAndRead(rar);
  EXPECT_EQ(DescriptorsOn(ace), 0) << "the ACE comic left is still held open";
  EXPECT_GT(DescriptorsOn(rar), 0) << "the comic on view is read through no kept reader";

  OpenAndRead(zip_comic);
  EXPECT_EQ(DescriptorsOn(ace), 0) << "the ACE comic left is still held open";
  EXPECT_EQ(DescriptorsOn(rar), 0) << "the RAR comic left is still held open";
}

// An encrypted RAR comic left for another of the same kind, and for an ACE
// one: its readers go, and the password copies they keep go with them
// (a reader wipes its copy when its handle goes), so none stays behind.
TEST_F(LeftDocumentReadersTest, AnEncryptedComicLeftHoldsNoDescriptorForItsPassword) {
  const std::string locked = LockedRarComic();
  const std::string rar = RarComic();
  const std::string ace = AceComic();
  for (const std::string& next : {rar, ace}) {
    SCOPED_TRACE(next);
    OpenAndRead(locked, std::string(kLeftPassword));
    ASSERT_EQ(pages.Items().size(), static_cast<std::size_t>(kLeftPages));
    EXPECT_GT(DescriptorsOn(locked), 0) << "the comic on view is read through no kept reader";
    OpenAndRead(next);
    EXPECT_EQ(DescriptorsOn(locked), 0) << "a reader of the encrypted comic left is still there";
  }
}

}  // namespace
}  // namespace folivant
