// A new comic made on the ZIP road from an open 7z comic, with the real 7zz
// and the real 7z back-end: a page whose name no file here can have is
// stored whole.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "app/config_writer.h"
#include "authoring/comic_archive_writer.h"
#include "containers/page_list_control.h"
#include "containers/sevenz_backend.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "tests/authoring/authoring_fixtures.h"
#include "tests/support/fixture_bytes.h"

namespace folivant {
namespace {

using testing::PageBytes;
using testing::ReadBytes;
using testing::RecordingProgressWindow;
using testing::Repeat;
using testing::TempDir;
using testing::TestEnvironment;

// Packs three pages into a 7z comic, the middle one under a name too long for a file, lists them
// through SevenZipBackend and has CreateZipArchive make a ZIP comic of them. Each page goes from
// the 7z archive through the extract_entry callback into the new container, which is then read
// back and compared with PageBytes. The test is skipped where 7zz is not installed.
TEST(SevenZipLongPageContainer, ANewComicHoldsAPageNamedPastTheFileNameLimitWhole) {
  if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  TempDir dir;
  const std::string archive = dir.File("long.cb7");
  // The name is 4 + 98 * 3 + 4 = 302 bytes long, past the 255 bytes that common Linux file systems
  // allow.
  const std::string long_name = "p002" + Repeat("\xE3\x81\xAE", 98) + ".png";
  ASSERT_TRUE(testing::AddToSevenZip(archive, "p001.png", PageBytes(0)));
  ASSERT_TRUE(testing::AddToSevenZip(archive, long_name, PageBytes(1)));
  ASSERT_TRUE(testing::AddToSevenZip(archive, "p003.png", PageBytes(2)));

  const std::string base = dir.File("base") + "/";
  std::filesystem::create_directory(base);
  ConfigStore config;
  SevenZipBackend backend([&] { return base; }, {}, "7zz", &config);
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, {}));
  ASSERT_EQ(pages.size(), 3u);

  TestEnvironment t;
  t.env.document_kind = 2;
  t.env.container_format = ContainerFormat::SevenZip;
  // Nothing is found in a cache, so the pages have to come through extract_entry.
  t.env.find_cached_page = [](const std::string&, std::string&) { return false; };
  t.env.extract_entry = [&](const std::string& from, const std::string& entry, const std::string& folder,
                            const std::string& name) { return backend.Extract(from, entry, folder, name, false); };
  VectorPageList list;
  list.items = pages;
  list.tag = archive;
  RecordingProgressWindow window;
  const std::string made = dir.File("new.cbz");
  ASSERT_EQ(CreateZipArchive(list, made, t.env, window), CreateArchiveResult::kCreated);
  // The text after << is evaluated only when the check fails, and then the vector has a first
  // element, so front() is valid here.
  EXPECT_TRUE(t.skipped.empty()) << t.skipped.front();
  EXPECT_TRUE(t.failures.empty()) << t.failures.front();
  EXPECT_TRUE(t.WorkFolderEmpty());

  zip::ScopedZipMessageSink quiet([](const std::string&) {});
  zip::CZip reader;
  reader.Get_Contents(made);
  ASSERT_EQ(reader.FileCount(), 3);
  TempDir out;
  for (int i = 1; i <= 3; ++i) {
    const std::string name = reader.FileName(i);
    SCOPED_TRACE(name);
    // The page a member stands for, by the number its name holds.
    const std::size_t number = name.find("p00");
    ASSERT_NE(number, std::string::npos);
    // The digit after "p00" counts from 1 and PageBytes from 0, so p002 gives page 1.
    const int page = name[number + 3] - '1';
    // Each member is unpacked under the short name x, because the long member name could not be
    // created as a file.
    ASSERT_EQ(reader.UnPackOneFile(made, name, out.path() + "/", "x", ""), zip::kZipDone);
    EXPECT_TRUE(ReadBytes(out.File("x")) == PageBytes(page)) << "page " << page + 1 << " is stored whole";
  }
}

}  // namespace
}  // namespace folivant
