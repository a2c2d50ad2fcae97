// Loading pages of containers and folders: extraction into the run's work
// folder and its clean-up on every path, the placeholders of unreadable
// pages, the EXIF turn, and a failed extraction that leaves the target as
// it was.
#include "imaging/page_loading.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/work_folders.h"
#include "containers/archive_password.h"
#include "containers/zip_backend.h"
#include "imaging/page_cache.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "settings/icons/resource_pictures.h"
#include "tests/imaging/page_load_fixtures.h"

namespace folivant {
namespace {

using namespace folivant::testing;

// The pixel at (x, y) is near `colour` (JPEG moves colours a little).
::testing::AssertionResult Near(const QImage& image, int x, int y, QRgb colour) {
  const QRgb p = image.pixel(x, y);
  if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
      std::abs(qBlue(p) - qBlue(colour)) < 40)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
}

// How a loaded page came out.
enum class Shape { kUpright, kTurnedClockwise, kNotValid, kNeedsDecoder };

::testing::AssertionResult HasShape(const QImage& image, Shape shape) {
  switch (shape) {
    case Shape::kUpright:
      if (image.size() != QSize(40, 30)) return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height();
      if (!Near(image, 5, 15, kLeftColour)) return Near(image, 5, 15, kLeftColour);
      return Near(image, 35, 15, kRightColour);
    case Shape::kTurnedClockwise:
      if (image.size() != QSize(30, 40)) return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height();
      if (!Near(image, 15, 5, kLeftColour)) return Near(image, 15, 5, kLeftColour);
      return Near(image, 15, 35, kRightColour);
    case Shape::kNotValid:
    case Shape::kNeedsDecoder:
      if (image == DrawPagePlaceholder(shape == Shape::kNeedsDecoder)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "not the expected placeholder";
  }
  return ::testing::AssertionFailure();
}

class PageLoading : public ::testing::Test, public LoadingSetup {
 protected:
  PageLoading() {
    const std::string jpeg = Encoded(TwoHalvesPage(), "jpg");
    pages_ = {
        {"scans/page 01.jpg", jpeg, Shape::kUpright},
        {"broken.jpg", CorruptJpeg(jpeg), Shape::kNotValid},
        {"turned.jpg", JpegWithOrientation(jpeg, 6), Shape::kTurnedClockwise},
        {"upright.jpg", JpegWithOrientation(jpeg, 1), Shape::kUpright},
        {"page.tif", Encoded(TwoHalvesPage(), "tif"), Shape::kUpright},
        {"page.png", Encoded(TwoHalvesPage(), "png"), Shape::kUpright},
        {"notes.jpg", "not a picture at all", Shape::kNotValid},
    };
    std::filesystem::create_directories(dir.File("src/scans"));
    std::filesystem::create_directories(dir.File("folder"));
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Page& page : pages_) {
      WriteBytes(dir.File("src/" + page.name), page.bytes);
      entries.push_back({dir.File("src/" + page.name), page.name});
    }
    archive_ = dir.File("comic.cbz");
    MakeStoredZip(archive_, entries);
  }

  // Lists the container through the ZIP back-end, which keeps its directory
  // for the extractions, as opening the document does.
  void OpenContainer() {
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    ASSERT_TRUE(zip_.List(archive_, listed, request));
    list_.names = listed;
    list_.tag = archive_;
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip_;
  }

  struct Page {
    std::string name, bytes;
    Shape shape;
  };
  std::vector<Page> pages_;
  std::string archive_;
  ZipBackend zip_;
  PageNameList list_;
};

// Every page of a container goes through the cache: the readable ones as
// pictures (the EXIF-6 one turned), the unreadable ones as the invalid
// placeholder, each page staying in its slot; the work folder is empty
// after each load.
TEST_F(PageLoading, EveryPageOfAContainerLoadsIntoTheCache) {
  OpenContainer();
  ASSERT_EQ(list_.ListCount(), static_cast<int>(pages_.size()));
  PageCacheArray cache;
  for (int i = 0; i < kPageCacheSlots; ++i) cache[static_cast<std::size_t>(i)].Init(static_cast<std::int16_t>(i + 1));
  PageCacheEnvironment cache_env{env};
  for (int number = 1; number <= list_.ListCount(); ++number) {
    const Page& page = *std::find_if(pages_.begin(), pages_.end(),
                                     [&](const Page& p) { return p.name == list_.List(number - 1); });
    SCOPED_TRACE(page.name);
    const std::int16_t slot = GetCacheSlot(static_cast<std::int16_t>(number), static_cast<std::int16_t>(number + 1),
                                           static_cast<std::int16_t>(number), cache, list_, false, 0, cache_env);
    ASSERT_GE(slot, 0);
    const PictureCache& held = cache[static_cast<std::size_t>(slot)];
    EXPECT_EQ(held.mPagNumber, number);
    EXPECT_EQ(held.mGirada, 0);
    EXPECT_TRUE(HasShape(held.mPictureData, page.shape));
    EXPECT_DOUBLE_EQ(held.getSizeRatio(), static_cast<double>(held.mPictureData.width()) / held.mPictureData.height());
    ASSERT_FALSE(work_folder.empty());
    EXPECT_EQ(work_folder, GetTempWorkFolder("FL", false));
    EXPECT_TRUE(NamesIn(work_folder).empty());
  }
}

// A folder's pictures are decoded from their paths: nothing is extracted
// and no work folder is made.
TEST_F(PageLoading, LoosePicturesLoadFromTheirPaths) {
  env.document_kind = kDocumentImages;
  ScriptedBackend unused;
  env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &unused;
  for (const Page& page : pages_) {
    SCOPED_TRACE(page.name);
    QImage picture;
    ASSERT_TRUE(LoadPageImage(picture, dir.File("src/" + page.name), "", true, 0, true, false, env));
    EXPECT_TRUE(HasShape(picture, page.shape));
    EXPECT_EQ(LoadedPictureWidth, picture.width());
    EXPECT_EQ(LoadedPictureHeight, picture.height());
  }
  QImage kept = TwoHalvesPage(7, 7);
  EXPECT_FALSE(LoadPageImage(kept, dir.File("src/missing.jpg"), "", true, 0, true, false, env));
  EXPECT_EQ(kept, TwoHalvesPage(7, 7));
  EXPECT_TRUE(unused.calls.empty());
  EXPECT_TRUE(work_folder.empty());
}

// The EXIF turn needs line 242 "1" and skipExif off; the loaded size is
// that of the turned picture.
TEST_F(PageLoading, ExifOrientationTurnsOnlyWhenAskedFor) {
  OpenContainer();
  struct Case {
    const char* line_242;
    bool skip_exif;
    Shape shape;
  } cases[] = {{"1", false, Shape::kTurnedClockwise}, {"0", false, Shape::kUpright}, {"1", true, Shape::kUpright}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line 242 ") + c.line_242 + (c.skip_exif ? " skip" : ""));
    config.ConfigLines[CfgUseExifOrientation] = c.line_242;
    QImage picture;
    ASSERT_TRUE(LoadPageImage(picture, "turned.jpg", archive_, true, 0, true, c.skip_exif, env));
    EXPECT_TRUE(HasShape(picture, c.shape));
    EXPECT_EQ(LoadedPictureWidth, picture.width());
  }
}

// An entry is extracted under its own file name with ".fltmp." into the
// run's work folder; RAR and ZIP names lose their code-page-850 letters.
TEST_F(PageLoading, EntriesAreExtractedUnderTheirPartialName) {
  ScriptedBackend backend;
  const std::string jpeg = pages_[0].bytes;
  backend.contents = [&](const std::string&) { return jpeg; };
  env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend;
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "scans/page 01.jpg", "/books/comic.cbz", true, 0, true, false, env));
  ASSERT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(backend.calls[0].archive, "/books/comic.cbz");
  EXPECT_EQ(backend.calls[0].entry, "scans/page 01.jpg");
  EXPECT_EQ(backend.calls[0].folder, work_folder);
  EXPECT_EQ(backend.calls[0].name, "page 01.fltmp.jpg");
  EXPECT_TRUE(NamesIn(work_folder).empty());

  struct Case {
    const char* entry;
    ContainerFormat format;
    const char* name;
  } cases[] = {
      {"a\\b\\p\x82ge.jpg", ContainerFormat::Rar, "pege.fltmp.jpg"},
      {"dir/p\x82ge.jpg", ContainerFormat::Zip, "pege.fltmp.jpg"},
      {"dir/p\xC3\xA9ge.jpg", ContainerFormat::SevenZip, "p\xC3\xA9ge.fltmp.jpg"},
      {"noext", ContainerFormat::Ace, "noext.fltmp."},
      {"..", ContainerFormat::SevenZip, "..fltmp."},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkFileName(c.entry, c.format), c.name) << c.entry;
}

// A page found by the pre-extraction is read where it lies and never
// deleted; nothing is extracted.
TEST_F(PageLoading, PreExtractedPageIsUsedAndKept) {
  ScriptedBackend backend;
  env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend;
  const std::string ready = dir.File("src/turned.jpg");
  env.find_cached_page = [&](const std::string& entry, std::string& path) {
    if (entry != "turned.jpg") return false;
    path = ready;
    return true;
  };
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "turned.jpg", archive_, true, 0, true, false, env));
  EXPECT_TRUE(HasShape(picture, Shape::kTurnedClockwise));
  EXPECT_TRUE(backend.calls.empty());
  EXPECT_TRUE(Exists(ready));
}

// A failed extraction finds nothing and leaves the target as it was; a
// back-end error reaches the caller, also with the target untouched. The
// part of a file either left is deleted.
TEST_F(PageLoading, FailedOrThrowingExtractionLeavesTargetAndNoFile) {
  ScriptedBackend backend;
  backend.fail = {"gone.jpg"};
  backend.throw_error = {"bad.jpg"};
  env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend;
  const QImage before = TwoHalvesPage(9, 5);
  QImage picture = before;
  EXPECT_FALSE(LoadPageImage(picture, "gone.jpg", archive_, true, 0, true, false, env));
  EXPECT_EQ(picture, before);
  EXPECT_TRUE(NamesIn(work_folder).empty());
  EXPECT_THROW(LoadPageImage(picture, "bad.jpg", archive_, true, 0, true, false, env), std::runtime_error);
  EXPECT_EQ(picture, before);
  EXPECT_TRUE(NamesIn(work_folder).empty());
  ASSERT_EQ(backend.calls.size(), 2u);

  // Without a back-end for the format nothing is found either.
  env.container_format = ContainerFormat::Ace;
  EXPECT_FALSE(LoadPageImage(picture, "page.jpg", archive_, true, 0, true, false, env));
  EXPECT_EQ(picture, before);
}

// A deleted work folder is made again before the next extraction; when
// none can be made the page is not found.
TEST_F(PageLoading, DeletedWorkFolderIsRecreated) {
  OpenContainer();
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "page.png", archive_, true, 0, true, false, env));
  const std::string first = work_folder;
  std::filesystem::remove_all(first);
  ASSERT_FALSE(Exists(first));
  ASSERT_TRUE(LoadPageImage(picture, "scans/page 01.jpg", archive_, true, 0, true, false, env));
  EXPECT_EQ(work_folder, first);
  EXPECT_TRUE(std::filesystem::is_directory(first));
  EXPECT_TRUE(NamesIn(first).empty());
  EXPECT_TRUE(HasShape(picture, Shape::kUpright));

  // No work folder at all says nothing about the page: it is kept as the
  // placeholder, and the reader is told once in the document.
  std::filesystem::remove_all(first);
  GetArchivePasswordState().StartDocument();
  platform::ScopedFsFault no_folders(
      [](platform::FsOp op, const std::string&) { return op == platform::FsOp::MakeDir ? EACCES : 0; });
  platform::ScopedMessageBoxAnswerer boxes;
  for (const char* page : {"page.png", "scans/page 01.jpg"}) {
    SCOPED_TRACE(page);
    QImage kept = TwoHalvesPage(3, 3);
    EXPECT_TRUE(LoadPageImage(kept, page, archive_, true, 0, true, false, env));
    EXPECT_TRUE(HasShape(kept, Shape::kNotValid));
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find(": File create error"), std::string::npos);
  // A thumbnail of such a page is left out.
  QImage thumbnail = TwoHalvesPage(3, 3);
  EXPECT_FALSE(LoadPageImage(thumbnail, "page.png", archive_, true, 20, true, false, env));
  EXPECT_EQ(thumbnail, TwoHalvesPage(3, 3));
  GetArchivePasswordState().StartDocument();
}

// A thumbnail is the scaled decode of the extracted entry; an unreadable
// file still gives the placeholder.
TEST_F(PageLoading, ThumbnailsAreScaledDecodes) {
  OpenContainer();
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, "page.png", archive_, true, 20, true, false, env));
  EXPECT_EQ(picture.size(), QSize(20, 15));
  EXPECT_TRUE(NamesIn(work_folder).empty());
  ASSERT_TRUE(LoadPageImage(picture, "broken.jpg", archive_, true, 20, true, false, env));
  EXPECT_TRUE(HasShape(picture, Shape::kNotValid));
}

// Pages of one size decode into the memory of a picture the loader got
// back, instead of fresh memory each time.
TEST_F(PageLoading, PagesOfOneSizeReuseTheirBuffers) {
  env.document_kind = kDocumentImages;
  const std::string path = dir.File("src/scans/page 01.jpg");
  QImage picture;
  ASSERT_TRUE(LoadPageImage(picture, path, "", true, 0, true, false, env));
  const uchar* first = picture.constBits();
  ASSERT_TRUE(LoadPageImage(picture, path, "", true, 0, true, false, env));
  ASSERT_TRUE(LoadPageImage(picture, path, "", true, 0, true, false, env));
  EXPECT_EQ(picture.constBits(), first);
  EXPECT_TRUE(HasShape(picture, Shape::kUpright));
}

// Without the image-format plugins a tif page has no decoder: it gets the
// placeholder for that case, is found, and stays in its slot. Run in a
// child process, as Qt keeps the plugins it has once found: nothing may
// touch a picture plugin before the folders are emptied, so the page is a
// TIFF header written by hand.
TEST(PageLoadingWithoutPlugins, TifGetsTheDecoderPlaceholder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LoadingSetup setup;
        QCoreApplication::setLibraryPaths({QString::fromStdString(setup.dir.File("no-plugins"))});
        const std::string tif = setup.dir.File("page.tif");
        WriteBytes(tif, std::string("II*\0\x08\0\0\0", 8) + std::string(64, '\x01'));
        setup.env.document_kind = kDocumentImages;
        PageNameList list;
        list.names = {tif};
        PictureCache slot;
        slot.Init(1);
        PageCacheEnvironment cache_env{setup.env};
        const bool found = slot.LoadPct(1, list, false, 0, cache_env);
        std::fprintf(stderr, "found=%d page=%d placeholder=%d\n", found, slot.mPagNumber,
                     slot.mPictureData == DrawPagePlaceholder(true));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "found=1 page=1 placeholder=1");
}

}  // namespace
}  // namespace folivant
