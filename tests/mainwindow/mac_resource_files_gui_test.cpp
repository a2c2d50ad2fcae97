// Comics packed on a Mac outside its own archiver carry, beside each
// picture, a resource file named "._" and the picture's name (binary
// metadata, no picture), often a "__MACOSX/" copy of them and a ".DS_Store".
// Opened through the real main window, opening engine and back-ends, such a
// comic shows its pictures alone, from its first one.
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_parts.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetFileNamePart;

namespace {


// The start of an AppleDouble file: its magic number and version, then
// the filler and entry table a Mac writes.
std::string AppleDoubleBytes() {
  std::string bytes("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        \x00\x02", 28);
  bytes.append(4000, '\0');
  return bytes;
}

std::string JpegPage(QRgb colour) { return testing::PlainPicturePage(24, 32, colour, "JPG"); }

class MacResourceFilesTest : public testing::RealOpeningTest {
 protected:
  // The members as a Mac's command-line zip or 7z leaves them.
  testing::PageFiles MacMembers() {
    return {{"p001.jpg", JpegPage(qRgb(255, 0, 0))},
            {"p002.jpg", JpegPage(qRgb(0, 255, 0))},
            {"._p002.jpg", AppleDoubleBytes()},
            {"p003.jpg", JpegPage(qRgb(0, 0, 255))},
            {"__MACOSX/._p001.jpg", AppleDoubleBytes()},
            {".DS_Store", std::string("\0\0\0\1Bud1", 8)}};
  }

  std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    for (const std::string& item : pages.Items()) names.push_back(GetEntryFileNamePart(item));
    return names;
  }
};

TEST_F(MacResourceFilesTest, AComicMadeOnAMacShowsItsPicturesAloneFromTheFirst) {
  if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  const std::string cbz = docs.File("mac.cbz");
  ASSERT_TRUE(testing::MakeZip(cbz, MacMembers()));
  const std::string cb7 = docs.File("mac.cb7");
  ASSERT_TRUE(testing::MakeSevenZip(cb7, staging.File("mac.d"), MacMembers()));

  for (const auto& [comic, backend] : {std::pair<std::string, ContainerBackend*>{cbz, &zip},
                                       std::pair<std::string, ContainerBackend*>{cb7, &sevenz}}) {
    SCOPED_TRACE(comic);
    platform::ScopedMessageBoxAnswerer boxes;
    Open(comic);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(pages.Tag(), comic);
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"p001.jpg", "p002.jpg", "p003.jpg"}));
    const std::string caption = Caption();
    EXPECT_EQ(caption.substr(0, caption.find(" (")), GetFileNamePart(comic) + " \\ p001.jpg  1/3");
    // Page 1 is the red picture, read as the page loader reads it.
    const std::optional<QRgb> first = PageColour(*backend, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(qRed(*first), 200);
    EXPECT_LT(qGreen(*first), 60);
  }
}

}  // namespace
}  // namespace folivant
