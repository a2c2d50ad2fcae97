// Documents that cannot be opened, opened through the real main window,
// opening engine and ZIP back-end while an encrypted container is on view:
// the reader is told why, and the document on view stays as it was, down
// to the pages it still reads.
#include <QApplication>
#include <gtest/gtest.h>

#include <cerrno>

#include <optional>
#include <string>
#include <vector>

#include "app/instance_handoff.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/mainwindow/password_answers.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::PageBytes;

// What the engine and the back-end leave of the document on view.
struct DocumentOnView {
  std::vector<std::string> items;
  std::string tag;
  int current_page = 0;
  int kind = 0;
  WindowHandle handoff = 0;
  std::string password;
  std::string caption;
  friend bool operator==(const DocumentOnView&, const DocumentOnView&) = default;
};

void PrintTo(const DocumentOnView& d, std::ostream* os) {
  *os << "tag=" << d.tag << " items=" << d.items.size() << " page=" << d.current_page << " kind=" << d.kind
      << " handoff=" << d.handoff << " password set=" << !d.password.empty() << " caption=" << d.caption;
}

struct FailureCase {
  const char* what;
  std::string path;
  std::string title;
  std::string text;
  MsgIcon icon;
  // A fault of the file system on this path: its errno value for this
  // kind of operation.
  platform::FsOp fault_op = platform::FsOp::Open;
  int fault = 0;
};

class MainWindowOpeningFailuresTest : public testing::RealOpeningTest {
 protected:
  DocumentOnView OnView() const {
    return {pages.Items(),          pages.Tag(),
            CurrentPage,            DocumentKind,
            GetActiveWindowHandle(), GetArchivePasswordState().ArchivePassword,
            Caption()};
  }
};

TEST_F(MainWindowOpeningFailuresTest, FailedOpensAreReportedAndLeaveTheDocumentOnView) {
  // On view: an encrypted comic, opened with its password, at page 2.
  const std::string comic = docs.File("On View.cbz");
  ASSERT_TRUE(testing::MakeEncryptedZip(comic, staging.path(),
                                        {{"v1.jpg", PageBytes(1)}, {"v2.jpg", PageBytes(2)}, {"v3.jpg", PageBytes(3)}},
                                        "secret", "wrong"));
  {
    const testing::PasswordAnswers answers({"secret"});
    Open(comic, 2);
    ASSERT_EQ(answers.asked(), 1);
  }
  ASSERT_EQ(CurrentPage, 2);
  ASSERT_EQ(pages.Tag(), comic);
  ASSERT_EQ(GetArchivePasswordState().ArchivePassword, "secret");
  // Our own hand-off value published, so that a failed open that withdrew
  // it would show.
  SaveActiveWindowHandle(testing::kTestWindowHandle);
  const DocumentOnView before = OnView();

  const std::string text_file = docs.File("notes.cbz");
  testing::WriteBytes(text_file, "Just some notes, not an archive.\n");
  const std::string empty_zip = docs.File("empty.cbz");
  ASSERT_TRUE(testing::MakeZip(empty_zip, {}));
  const std::string mac_only = docs.File("Resources Only.cbz");
  ASSERT_TRUE(testing::MakeZip(mac_only, {{"__MACOSX/._p1.jpg", PageBytes(21)},
                                          {"__MACOSX/pages/._p2.png", PageBytes(22)}}));
  const std::string missing = docs.File("gone.cbz");
  // A comic that cannot be read: its mode keeps the reader out, or its disk
  // fails (a user that is not root meets the mode as EACCES).
  const std::string locked = docs.File("Locked.cbz");
  ASSERT_TRUE(testing::MakeZip(locked, {{"l1.jpg", PageBytes(31)}}));
  const std::string failing = docs.File("Failing.cbz");
  ASSERT_TRUE(testing::MakeZip(failing, {{"f1.jpg", PageBytes(41)}}));

  const FailureCase cases[] = {
      {"a path that does not exist", missing, "Error", "File cannot be read: " + missing, MsgIcon::Exclamation},
      {"a text file named .cbz", text_file, "Error", text_file + ": Unknown file format", MsgIcon::Critical},
      {"an empty ZIP archive", empty_zip, "Error", empty_zip + ": Unknown file format", MsgIcon::Critical},
      {"a ZIP archive of resource-fork pictures only", mac_only, "Resources Only.cbz",
       "It has not been found any image in compressed file", MsgIcon::None},
      {"a comic that may not be read", locked, "Error", "File cannot be read: " + locked + "\nPermission denied.",
       MsgIcon::Exclamation, platform::FsOp::Open, EACCES},
      {"a comic whose disk fails", failing, "Error", "File cannot be read: " + failing + "\nInput/output error.",
       MsgIcon::Exclamation, platform::FsOp::Read, EIO},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer boxes;
    {
      const platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
        return op == c.fault_op && path == c.path ? c.fault : 0;
      });
      Open(c.path);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, c.title);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].icon, c.icon);
    EXPECT_EQ(OnView(), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no password was asked for";
    // The pages on view are still read from their own container, with
    // their password.
    EXPECT_EQ(Extract(comic, "v2.jpg"), PageBytes(2));
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
}

}  // namespace
}  // namespace folivant
