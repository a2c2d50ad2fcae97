// The real main window showing ZIP comics made here whose page names are
// stored in code page 850, in the Windows ANSI code page or in UTF-8,
// through the real opening engine, ZIP back-end and page loading: the side
// page list and the caption name each page as its container stored it,
// while the page list keeps the name as listed, the key that extracts the
// page. A RAR comic shown after a ZIP comic keeps its own names.
#include <QAction>
#include <QListWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/page_cache.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

// A ZIP member holding a page of one colour, its name stored as `name`.
testing::RawZipEntry ZipPage(const std::string& name, QRgb colour, std::uint16_t flags, std::uint16_t made_by) {
  testing::RawZipEntry entry = testing::StoredEntry(name, testing::PlainPngPage(30, 40, colour));
  entry.flags = flags;
  entry.version_made_by = made_by;
  return entry;
}

class ZipPageNamesTest : public testing::RealOpeningTest {
 protected:
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < window->List_FP->count(); ++row) {
      rows.push_back(window->List_FP->item(row)->text().toStdString());
    }
    return rows;
  }

  // The colour of page `number` in its cache slot.
  static std::optional<QRgb> ShownColour(int number) {
    for (const PictureCache& slot : PageCache()) {
      if (slot.mPagNumber == number && !slot.mPictureData.isNull()) return slot.mPictureData.pixel(5, 5);
    }
    return std::nullopt;
  }

  std::string PageCaption(const std::string& comic, const std::string& page, const std::string& numbers) {
    return comic + " \\ " + page + "  " + numbers + CaptionZoom();
  }
};

TEST_F(ZipPageNamesTest, SideListAndCaptionNameThePageAsItsContainerStoredIt) {
  struct Case {
    const char* what;
    std::string stored;  // the first member's name bytes
    std::uint16_t flags;
    std::uint16_t made_by;  // of both members; 0x0B17 marks ANSI names
    std::string listed;     // "caf" + the listed reading + ".png"
    std::string shown;      // without the extension
  };
  const Case cases[] = {
      {"code page 850: 0x82 is e acute", "caf\x82.png", 0, 20, "caf\xE2\x80\x9A.png", "caf\xC3\xA9"},
      {"the UTF-8 flag", "caf\xC3\xA9.png", 0x0800, 20, "caf\xC3\xA9.png", "caf\xC3\xA9"},
      {"ANSI names: 0x82 is a low quotation mark", "caf\x82.png", 0, 0x0B17, "caf\xE2\x80\x9A.png",
       "caf\xE2\x80\x9A"},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Comic" + std::to_string(++made) + ".cbz";
    const std::string comic = docs.File(name);
    testing::WriteBytes(comic, testing::BuildZip({ZipPage(c.stored, kRed, c.flags, c.made_by),
                                                  ZipPage("p2.png", kGreen, 0, c.made_by)}));
    Open(comic);
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    // The listed name stays the key, and it still gives the page.
    EXPECT_EQ(pages.Items(), (std::vector<std::string>{c.listed, "p2.png"}));
    EXPECT_EQ(ShownColour(1), kRed);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1: " + c.shown, "2: p2"}));
    EXPECT_EQ(Caption(), PageCaption(name, c.shown + ".png", "1/2"));

    // A move rewrites the rows under the same names.
    window->Item("menuListFPBajar")->trigger();
    EXPECT_EQ(pages.Items(), (std::vector<std::string>{"p2.png", c.listed}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1: p2", "2: " + c.shown}));
    ASSERT_TRUE(opening->Viewer().GoToPage(2));
    EXPECT_EQ(ShownColour(2), kRed);
    EXPECT_EQ(Caption(), PageCaption(name, c.shown + ".png", "2/2"));
  }
}

TEST_F(ZipPageNamesTest, ARarComicAfterAZipComicKeepsItsOwnNames) {
  const std::string zip_comic = docs.File("Comic.cbz");
  testing::WriteBytes(zip_comic, testing::BuildZip({ZipPage("caf\x82.png", kRed, 0, 20)}));
  Open(zip_comic);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"1: caf\xC3\xA9"}));

  // The name the ZIP comic was listed under, now a RAR member's own name.
  const std::string rar_comic = docs.File("Comic.cbr");
  testing::WriteBytes(rar_comic, testing::WriteRar5Archive({testing::Rar5Member::File(
                                     "caf\xE2\x80\x9A.png", testing::PlainPngPage(30, 40, kGreen))}));
  Open(rar_comic);
  ASSERT_EQ(pages.Items(), (std::vector<std::string>{"caf\xE2\x80\x9A.png"}));
  EXPECT_EQ(ShownColour(1), kGreen);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1: caf\xE2\x80\x9A"}));
  EXPECT_EQ(Caption(), PageCaption("Comic.cbr", "caf\xE2\x80\x9A.png", "1/1"));
}

}  // namespace
}  // namespace folivant
