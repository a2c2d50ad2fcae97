// A page whose name is as long as a file name can be, or longer than this
// system allows (a name made on another system), never breaks its comic:
// through the real main window, opening engine and back-ends, the reader
// turns past it with Page Down, and it shows its own picture.
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/page_cache.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "settings/icons/resource_pictures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
using platform::GetEntryFileNamePart;

namespace {

using platform::ScopedMessageBoxAnswerer;

using folivant::testing::Repeat;

// "p002_" and 240 letters: 249 bytes with ".png", which the file system
// holds but which leaves no room for anything added to it.
const std::string kNearLimitName = "p002_" + Repeat("a", 240) + ".png";
// 98 Japanese characters: 302 bytes with "p002" and ".png", a name no file
// here can have.
const std::string kOverLimitName = "p002" + Repeat("\xE3\x81\xAE", 98) + ".png";

QRgb ColourOf(int page) { return qRgb(40 * page, 200 - 40 * page, 90); }

testing::PageFiles ComicPages(const std::string& second_name) {
  return {{"p001.png", testing::PlainPngPage(40, 30, ColourOf(1))},
          {second_name, testing::PlainPngPage(40, 30, ColourOf(2))},
          {"p003.png", testing::PlainPngPage(40, 30, ColourOf(3))}};
}

class LongMemberNamesTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
  }

  // Presses Page Down and waits for page `number` in the view: true for its
  // own picture, false for the mark of a page that cannot be read, nullopt
  // when neither came.
  std::optional<bool> TurnTo(int number) {
    QTest::keyClick(window, Qt::Key_PageDown);
    for (int round = 0; round < 500; ++round) {
      const QImage shown = CachedPicture(number);
      if (CurrentPage == number && !shown.isNull() && !GetViewerGlobals().PageChangeBusy) {
        if (shown == DrawPagePlaceholder(false)) return false;
        if ((shown.pixel(5, 5) & 0xFFFFFFu) == (ColourOf(number) & 0xFFFFFFu)) return true;
      }
      QTest::qWait(10);
    }
    return std::nullopt;
  }
};

TEST_F(LongMemberNamesTest, APageNamedAtOrPastTheLimitTurnsWithTheRestOfTheComic) {
  struct Comic {
    std::string path;
    std::string second_name;
  };
  std::vector<Comic> comics;

  const std::string near_cbz = docs.File("near.cbz");
  ASSERT_TRUE(testing::MakeZip(near_cbz, ComicPages(kNearLimitName)));
  comics.push_back({near_cbz, kNearLimitName});
  const std::string over_cbz = docs.File("jp-page.cbz");
  ASSERT_TRUE(testing::MakeZip(over_cbz, ComicPages(kOverLimitName)));
  comics.push_back({over_cbz, kOverLimitName});
  std::vector<testing::Rar5Member> members;
  for (const auto& [name, bytes] : ComicPages(kOverLimitName)) members.push_back(testing::Rar5Member::File(name, bytes));
  const std::string over_cbr = docs.File("jp-page.cbr");
  testing::WriteBytes(over_cbr, testing::WriteRar5Archive(members, {}));
  comics.push_back({over_cbr, kOverLimitName});

  if (QStandardPaths::findExecutable("7zz").isEmpty()) {
    ADD_FAILURE() << "7zz is missing (package 7zip): the 7z comics are not tried";
  } else {
    const std::string near_cb7 = docs.File("near.cb7");
    ASSERT_TRUE(testing::MakeSevenZip(near_cb7, staging.File("near.d"), ComicPages(kNearLimitName)));
    comics.push_back({near_cb7, kNearLimitName});
    // 7zz itself cannot write the over-long name: that page is read whole
    // through its standard output.
    const std::string over_cb7 = docs.File("jp-page.cb7");
    const testing::PageFiles pages_of = ComicPages(kOverLimitName);
    ASSERT_TRUE(testing::MakeSevenZip(over_cb7, staging.File("over.d"), {pages_of[0], pages_of[2]}));
    ASSERT_TRUE(testing::AddToSevenZip(over_cb7, kOverLimitName, pages_of[1].second));
    comics.push_back({over_cb7, kOverLimitName});
  }

  for (const Comic& comic : comics) {
    SCOPED_TRACE(comic.path);
    ScopedMessageBoxAnswerer boxes;
    Open(comic.path);
    ASSERT_EQ(pages.Tag(), comic.path);
    ASSERT_EQ(pages.ListCount(), 3);
    EXPECT_EQ(GetEntryFileNamePart(pages.Items()[1]), comic.second_name) << "the list keeps the page's own name";
    EXPECT_EQ(CurrentPage, 1);

    EXPECT_EQ(TurnTo(2), true);
    EXPECT_NE(Caption().find("  2/3"), std::string::npos) << Caption();
    EXPECT_EQ(TurnTo(3), true);
    EXPECT_EQ(CurrentPage, 3);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  }
}

}  // namespace
}  // namespace folivant
