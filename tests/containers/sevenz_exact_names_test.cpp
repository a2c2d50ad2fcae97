// The 7z back-end with the real 7zz and names as the file system has them:
// an archive (or its folder) named with bytes that are not UTF-8 is read,
// and a page whose name no file here can have is read whole through 7zz's
// standard output, with nothing left behind in the work folders.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/config_writer.h"
#include "containers/sevenz_backend.h"
#include "platform/message_box.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::ScopedMessageBoxAnswerer;
using testing::ReadBytes;
using testing::Repeat;
using testing::TempDir;
using testing::WriteBytes;

std::string PngOf(QRgb colour) { return testing::OneColourPicture(40, 30, colour); }

// The colour the picture file at `path` decodes to (read by bytes, never
// through a text path); 0 when it does not decode.
QRgb ColourOfFile(const std::string& path) {
  const QImage picture = QImage::fromData(QByteArray::fromStdString(ReadBytes(path)));
  return picture.isNull() ? 0 : picture.pixel(5, 5) & 0xFFFFFFu;
}

QRgb ColourOf(int page) { return qRgb(60 * page, 220 - 60 * page, 100) & 0xFFFFFFu; }

// The files and folders below `folder`, relative to it.
std::set<std::string> TreeOf(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

class SevenZipExactNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
    fs::create_directory(base());
    fs::create_directory(out());
  }

  std::string base() const { return dir_.File("base") + "/"; }
  std::string out() const { return dir_.File("out") + "/"; }

  SevenZipBackend Backend(std::string program = "7zz", SevenZipLimits limits = {}) {
    return SevenZipBackend([this] { return base(); }, limits, std::move(program), &config_);
  }

  // A stand-in for 7zz that runs `body` (its arguments in "$@").
  std::string FakeProgram(const std::string& name, const std::string& body) {
    const std::string program = dir_.File(name);
    WriteBytes(program, "#!/bin/sh\n" + body + "\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }

  // A comic of pages p1.png and p2.png, at `path` (any bytes).
  void MakeTwoPageComic(const std::string& path) {
    const std::string made = dir_.File("made.7z");
    fs::remove(made);
    ASSERT_TRUE(testing::AddToSevenZip(made, "p1.png", PngOf(ColourOf(1))));
    ASSERT_TRUE(testing::AddToSevenZip(made, "p2.png", PngOf(ColourOf(2))));
    fs::create_directories(fs::path(path).parent_path());
    fs::rename(made, path);
  }

  // A comic whose second page's name is 302 bytes and whose third page
  // lies in a folder whose name is 300 bytes: neither can be a file here.
  std::string MakeLongNamedComic() {
    const std::string archive = dir_.File("long.cb7");
    EXPECT_TRUE(testing::AddToSevenZip(archive, "p001.png", PngOf(ColourOf(1))));
    EXPECT_TRUE(testing::AddToSevenZip(archive, LongPageName(), PngOf(ColourOf(2))));
    EXPECT_TRUE(testing::AddToSevenZip(archive, Repeat("d", 300) + "/p003.png", PngOf(ColourOf(3))));
    return archive;
  }
  static std::string LongPageName() { return "p002" + Repeat("\xE3\x81\xAE", 98) + ".png"; }

  TempDir dir_;
  ConfigStore config_;
};

// Each archive, named with Latin-1, CP437 or Shift-JIS bytes, a lone
// continuation byte, an overlong sequence or valid UTF-8, and each archive
// inside a folder so named, lists its pages, and every page decodes to its
// own colour; nothing is said.
TEST_F(SevenZipExactNamesTest, ArchivesNamedWithAnyBytesAreListedAndRead) {
  const std::string names[] = {"caf\xE9", "\x82t\x82", "\x93\xfa\x96\x7b", "a\x80z", "x\xC0\xAFy", "caf\xC3\xA9"};
  SevenZipBackend backend = Backend();
  for (const std::string& name : names) {
    for (const std::string& archive : {dir_.File(name + ".cb7"), dir_.File(name) + "/comic.cb7"}) {
      SCOPED_TRACE(archive);
      MakeTwoPageComic(archive);
      ScopedMessageBoxAnswerer boxes;
      PageEntries pages;
      ASSERT_TRUE(backend.List(archive, pages, {}));
      const std::string folder = backend.current_folder();
      ASSERT_EQ(pages, (PageEntries{folder + "p1.png", folder + "p2.png"}));
      for (int page = 1; page <= 2; ++page) {
        ASSERT_TRUE(backend.Extract(archive, pages[static_cast<std::size_t>(page) - 1], out(), "page.png", true));
        EXPECT_EQ(ColourOfFile(out() + "page.png"), ColourOf(page)) << page;
      }
      EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    }
  }
}

// A page whose name, or whose folder's name, is longer than a file name
// here is listed under its own name in its place and read whole; the work
// files it was read into go with the unpack folder when the next archive
// opens, and no list of excluded names stays.
TEST_F(SevenZipExactNamesTest, APageNamedPastTheFileNameLimitIsReadWhole) {
  const std::string archive = MakeLongNamedComic();
  SevenZipBackend backend = Backend();
  ScopedMessageBoxAnswerer boxes;
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, {}));
  const std::string folder = backend.current_folder();
  ASSERT_EQ(pages, (PageEntries{folder + "p001.png", folder + LongPageName(),
                                folder + Repeat("d", 300) + "/p003.png"}));
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(backend.Extract(archive, pages[static_cast<std::size_t>(page) - 1], out(), "page.png", true));
    EXPECT_EQ(ReadBytes(out() + "page.png"), PngOf(ColourOf(page)));
    EXPECT_EQ(ColourOfFile(out() + "page.png"), ColourOf(page));
  }
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Z", "FL7Z/p001.png", "FL7Z-long", "FL7Z-long/0",
                                                    "FL7Z-long/1"}));

  const std::string next = dir_.File("next.cb7");
  ASSERT_TRUE(testing::AddToSevenZip(next, "n.png", PngOf(ColourOf(1))));
  ASSERT_TRUE(backend.List(next, pages, {}));
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Zb", "FL7Zb/n.png"}));
}

// Reading such a page is held to what is left of the unpack cap, and a
// read that fails fails the open as an unpack does: told once, nothing
// left in the work folders.
TEST_F(SevenZipExactNamesTest, AFailedOrEndlessReadOfSuchAPageFailsTheOpenAndLeavesNothing) {
  const std::string archive = MakeLongNamedComic();
  const struct {
    const char* name;
    const char* on_read;
  } cases[] = {{"endless7z", "exec yes"}, {"failing7z", "echo part; exit 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program =
        FakeProgram(c.name, std::string("if [ \"$1\" = e ]; then ") + c.on_read + "; fi\nexec 7zz \"$@\"");
    SevenZipLimits limits;
    limits.max_unpacked_bytes = 1 << 20;
    SevenZipBackend backend = Backend(program, limits);
    ScopedMessageBoxAnswerer boxes;
    PageEntries pages;
    EXPECT_FALSE(backend.List(archive, pages, {}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_TRUE(TreeOf(base()).empty());
  }
}

}  // namespace
}  // namespace folivant
