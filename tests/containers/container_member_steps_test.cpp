// A container's description and slide-show members, read through the
// opening engine: when they are read, what the description window shows,
// the page times and the slide-show question, and that the members leave
// nothing behind in the work folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "containers/opening_engine.h"
#include "platform/message_box.h"
#include "tests/containers/opening_fakes.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using Strings = std::vector<std::string>;

constexpr char kDescription[] = "AUTHOR-> Ann Writer\r\nDATE-> 2001\r\nTYPE-> Comic\r\nA fine book.\r\n";

// The times of a slide show: no wrap-around, page 1 for 3 s, page 2 not a
// number, page 3 below the shortest time.
std::string Presentation(const std::string& loop = "0") {
  return PresentationBanner() + "\r\n" + loop + "\r\n3\r\nword\r\n0.05\r\n";
}

class MemberStepsTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    comic = Document("Saga 01.cbz");
    zip.entries = {"p1.jpg", "p2.jpg"};
  }

  // Nothing of the members is left in the work folder.
  void ExpectWorkFolderEmpty() {
    const std::string& folder = state.folders.RunWorkFolder;
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
  }

  std::string comic;
  ScopedDecimalSeparator point{"."};
};

TEST_F(MemberStepsTest, DescriptionShowsOnceTheContainerIsOpen) {
  zip.info_entry = "Saga/FileInfo.txt";
  zip.members["Saga/FileInfo.txt"] = kDescription + DescriptionBanner() + "after the banner\r\n";
  window.minimised = true;

  OpenHere(comic, 1);

  EXPECT_EQ(zip.extracted, Strings{"Saga/FileInfo.txt -> FileInfo.txt"}) << "extracted without error reports";
  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0],
            (DescriptionWindowText{"FileInfo.txt", "Ann Writer", "2001", "Comic", "A fine book.\r\n"}));
  EXPECT_EQ(state.details.OpenContainerComment, "A fine book.\r\n");
  EXPECT_EQ(state.details.OpenContainerInfo, (ContainerInfo{"Ann Writer", "2001", "Comic"}));
  // Viewing starts without the preload; the window shows over the open
  // container, maximised, and the main window gets the focus back.
  EXPECT_EQ(window.calls, (Strings{"SaveRememberedPage -1  p0", "UpdateAutomaticRating -1  p0",
                                   "OpenViewingSession 1 skip", "AddRecent " + comic, "TakeFocus", "Maximise",
                                   "ShowDescription FileInfo.txt", "TakeFocus"}));
  ExpectWorkFolderEmpty();
}

TEST_F(MemberStepsTest, DescriptionFieldsAndEmptyDescriptions) {
  struct Case {
    std::string member;
    std::string content;
    bool shown;
    DescriptionWindowText text;
  } cases[] = {
      {"FileInfo.txt", "TYPE-> Manga\r\n", true, {"FileInfo.txt", "-", "-", "Manga", ""}},
      {"FileInfo.txt", DescriptionBanner(), false, {}},
      {"ComicInfo.xml",
       "<ComicInfo><Writer>Ann</Writer><Year>2001</Year><Genre>Comic</Genre></ComicInfo>",
       true,
       {"ComicInfo.xml", "Ann", "2001", "Comic", "Writer: Ann\r\nYear: 2001\r\nGenre: Comic"}},
      {"read me.nfo", "Just a comment", true, {"read me.nfo", "-", "-", "-", "Just a comment\r\n"}},
      // Written in Windows-1252, shown as its characters.
      {"FileInfo.txt", "AUTHOR-> Jos\xE9\r\nDescripci\xF3n\r\n", true,
       {"FileInfo.txt", "Jos\xC3\xA9", "-", "-", "Descripci\xC3\xB3n\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member + ": " + c.content);
    zip.info_entry = c.member;
    zip.members = {{c.member, c.content}};
    window.descriptions.clear();
    OpenHere(comic, 1);
    if (c.shown) {
      ASSERT_EQ(window.descriptions.size(), 1u);
      EXPECT_EQ(window.descriptions[0].caption, c.text.caption);
      EXPECT_EQ(window.descriptions[0].author, c.text.author);
      EXPECT_EQ(window.descriptions[0].date, c.text.date);
      EXPECT_EQ(window.descriptions[0].type, c.text.type);
      EXPECT_NE(window.descriptions[0].comment.find(c.text.comment), std::string::npos)
          << window.descriptions[0].comment;
    } else {
      EXPECT_TRUE(window.descriptions.empty());
    }
    ExpectWorkFolderEmpty();
  }
}

TEST_F(MemberStepsTest, MemberThatCannotBeExtractedIsSkipped) {
  zip.info_entry = "FileInfo.txt";
  zip.presentation_entry = "ConfigPresentation.txt";
  ScopedMessageBoxAnswerer boxes;
  OpenHere(comic, 1);
  EXPECT_EQ(zip.extracted.size(), 2u);
  EXPECT_TRUE(window.descriptions.empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(state.DocumentKind, kDocumentContainer);
  EXPECT_FALSE(state.globals.PresentationActive);
}

TEST_F(MemberStepsTest, LocalNamesAndCaptionsByFormat) {
  // An OEM name in a ZIP container gets a plain local name; a 7z container
  // keeps its member's name.
  zip.info_entry = "Saga\\Inf\x82.txt";
  zip.members[zip.info_entry] = kDescription;
  OpenHere(comic, 1);
  EXPECT_EQ(zip.extracted, Strings{"Saga\\Inf\x82.txt -> Infe.txt"});
  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0].caption, "Infe.txt");

  seven.info_entry = "Saga/Info \xc3\xa9.txt";
  seven.members[seven.info_entry] = kDescription;
  OpenHere(Document("Saga 02.cb7", testing::k7zBytes), 1);
  EXPECT_EQ(seven.extracted, Strings{"Saga/Info \xc3\xa9.txt -> Info \xc3\xa9.txt"});
  ASSERT_EQ(window.descriptions.size(), 2u);
  EXPECT_EQ(window.descriptions[1].caption, "Info \xc3\xa9.txt");
  EXPECT_EQ(state.details.ContainerFormat, ContainerFormat::SevenZip);
  ExpectWorkFolderEmpty();
}

// A member whose name is longer than a file name can be (304 bytes of
// UTF-8) is read through a local copy whose name fits; the window shows
// the member's own name.
TEST_F(MemberStepsTest, ALongNamedDescriptionIsReadThroughACopyWhoseNameFits) {
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "\xE3\x81\xAE";
  long_name += ".txt";
  seven.info_entry = "Saga/" + long_name;
  seven.members[seven.info_entry] = kDescription;
  OpenHere(Document("Saga 03.cb7", testing::k7zBytes), 1);
  ASSERT_EQ(seven.extracted.size(), 1u);
  const std::string copy = seven.extracted[0].substr(seven.extracted[0].find(" -> ") + 4);
  EXPECT_LE(copy.size(), 255u);
  EXPECT_EQ(copy.substr(copy.size() - 4), ".txt");
  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0].caption, long_name);
  EXPECT_EQ(window.descriptions[0].author, "Ann Writer");
  ExpectWorkFolderEmpty();
}

TEST_F(MemberStepsTest, WorkFolderIsMadeAgainWhenItIsGone) {
  state.folders.RunWorkFolder.clear();
  zip.info_entry = "FileInfo.txt";
  zip.members["FileInfo.txt"] = kDescription;
  OpenHere(comic, 1);
  EXPECT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(state.folders.RunWorkFolder, cache.path() + "/folivant/FL" + std::to_string(::getpid()) + "/");
  ExpectWorkFolderEmpty();
}

TEST_F(MemberStepsTest, SlideShowTimesAndTheQuestion) {
  zip.info_entry = "FileInfo.txt";
  zip.presentation_entry = "ConfigPresentation.txt";
  zip.members = {{"FileInfo.txt", kDescription}, {"ConfigPresentation.txt", Presentation()}};
  state.globals.LoopPages = true;
  state.store.ConfigLines[CfgShortcutModifier15] = "1";
  state.store.ConfigLines[CfgShortcutKey15] = "13";

  ScopedMessageBoxAnswerer boxes({MsgResult::No});
  OpenHere(comic, 1);

  EXPECT_EQ(zip.extracted, (Strings{"FileInfo.txt -> FileInfo.txt",
                                    "ConfigPresentation.txt -> ConfigPresentation.txt"}))
      << "the description first";
  EXPECT_EQ(state.globals.PageTimes[1], 3);
  EXPECT_EQ(state.globals.PageTimes[2], 3);
  EXPECT_EQ(state.globals.PageTimes[3], 0.1);
  EXPECT_EQ(state.globals.PageTimes[9999], 0.1);
  EXPECT_FALSE(state.globals.LoopPages);
  // The question comes once the description window has closed; "No" keeps
  // the times.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "<MSGBOXPRESENTATION_OPENING>Ctrl+A");
  EXPECT_EQ(window.calls.back(), "TakeFocus");
  EXPECT_FALSE(state.globals.PresentationActive);
  EXPECT_EQ(state.globals.PageTimes[2], 3);
  ExpectWorkFolderEmpty();
}

TEST_F(MemberStepsTest, LaterStartPageSkipsTheDescriptionButNotTheSlideShow) {
  zip.info_entry = "FileInfo.txt";
  zip.presentation_entry = "ConfigPresentation.txt";
  zip.members = {{"FileInfo.txt", kDescription}, {"ConfigPresentation.txt", Presentation("1")}};
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  OpenHere(comic, 12);
  EXPECT_EQ(zip.extracted, Strings{"ConfigPresentation.txt -> ConfigPresentation.txt"});
  EXPECT_TRUE(window.descriptions.empty());
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 12"});
  EXPECT_TRUE(state.globals.LoopPages);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(state.globals.PresentationActive);
  EXPECT_TRUE(window.auto_show);
}

TEST_F(MemberStepsTest, SlideShowMemberWithTooFewLinesIsIgnored) {
  zip.presentation_entry = "ConfigPresentation.txt";
  // One line: the file reads as that line and an empty one after it.
  zip.members = {{"ConfigPresentation.txt", "1"}};
  state.globals.PageTimes[1] = 4;
  state.globals.PageTimes[2] = 4;
  ScopedMessageBoxAnswerer boxes;
  OpenHere(comic, 1);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_FALSE(state.globals.PresentationActive);
  EXPECT_FALSE(state.globals.LoopPages);
  EXPECT_EQ(state.globals.PageTimes[2], 4);
  ExpectWorkFolderEmpty();
}

}  // namespace
}  // namespace folivant
