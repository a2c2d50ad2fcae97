/*
 * Checks how the preview of a library result is put together: its labels, the fitting of its page
 * into a box and the container format told from a file's bytes. The fixture tests build small ZIP,
 * RAR and ACE containers in temporary folders, make a record with Record and hand it to
 * ReadLibraryPreview, which returns label and page and writes the description into the record. The
 * work folder and the archive password are process-wide state, so the fixture clears both after
 * each test. The last fixture test runs the reader's request form on a worker thread.
 */
#include "library/library_preview.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/document_state.h"
#include "app/remembered_passwords.h"
#include "app/value_helpers.h"
#include "containers/archive_password.h"
#include "containers/container_kind.h"
#include "library/result_list_order.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/library/library_fixtures_zip.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

TEST(LibraryPreviewLabels, PageCountAndSize) {
  struct Case {
    std::size_t pages;
    std::uint64_t length;
    const char* separator;
    const char* label;
  };
  const Case cases[] = {
      {24, 12345678, ".", "24    (12.35 MB)"},  // megabytes of 1,000,000 bytes
      {24, 12345678, ",", "24    (12,35 MB)"},  // the user's separator
      {0, 0, ".", "0    (0.00 MB)"},
      {3, 5000, ".", "3    (0.00 MB)"},       // half a hundredth: to the even one
      {3, 15000, ".", "3    (0.02 MB)"},
      {7, 999999999, ".", "7    (1000.00 MB)"},  // carries into the whole part
      {1, 5000000000ULL, ".", "1    (5000.00 MB)"},
  };
  for (const Case& c : cases) {
    const ScopedDecimalSeparator separator(c.separator);
    EXPECT_EQ(PageCountLabel(c.pages, c.length), c.label);
  }
}

TEST(LibraryPreviewLabels, FieldsShowADashOrAtMost25Characters) {
  EXPECT_EQ(PreviewFieldLabel(""), "-");
  EXPECT_EQ(PreviewFieldLabel(std::string(25, 'x')), std::string(25, 'x'));
  EXPECT_EQ(PreviewFieldLabel(std::string(30, 'x')), std::string(23, 'x') + "..");
  // Characters, not bytes.
  std::string accents;
  // The accented letter takes two bytes in UTF-8, so the string is 50 bytes long but 25
  // characters; a limit counted in bytes would cut it.
  for (int i = 0; i < 25; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(PreviewFieldLabel(accents), accents);
}

TEST(LibraryPreviewPage, FirstEntryIsTheAlphabeticalFirstWithoutRegardToCase) {
  EXPECT_EQ(FirstPreviewEntry({"b.png", "C.png", "a2.png", "A1.png", "a1.png"}), "A1.png");
  // The folder is part of the compared name: z/01.png sorts after Cover.jpg by its z, while a
  // comparison of bare file names would put 01.png first.
  EXPECT_EQ(FirstPreviewEntry({"z/01.png", "Cover.jpg"}), "Cover.jpg");
  EXPECT_EQ(FirstPreviewEntry({}), "");
}

// The scale is the smaller of the two ratios of box to page. For 1000 by 250 in 200 by 300 these
// are 0.2 and 1.2, so the page becomes 200 by 50, and the 250 rows left over are halved into a top
// offset of 125.
TEST(LibraryPreviewPage, FitTouchesOneAxisAndCentresTheOther) {
  // Wider than the box: as wide as the box, centred up and down.
  EXPECT_EQ(FitPreview({1000, 250}, {200, 300}), QRect(0, 125, 200, 50));
  // Taller: as high, centred across.
  EXPECT_EQ(FitPreview({100, 600}, {200, 300}), QRect(75, 0, 50, 300));
  // Smaller than the box: enlarged until it touches it.
  EXPECT_EQ(FitPreview({20, 10}, {200, 300}), QRect(0, 100, 200, 100));
  EXPECT_EQ(FitPreview({200, 300}, {200, 300}), QRect(0, 0, 200, 300));
  EXPECT_TRUE(FitPreview({0, 10}, {200, 300}).isEmpty());
}

TEST(LibraryPreviewFormat, TheSignatureDecides) {
  TempDir dir;
  // The first four names carry the extension of another format, so a reader going by the name
  // would fail. The RAR signature needs its explicit length because it ends in a zero byte, which
  // would end a plain C string early; the ACE marker starts after seven other bytes.
  const struct {
    const char* name;
    std::string bytes;
    ContainerFormat format;
  } cases[] = {
      {"zip.cbr", std::string("PK\x03\x04", 4) + std::string(20, 'z'), ContainerFormat::Zip},
      {"rar.cbz", std::string("Rar!\x1a\x07\x00", 7) + std::string(20, 'r'), ContainerFormat::Rar},
      {"seven.cbz", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(20, 's'), ContainerFormat::SevenZip},
      {"ace.cbr", std::string(7, '\0') + "**ACE**" + std::string(20, 'a'), ContainerFormat::Ace},
      {"text.cbz", "plain text, no signature at all", ContainerFormat::Rar},
  };
  for (const auto& c : cases) {
    testing::WriteBytes(dir.File(c.name), c.bytes);
    EXPECT_EQ(PreviewFormatOf(dir.File(c.name)), c.format) << c.name;
  }
  EXPECT_EQ(PreviewFormatOf(dir.File("missing.cbz")), ContainerFormat::Rar);
}

class LibraryPreviewReadTest : public ::testing::Test {
 protected:
  // The folder's name outlives a test. Clearing it keeps a test from using a work folder made
  // below an earlier test's cache folder, which is gone by then.
  void SetUp() override { GetRunFolders().RunWorkFolder.clear(); }
  void TearDown() override {
    GetRunFolders().RunWorkFolder.clear();
    // Some tests store a RememberOnceOpened callback that captures a local variable by reference;
    // resetting the state drops it before later code could call it.
    GetArchivePasswordState() = {};
  }
  LibraryResult Record(const std::string& path) {
    LibraryResult r;
    r.Path = path;
    r.FileName = std::filesystem::path(path).filename();
    // A file that cannot be fingerprinted gets key 0 instead of failing, which lets a test make a
    // record for a container that does not exist.
    r.Key = GetFileFingerprint(path).value_or(0);
    return r;
  }
  // No name means no work folder was made, which counts as empty. The name is tested first because
  // is_empty throws on a path that does not exist.
  bool WorkFolderEmpty() {
    const std::string folder = GetRunFolders().RunWorkFolder;
    return folder.empty() || std::filesystem::is_empty(folder);
  }
  TempDir dir_;
  TempDir cache_;
  testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_.path()};
  ConfigStore store_;
};

TEST_F(LibraryPreviewReadTest, AnotherTextMemberBeforeComicInfoMarksTheRecordReadWithEmptyFields) {
  const std::string path = dir_.File("c.cbz");
  // readme.txt stands before ComicInfo.xml and is taken as the description although it has no
  // labelled line. The search ends there, so the writer W does not reach Author.
  ASSERT_TRUE(testing::WriteZipMembers(path, {{"readme.txt", "nothing labelled here\r\n"},
                                              {"ComicInfo.xml", "<ComicInfo><Writer>W</Writer></ComicInfo>"},
                                              {"p1.png", testing::PngBytes(4, 6, qRgb(0, 255, 0))}}));
  LibraryResult r = Record(path);
  const LibraryPreview preview = ReadLibraryPreview(r, store_);
  EXPECT_TRUE(preview.description);
  EXPECT_TRUE(r.DescriptionRead);
  EXPECT_EQ(r.Author, "");
  EXPECT_EQ(preview.count_label.substr(0, 6), "1    (");
  ASSERT_FALSE(preview.page.isNull());
  EXPECT_EQ(preview.page.size(), QSize(4, 6));
  EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(LibraryPreviewReadTest, NoPagesOrNoArchiveFillOnlyTheCount) {
  const std::string empty = dir_.File("empty.cbz");
  ASSERT_TRUE(testing::WriteZipMembers(empty, {{"FileInfo.txt", "AUTHOR-> A\r\n"}}));
  LibraryResult r = Record(empty);
  LibraryPreview preview = ReadLibraryPreview(r, store_);
  EXPECT_EQ(preview.count_label.substr(0, 6), "0    (");
  EXPECT_FALSE(preview.description);
  EXPECT_FALSE(r.DescriptionRead);
  EXPECT_TRUE(preview.page.isNull());

  // Damaged: treated as RAR, nothing listed.
  const std::string junk = dir_.File("junk.cbr");
  testing::WriteBytes(junk, std::string(3000, 'j'));
  LibraryResult j = Record(junk);
  preview = ReadLibraryPreview(j, store_);
  EXPECT_EQ(preview.count_label, "0    (0.00 MB)");
  EXPECT_TRUE(preview.page.isNull());

  // Gone: nothing at all.
  LibraryResult gone = Record(dir_.File("gone.cbz"));
  // Here even the label stays empty, while the damaged file above, which exists, still got a count
  // of 0 and a size.
  preview = ReadLibraryPreview(gone, store_);
  EXPECT_EQ(preview.count_label, "");
  EXPECT_TRUE(preview.page.isNull());
}

TEST_F(LibraryPreviewReadTest, TheRememberedPasswordReadsThePageAndTheSharedStateComesBack) {
  const std::string page = dir_.File("p1.png");
  testing::WriteBytes(page, testing::PngBytes(12, 5, qRgb(255, 0, 0)));
  const std::string path = dir_.File("locked.cbz");
  {
    zip::ZipWriter writer;
    ASSERT_TRUE(writer.Create(path));
    ASSERT_EQ(writer.AddFile(page, "p1.png", "s3cret", 0), zip::ZipAddResult::kAdded);
    ASSERT_TRUE(writer.Finish());
  }
  TempDir password_folder;
  RememberedLists lists;
  RememberedPasswordStore passwords([&] { return password_folder.path(); }, lists, nullptr);
  ScopedRememberedPasswordStore use(&passwords);
  LibraryResult r = Record(path);
  ASSERT_TRUE(passwords.Remember(FingerprintText(r.Key), "s3cret"));

  // The open document's password and its pending "remember" stay its own.
  ArchivePasswordState& state = GetArchivePasswordState();
  state.ArchivePassword = "the open document's";
  bool remembered = false;
  state.RememberOnceOpened = [&] { remembered = true; };
  const LibraryPreview preview = ReadLibraryPreview(r, store_);
  ASSERT_FALSE(preview.page.isNull());
  EXPECT_EQ(preview.page.size(), QSize(12, 5));
  EXPECT_EQ(state.ArchivePassword, "the open document's");
  EXPECT_FALSE(remembered);
  ASSERT_TRUE(static_cast<bool>(state.RememberOnceOpened));
  // Two std::function objects cannot be compared, so the callback is run: that remembered turns
  // true shows it is still the one set above.
  state.RememberOnceOpened();
  EXPECT_TRUE(remembered);
  EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(LibraryPreviewReadTest, ARarNamedCbzIsReadAsRarAndItsPageTurnedByExifWhenAsked) {
  // The page is not square and its halves differ in colour, so both the turn and its direction can
  // be told from the result: the stored 40 by 30 becomes 30 by 40 under orientation 6.
  const std::string jpeg = testing::JpegWithOrientation(testing::Encoded(testing::TwoHalvesPage(40, 30), "JPEG"), 6);
  const std::string path = dir_.File("really-rar.cbz");
  testing::WriteBytes(path, testing::WriteRar5Archive(
                                {testing::Rar5Member::File("Scans/FileInfo.txt", "AUTHOR-> R\r\nTYPE-> Manga\r\n"),
                                 testing::Rar5Member::File("b.jpg", testing::PngBytes(8, 8, qRgb(0, 0, 255))),
                                 testing::Rar5Member::File("A.jpg", jpeg)}));
  ASSERT_EQ(PreviewFormatOf(path), ContainerFormat::Rar);
  // The program finds the turning library beside itself; the tests run one
  // folder below it, so it is loaded here first.
  ASSERT_NE(dlopen(testing::BuiltFilterLibrary().c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr);
  for (const char* exif : {"0", "1"}) {
    SCOPED_TRACE(exif);
    store_.ConfigLines[CfgUseExifOrientation] = exif;
    LibraryResult r = Record(path);
    const LibraryPreview preview = ReadLibraryPreview(r, store_);
    EXPECT_EQ(preview.count_label.substr(0, 6), "2    (");
    EXPECT_TRUE(r.DescriptionRead);
    EXPECT_EQ(r.Author, "R");
    EXPECT_EQ(r.Date, "");
    EXPECT_EQ(r.Type, "Manga");
    ASSERT_FALSE(preview.page.isNull());
    if (exif[0] == '1') {
      // A quarter turn clockwise: the red left half is on top now.
      ASSERT_EQ(preview.page.size(), QSize(30, 40));
      EXPECT_GT(qRed(preview.page.pixel(15, 5)), 200);
      EXPECT_LT(qRed(preview.page.pixel(15, 35)), 60);
    } else {
      EXPECT_EQ(preview.page.size(), QSize(40, 30));
    }
    EXPECT_TRUE(WorkFolderEmpty());
  }
}

TEST_F(LibraryPreviewReadTest, AnAceContainersDescriptionAndPageAreReadWithTheAceReader) {
  const std::string path = dir_.File("old.cba");
  // p2 is packed before p1 and their sizes differ, so 9 by 4 proves that the page was picked by
  // name and not by position. The description stands between them, so the reader has to go on past
  // the first member.
  testing::WriteBytes(path, testing::BuildAce({{"scans\\p2.png", testing::PngBytes(3, 3, qRgb(0, 0, 255))},
                                               {"FileInfo.txt", "DATE-> 1987\r\n"},
                                               {"scans\\p1.png", testing::PngBytes(9, 4, qRgb(255, 0, 0))}}));
  ASSERT_EQ(PreviewFormatOf(path), ContainerFormat::Ace);
  LibraryResult r = Record(path);
  const LibraryPreview preview = ReadLibraryPreview(r, store_);
  EXPECT_EQ(preview.count_label.substr(0, 6), "2    (");
  EXPECT_TRUE(preview.description);
  EXPECT_EQ(r.Date, "1987");
  ASSERT_FALSE(preview.page.isNull());
  EXPECT_EQ(preview.page.size(), QSize(9, 4));
  EXPECT_TRUE(WorkFolderEmpty());
}

// ACE and RAR containers are read whole on the worker, with readers of
// the preview's own: the open document's password state is neither read
// there nor changed.
TEST_F(LibraryPreviewReadTest, AceAndRarAreReadOnTheWorkerAndLeaveTheSharedStateAlone) {
  const std::string rar = dir_.File("r.cbr");
  testing::WriteBytes(rar, testing::WriteRar5Archive({testing::Rar5Member::File("p1.png", testing::PngBytes(7, 3, qRgb(0, 0, 255))),
                                                      testing::Rar5Member::File("p2.png", testing::PngBytes(2, 2, qRgb(0, 0, 255)))}));
  const std::string ace = dir_.File("a.cba");
  testing::WriteBytes(ace, testing::BuildAce({{"p1.png", testing::PngBytes(7, 3, qRgb(255, 0, 0))},
                                              {"p2.png", testing::PngBytes(2, 2, qRgb(255, 0, 0))}}));
  for (const std::string& path : {rar, ace}) {
    SCOPED_TRACE(path);
    ArchivePasswordState& state = GetArchivePasswordState();
    state.ArchivePassword = "the open document's";
    bool remembered = false;
    // remembered is new in each pass while the shared state lives on, so the callback is set again
    // here; the one from the earlier pass refers to a variable that is gone.
    state.RememberOnceOpened = [&] { remembered = true; };
    const LibraryResult r = Record(path);
    // The request is made on this thread before the worker starts, so the worker needs no
    // LibraryResult; read is looked at only after join.
    PreviewRequest request = MakePreviewRequest(r, store_);
    LibraryPreview read;
    std::thread worker([&] { read = ReadLibraryPreview(request); });
    worker.join();
    EXPECT_TRUE(read.count_label.starts_with("2    (")) << read.count_label;
    ASSERT_FALSE(read.page.isNull());
    EXPECT_EQ(read.page.size(), QSize(7, 3));
    EXPECT_TRUE(request.page_password.text().empty()) << "the request's password was kept";
    EXPECT_EQ(state.ArchivePassword, "the open document's");
    EXPECT_FALSE(remembered);
    ASSERT_TRUE(static_cast<bool>(state.RememberOnceOpened));
    EXPECT_TRUE(WorkFolderEmpty());
  }
}

TEST(SortedResultListErase, DropsTheItemAndClosesTheIndexGap) {
  SortedResultList list;
  list.Insert("c", 0);
  list.Insert("a", 1);
  list.Insert("b", 2);
  // Erase takes the item's index, not its position: index 1 is "a", which stands at position 0,
  // while position 1 would be "b". Afterwards b's index 2 moves down to 1, and c, below the gap,
  // keeps 0.
  list.Erase(1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "b");
  EXPECT_EQ(list[0].index, 1u);
  EXPECT_EQ(list[1].text, "c");
  EXPECT_EQ(list[1].index, 0u);
}

}  // namespace
}  // namespace folivant
