#include "app/document_opening_stand_in.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run_flags.h"
#include "app/window_helpers.h"
#include "platform/message_box.h"
#include "platform/temp_root.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;

constexpr WindowHandle kOwnHandle = 4242;
constexpr WindowHandle kOtherHandle = 777;

// A main window, the published value in a private runtime folder of the
// test, and the stand-in over them.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::PrivateTempRoot(), runtime_.path() + "/folivant");
    WithdrawActiveWindowHandle();

    window_ = std::make_unique<QWidget>();
    SetMainWindowForHelpers(window_.get());
    StandInDocumentOpening::Parts parts;
    parts.main_window = window_.get();
    parts.document_kind = &kind_;
    parts.handle = kOwnHandle;
    parts.text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    parts.start_new_instance = [this](const std::string& path) { new_instances_.push_back(path); };
    opening_ = std::make_unique<StandInDocumentOpening>(std::move(parts));

    picture_ = docs_.File("cover.jpg");
    container_ = docs_.File("Saga 01.CBZ");
    pdf_ = docs_.File("manual.pdf");
    for (const std::string& path : {picture_, container_, pdf_}) WriteBytes(path, "x");
  }
  void TearDown() override {
    SetMainWindowForHelpers(nullptr);
  }

  // A request from outside, as the start and the hand-off receiver make it.
  void OpenFromOutside(const std::string& path, int page = 1) {
    opening_->OpenDocument(path, false, true, kImageModeQueue, page, false);
  }

  TempDir runtime_;
  folivant::testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path()};
  TempDir docs_;
  int kind_ = -1;
  std::vector<std::string> new_instances_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<StandInDocumentOpening> opening_;
  std::string picture_, container_, pdf_;
};

TEST(StandInDocumentKind, ByPath) {
  EXPECT_EQ(DocumentKindOfPath("/books/Saga.cbz", /*is_folder=*/true), 1);
  for (const char* container : {"a.cbz", "a.ZIP", "a.cbr", "a.rar", "a.cba", "a.ace", "a.cb7", "a.7Z"}) {
    EXPECT_EQ(DocumentKindOfPath(container, false), 2) << container;
  }
  EXPECT_EQ(DocumentKindOfPath("a.PDF", false), 3);
  for (const char* picture : {"a.jpg", "a.png", "a", "a.txt", "/x.cbz/a.jpg"}) {
    EXPECT_EQ(DocumentKindOfPath(picture, false), 1) << picture;
  }
}

TEST(StandInDocumentKind, TrimPathArgument) {
  EXPECT_EQ(TrimPathArgument("  \"/a b/c.jpg\"  "), "/a b/c.jpg");
  EXPECT_EQ(TrimPathArgument("\"/a.jpg"), "/a.jpg");
  EXPECT_EQ(TrimPathArgument("\""), "");
  EXPECT_EQ(TrimPathArgument("\"\"x\"\""), "\"x\"");
  EXPECT_EQ(TrimPathArgument(""), "");
}

TEST_F(StandInTest, PicturesShowThePublishedWindow) {
  OpenFromOutside(picture_, 3);
  EXPECT_EQ(kind_, 1);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle);
  ASSERT_EQ(opening_->OpenedDocuments().size(), 1u);
  EXPECT_EQ(opening_->OpenedDocuments()[0], (StandInDocumentOpening::Opened{picture_, 3}));

  // A folder is a book of pictures too.
  WithdrawActiveWindowHandle();
  OpenFromOutside(docs_.path());
  EXPECT_EQ(kind_, 1);
  EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle);
}

TEST_F(StandInTest, PicturesLeaveAnotherViewersPublicationAlone) {
  SaveActiveWindowHandle(kOtherHandle);
  OpenFromOutside(picture_);
  EXPECT_EQ(GetActiveWindowHandle(), kOtherHandle);
}

TEST_F(StandInTest, ContainersAndPdfsWithdrawOnlyTheOwnPublication) {
  SaveActiveWindowHandle(kOwnHandle);
  OpenFromOutside(container_);
  EXPECT_EQ(kind_, 2);
  EXPECT_EQ(GetActiveWindowHandle(), 0);

  kind_ = -1;
  SaveActiveWindowHandle(kOtherHandle);
  OpenFromOutside(pdf_);
  EXPECT_EQ(kind_, 3);
  EXPECT_EQ(GetActiveWindowHandle(), kOtherHandle);
}

TEST_F(StandInTest, RequestsFromOutsideWhileAContainerShowsGoToANewInstance) {
  OpenFromOutside(container_);
  OpenFromOutside(" " + picture_);
  EXPECT_EQ(new_instances_, std::vector<std::string>{" " + picture_}) << "the path exactly as received";
  EXPECT_EQ(kind_, 2);
  EXPECT_EQ(opening_->OpenedDocuments().size(), 1u);

  // The window's own commands still open here.
  opening_->OpenDocument(picture_, /*from_this_window=*/true, false, kImageModeShowNow, 1, false);
  EXPECT_EQ(kind_, 1);
  EXPECT_EQ(new_instances_.size(), 1u);
}

TEST_F(StandInTest, PathsAreCleanedBeforeTheyCountAsMissing) {
  OpenFromOutside("  \"" + picture_ + "\" ");
  ASSERT_EQ(opening_->OpenedDocuments().size(), 1u);
  EXPECT_EQ(opening_->OpenedDocuments()[0].path, picture_);
}

TEST_F(StandInTest, AMissingPathIsReportedAndChangesNothing) {
  OpenFromOutside(picture_);
  ScopedMessageBoxAnswerer boxes;
  const std::string missing = docs_.File("gone.cbz");
  OpenFromOutside(" \"" + missing + "\"");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
  EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_FILECANNOTBEREAD>: " + missing);
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(kind_, 1);
  EXPECT_EQ(opening_->OpenedDocuments().size(), 1u);
  EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle);
  EXPECT_TRUE(new_instances_.empty());
}

TEST_F(StandInTest, RememberedPageComesFromTheLoadedPositions) {
  ConfigStore store;
  store.ConfigLines[CfgRememberReadingPosition] = "1";
  RememberedLists lists;
  ParsePositionLines(LineArray(std::vector<std::string>{"10002 17"}), lists);
  StandInDocumentOpening::Parts parts;
  parts.document_kind = &kind_;
  parts.store = &store;
  parts.lists = &lists;
  parts.fingerprint = [](const std::string&) { return std::optional<std::string>("10002"); };
  StandInDocumentOpening opening(std::move(parts));
  EXPECT_EQ(opening.GetRememberedPage(container_), 17);
  EXPECT_EQ(opening.GetRememberedPage(picture_), 1);
}

}  // namespace
}  // namespace folivant
