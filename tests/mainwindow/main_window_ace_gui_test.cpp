// ACE comics opened through the real main window, opening engine and ACE
// back-end: the pages are listed and extracted from the archive, and an ACE
// comic that cannot be opened leaves the one on view readable.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;

class MainWindowAceTest : public testing::RealOpeningTest {
 protected:
  // An ACE archive in the documents folder holding PNG pages of the given
  // colours below a folder (scans/p1.png ...); without pages, a text member
  // alone.
  std::string MakeComic(const std::string& name, const std::vector<QColor>& colours) {
    std::vector<testing::AceTestMember> members;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      QImage image(20, 30, QImage::Format_RGB32);
      image.fill(colours[i]);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      EXPECT_TRUE(image.save(&buffer, "PNG"));
      members.emplace_back("scans\\p" + std::to_string(i + 1) + ".png", bytes.toStdString());
    }
    if (colours.empty()) members.emplace_back("notes.txt", "about");
    const std::string archive = docs.File(name);
    testing::WriteBytes(archive, testing::BuildAce(members, true));
    return archive;
  }
};

TEST_F(MainWindowAceTest, ComicOpensAndFailedOpensLeaveItOnView) {
  const std::string comic = MakeComic("Saga 01.cba", {Qt::red, Qt::blue});
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cba \\ p1.png  1/2 (100%)");
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  ASSERT_EQ(pages.Items(), (std::vector<std::string>{"scans/p1.png", "scans/p2.png"}));
  EXPECT_EQ(PageColour(ace, 1), qRgb(0, 0, 255) & 0xFFFFFFu);

  const std::string whole = testing::ReadBytes(MakeComic("Cut.cba", {Qt::green}));
  const std::string cut = docs.File("Cut.cba");
  testing::WriteBytes(cut, whole.substr(0, whole.size() - 10));
  const std::string pageless = MakeComic("Notes.cba", {});
  ExpectFailedOpensLeaveTheComic(ace,
                                 {
                                     {cut, "Error", cut + ": Error\nthe archive is cut short", MsgIcon::Critical},
                                     {pageless, "Notes.cba", "It has not been found any image in compressed file", MsgIcon::None},
                                 },
                                 comic, "Saga 01.cba \\ p1.png  1/2 (100%)");

  const std::string next = MakeComic("Saga 02.cba", {Qt::yellow});
  Open(next);
  EXPECT_EQ(Caption(), "Saga 02.cba \\ p1.png  1/1 (100%)");
  EXPECT_EQ(PageColour(ace, 0), qRgb(255, 255, 0) & 0xFFFFFFu);
}

}  // namespace
}  // namespace folivant
