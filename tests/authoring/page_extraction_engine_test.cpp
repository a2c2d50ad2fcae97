// The page extraction engine over the real ZIP back-end: names, counting,
// the question before a file is replaced, the improvement decision, pages
// that cannot be decoded, hostile names, stop, bounds and the cache.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <functional>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "authoring/page_extraction_engine.h"
#include "containers/backends/pdf_import.h"
#include "imaging/filter_library.h"
#include "imaging/page_filters.h"
#include "imaging/page_loading.h"
#include "platform/message_box.h"
#include "tests/authoring/page_extraction_fixtures.h"
#include "tests/containers/pdf_fixtures.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/imaging/page_picture_fixtures.h"
#include "tests/support/hung_mount.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::PageFiles;
using testing::PagePicture;
using testing::ReadBytes;

class PageExtractionEngineTest : public testing::ExtractionFixture {};

TEST_F(PageExtractionEngineTest, AllPagesWithContainerPrefixFollowTheNameTable) {
  const PageFiles pages = {{"Hero/ch1/p01.jpg", PagePicture(1, "JPG")},
                           {"Hero/ch2/p02.jpg", PagePicture(2, "JPG")},
                           {"ch3/p03.jpg", PagePicture(3, "JPG")}};
  const ExtractPageList list = OpenContainer("Hero 01.cbz", pages);
  ASSERT_EQ(list.items.size(), 3u);
  store.ConfigLines[CfgExtractNaming] = "1";
  env.pages_from_different_folders = true;

  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 3, Dest(), env, progress);

  EXPECT_EQ(FilesIn(Dest()),
            (std::vector<std::string>{"Hero 01_ch1_p01.jpg", "Hero 01_ch2_p02.jpg", "Hero 01_p03.jpg"}));
  EXPECT_EQ(ReadBytes(DestFile("Hero 01_ch1_p01.jpg")), pages[0].second);
  EXPECT_EQ(ReadBytes(DestFile("Hero 01_p03.jpg")), pages[2].second);
  EXPECT_EQ(progress.started, 1);
  EXPECT_EQ(progress.count, 3);
  EXPECT_EQ(progress.destination, Dest());
  EXPECT_EQ(progress.names,
            (std::vector<std::string>{"Hero 01_ch1_p01.jpg", "Hero 01_ch2_p02.jpg", "Hero 01_p03.jpg"}));
  EXPECT_EQ(progress.finished, 1);
  EXPECT_FALSE(progress.error);
  EXPECT_EQ(usage.RunImagesExtracted, 3);
  EXPECT_EQ(recent, std::vector<std::string>{Dest()});
}

// The same page twice ("2,2"): the second copy meets the first and the user
// is asked; "No" keeps the file and counts the page as not extracted.
TEST_F(PageExtractionEngineTest, ExistingFileIsReplacedOnlyAfterTheQuestion) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")}, {"p02.jpg", PagePicture(2, "JPG")}};
  ExtractPageList list = OpenContainer("Twice.cbz", pages);
  list.items = {list.items[1], list.items[1]};

  for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    std::filesystem::remove_all(Dest());
    std::filesystem::create_directories(Dest());
    usage.RunImagesExtracted = 0;
    ScopedMessageBoxAnswerer boxes({answer});
    testing::RecordingProgress progress;
    ExtractPagesToFolder(list, 1, 2, Dest(), env, progress);

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_NE(boxes.shown()[0].text.find("p02.jpg"), std::string::npos);
    EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{"p02.jpg"});  // no partial file either
    EXPECT_EQ(ReadBytes(DestFile("p02.jpg")), pages[1].second);
    const bool replaced = answer == MsgResult::Yes;
    EXPECT_EQ(progress.error, !replaced);
    EXPECT_EQ(usage.RunImagesExtracted, replaced ? 2 : 1);
  }
}

// A symbolic link at a page's name in the destination, to a folder or to a
// file, is an existing file: the question comes, and "Yes" replaces the link
// itself. The page is never written into the linked folder or over the
// linked file.
TEST_F(PageExtractionEngineTest, ALinkAtThePagesNameIsReplacedNeverWrittenThrough) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")},
                           {"p02.jpg", PagePicture(2, "JPG")},
                           {"p03.jpg", PagePicture(3, "JPG")}};
  const ExtractPageList list = OpenContainer("Linked.cbz", pages);
  const std::string elsewhere = root_.File("elsewhere");
  for (const bool to_folder : {true, false}) {
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
      SCOPED_TRACE(std::string(to_folder ? "link to a folder" : "link to a file") +
                   (answer == MsgResult::Yes ? ", yes" : ", no"));
      std::filesystem::remove_all(Dest());
      std::filesystem::remove_all(elsewhere);
      std::filesystem::create_directories(Dest());
      std::filesystem::create_directories(elsewhere);
      testing::WriteBytes(elsewhere + "/theirs.jpg", "their file");
      std::filesystem::create_symlink(to_folder ? elsewhere : elsewhere + "/theirs.jpg", DestFile("p03.jpg"));

      ScopedMessageBoxAnswerer boxes({answer});
      testing::RecordingProgress progress;
      ExtractPagesToFolder(list, 3, 3, Dest(), env, progress);

      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
      EXPECT_NE(boxes.shown()[0].text.find("p03.jpg"), std::string::npos);
      const bool yes = answer == MsgResult::Yes;
      EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(DestFile("p03.jpg"))), !yes);
      if (yes) {
        EXPECT_EQ(ReadBytes(DestFile("p03.jpg")), pages[2].second);
      }
      EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{"p03.jpg"});
      EXPECT_EQ(FilesIn(elsewhere), std::vector<std::string>{"theirs.jpg"});
      EXPECT_EQ(ReadBytes(elsewhere + "/theirs.jpg"), "their file");
      EXPECT_EQ(progress.error, !yes);
    }
  }
}

// Entries and a stored prefix that name other folders still land directly
// inside the destination.
TEST_F(PageExtractionEngineTest, HostileNamesStayInsideTheDestination) {
  const PageFiles pages = {{"../../evil.jpg", PagePicture(1, "JPG")},
                           {"/abs/root.jpg", PagePicture(2, "JPG")},
                           {"ok/../../up.jpg", PagePicture(3, "JPG")}};
  const ExtractPageList list = OpenContainer("Evil.cbz", pages);
  ASSERT_EQ(list.items.size(), 3u);
  const std::string outside = std::filesystem::path(Dest()).parent_path();

  testing::RecordingProgress plain;
  ExtractPagesToFolder(list, 1, 3, Dest(), env, plain);
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"evil.jpg", "root.jpg", "up.jpg"}));
  EXPECT_FALSE(plain.error);

  store.ConfigLines[CfgExtractNaming] = "2";
  store.ConfigLines[CfgExtractPrefix] = "../../x/y";
  testing::RecordingProgress prefixed;
  ExtractPagesToFolder(list, 1, 1, Dest(), env, prefixed);
  EXPECT_TRUE(testing::Exists(DestFile(".._.._x_y_evil.jpg")));
  EXPECT_FALSE(prefixed.error);
  // Nothing was written beside the destination or above it.
  EXPECT_EQ(FilesIn(outside), std::vector<std::string>{"dest"});
  EXPECT_FALSE(testing::Exists(root_.File("evil.jpg")));
}

class ImprovedExtractionTest : public PageExtractionEngineTest {
 protected:
  class Controls : public PageFilterControls {
   public:
    bool ColourImprovementTicked() const override { return true; }
    void UntickMarginCrop() override {}
    void SwitchOffColourImprovement() override {}
  };

  ImprovedExtractionTest() : library_({testing::BuiltFilterLibrary()}) {
    catalogue_.SetLanguageSelected(0);
    const std::pair<int, const char*> lines[] = {
        {CfgExtractWithImprovement, "1"}, {CfgColourImprovement, "1"}, {CfgNormaliseLevel, "3"},
        {CfgContrastLevel, "3"},          {CfgSmoothLevel, "0"},       {CfgBrightness, "8"},
        {CfgSaturation, "5"},             {CfgAutoBackColour, "0"},    {CfgReduceMargins, "0"}};
    for (const auto& [line, text] : lines) store.ConfigLines[line] = text;
    loading_.run_work_folder = &work_folder;
    loading_.config = &store;
    loading_.filters = &context_;
    loading_.library = &library_;
    env.page_loading = &loading_;
  }

  Controls controls_;
  CLanguage catalogue_;
  FilterLibrary library_;
  PageFilterContext context_{store, controls_, catalogue_, library_, 0, kDocumentContainer, "/x/comic.cbz"};
  PageLoadEnvironment loading_;
};

// An improved JPEG differs from its source; a tif (which the writer cannot
// write) and a page that cannot be decoded are copied as they are: never
// the placeholder picture under the page's name.
TEST_F(ImprovedExtractionTest, ImprovedPagesDifferAndOthersAreCopiedPlain) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")},
                           {"p02.tif", PagePicture(2, "TIFF")},
                           {"p03.jpg", std::string("not a picture at all")},
                           {"p04.png", PagePicture(4, "PNG")}};
  ASSERT_GT(pages[1].second.size(), 8u);  // the tif was written
  const ExtractPageList list = OpenContainer("Improve.cbz", pages);
  ScopedMessageBoxAnswerer boxes;
  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 4, Dest(), env, progress);

  EXPECT_FALSE(progress.error);
  EXPECT_EQ(usage.RunImagesExtracted, 4);
  EXPECT_TRUE(boxes.shown().empty());
  const QImage source = QImage::fromData(QByteArray::fromStdString(pages[0].second));
  const QImage improved(QString::fromStdString(DestFile("p01.jpg")));
  ASSERT_FALSE(improved.isNull());
  EXPECT_EQ(improved.size(), source.size());
  EXPECT_NE(ReadBytes(DestFile("p01.jpg")), pages[0].second);
  EXPECT_NE(improved.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(ReadBytes(DestFile("p02.tif")), pages[1].second);
  EXPECT_EQ(ReadBytes(DestFile("p03.jpg")), pages[2].second);
  EXPECT_NE(ReadBytes(DestFile("p04.png")), pages[3].second);
  // No temporary file stays behind.
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p01.jpg", "p02.tif", "p03.jpg", "p04.png"}));
}

// Line 230 "0", or nothing that filters, copies every page unchanged.
TEST_F(ImprovedExtractionTest, ImprovementOnlyWhenAskedAndFiltersApply) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")}};
  const ExtractPageList list = OpenContainer("Plain.cbz", pages);
  struct Case {
    const char* what;
    const char* with_improvement;
    const char* colour;
    const char* margins;
    bool improved;
  };
  const Case cases[] = {
      {"asked, colour on", "1", "1", "0", true},
      {"not asked", "0", "1", "0", false},
      {"asked, nothing filters", "1", "0", "0", false},
      // Margins for comic containers only: this one is a .cbz.
      {"asked, margins for comics", "1", "0", "2", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(DestFile("p01.jpg"));
    store.ConfigLines[CfgExtractWithImprovement] = c.with_improvement;
    store.ConfigLines[CfgColourImprovement] = c.colour;
    store.ConfigLines[CfgReduceMargins] = c.margins;
    testing::RecordingProgress progress;
    ExtractPagesToFolder(list, 1, 1, Dest(), env, progress);
    EXPECT_EQ(ReadBytes(DestFile("p01.jpg")) != pages[0].second, c.improved) << c.what;
  }
  ConfigStore margins;
  margins.ConfigLines[CfgColourImprovement] = "0";
  margins.ConfigLines[CfgReduceMargins] = "2";
  EXPECT_TRUE(ExtractionFiltersApply(margins, kDocumentContainer, "/a/b.CB7"));
  EXPECT_FALSE(ExtractionFiltersApply(margins, kDocumentContainer, "/a/b.zip"));
  EXPECT_FALSE(ExtractionFiltersApply(margins, kDocumentImages, "/a/b.cbz"));
  margins.ConfigLines[CfgReduceMargins] = "1";
  EXPECT_TRUE(ExtractionFiltersApply(margins, kDocumentImages, "/a"));
}

// A page with an EXIF orientation comes out standing as the viewer shows
// it: turned with the orientation left out when the viewer turns pages by
// it (line 242 "1"), else unturned with the orientation kept.
TEST_F(ImprovedExtractionTest, TurnedPagesStandAsTheViewerShowsThem) {
  const std::string turned_page = testing::JpegWithOrientation(testing::Encoded(testing::TwoHalvesPage(40, 30), "JPG"), 6);
  const ExtractPageList list = OpenContainer("Exif.cbz", {{"p01.jpg", turned_page}});
  for (const char* use_exif : {"1", "0"}) {
    std::filesystem::remove(DestFile("p01.jpg"));
    store.ConfigLines[CfgUseExifOrientation] = use_exif;
    testing::RecordingProgress progress;
    ExtractPagesToFolder(list, 1, 1, Dest(), env, progress);
    ASSERT_FALSE(progress.error) << use_exif;
    EXPECT_NE(ReadBytes(DestFile("p01.jpg")), turned_page) << use_exif;  // improved
    QImageReader shown(QString::fromStdString(DestFile("p01.jpg")));
    shown.setAutoTransform(true);
    EXPECT_EQ(shown.read().size(), QSize(30, 40)) << use_exif;
    QImageReader stored(QString::fromStdString(DestFile("p01.jpg")));
    stored.setAutoTransform(false);
    EXPECT_EQ(stored.read().size(), std::string(use_exif) == "1" ? QSize(30, 40) : QSize(40, 30)) << use_exif;
  }
}

// Comics whose names are as long as names get (250 bytes; 83 Japanese
// characters and ".cbz"), with the folder of each page added, and a page
// whose own name fills a file name with a long extension: every page
// arrives under a name that fits, all names differ, pages keep their
// extension, and no temporary is left.
TEST_F(PageExtractionEngineTest, LongNamedComicsGiveEveryPageUnderANameThatFits) {
  const std::string ja = "\xE6\x97\xA5";
  std::string japanese;
  for (int i = 0; i < 83; ++i) japanese += ja;
  struct Case {
    std::string comic;
    const char* naming;
    PageFiles pages;
  };
  const PageFiles in_folders = {{"Saga/ch1/page 01.jpg", PagePicture(1, "JPG")},
                                {"Saga/ch1/page 02.jpg", PagePicture(2, "JPG")},
                                {"Saga/ch2/page 01.jpg", PagePicture(3, "JPG")},
                                {"Saga/ch2/" + ja + ja + ".png", PagePicture(4, "PNG")}};
  const Case cases[] = {
      {std::string(246, 'c') + ".cbz", "1", in_folders},
      {japanese + ".cbz", "1", in_folders},
      {"Long extension.cbz", "0", {{"p." + std::string(240, 'x'), "bytes"}, {"p01.jpg", PagePicture(5, "JPG")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comic.substr(0, 20) + " naming " + c.naming);
    std::filesystem::remove_all(Dest());
    std::filesystem::create_directories(Dest());
    usage.RunImagesExtracted = 0;
    store.ConfigLines[CfgExtractNaming] = c.naming;
    env.pages_from_different_folders = true;
    ExtractPageList list = OpenContainer(c.comic, c.pages);
    // The listing holds pictures only; a file of another type is extracted
    // when asked for by its name.
    list.items.clear();
    for (const auto& page : c.pages) list.items.push_back(page.first);

    ScopedMessageBoxAnswerer boxes;
    testing::RecordingProgress progress;
    ExtractPagesToFolder(list, 1, static_cast<int>(list.items.size()), Dest(), env, progress);

    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    EXPECT_FALSE(progress.error);
    EXPECT_EQ(usage.RunImagesExtracted, static_cast<int>(c.pages.size()));
    ASSERT_EQ(progress.names.size(), c.pages.size());
    std::vector<std::string> names = progress.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesIn(Dest()), names) << "every page under its own name, nothing else";
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const std::string& name = progress.names[i];
      EXPECT_LE(name.size(), kFileNameMaxBytes);
      const std::string extension = c.pages[i].first.substr(c.pages[i].first.rfind('.'));
      if (extension.size() <= kFittedExtensionMaxBytes) {
        EXPECT_TRUE(name.ends_with(extension)) << name;
      }
      EXPECT_EQ(ReadBytes(DestFile(name)), c.pages[i].second) << name;
    }
  }
}

// What a run extracted, checked against its pages: every page under its
// own name, sorted the names give the page order, each file holds its page.
void ExpectEveryPageInPageOrder(const testing::RecordingProgress& progress, const std::vector<std::string>& files,
                                const std::vector<std::string>& contents, const std::function<std::string(const std::string&)>& read) {
  ASSERT_EQ(progress.names.size(), contents.size());
  EXPECT_FALSE(progress.error);
  std::vector<std::string> sorted = progress.names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, progress.names) << "sorted, the names give the page order";
  EXPECT_EQ(files, sorted) << "every page under its own name, nothing else";
  for (std::size_t i = 0; i < contents.size(); ++i) {
    EXPECT_LE(progress.names[i].size(), kFileNameMaxBytes);
    EXPECT_TRUE(read(progress.names[i]) == contents[i]) << "page " << i + 1 << ": " << progress.names[i];
  }
}

class QuietPdfReport final : public PdfImportReport {
 public:
  void AppendOutput(const std::string& text) override { output += text; }
  void SetProgress(const std::string&) override {}
  void Yield() override {}
  bool StopRequested() override { return false; }
  std::string output;
};

// A 12-page PDF named with 255 bytes (83 Japanese characters and "ab.pdf"),
// converted by the real converter, every page extracted with the PDF's
// name as prefix: the names are cut, and keep the page order.
TEST_F(PageExtractionEngineTest, PagesOfALongNamedPdfKeepTheirOrderAndPictures) {
  constexpr const char* kConverter = "/usr/bin/pdftohtml";
  if (!std::filesystem::exists(kConverter)) GTEST_SKIP() << "pdftohtml (poppler-utils) is not installed";
  const std::string pdf = root_.File(testing::Repeat("\xE6\xBC\xAB", 83) + "ab.pdf");
  testing::WriteImagePdf(pdf, 12);
  PdfImportRequest request;
  request.pdf_path = pdf;
  request.converter = kConverter;
  request.image_folder = root_.File("FLPDF/");
  QuietPdfReport report;
  const PdfImportResult import = ImportPdfPages(request, report);
  ASSERT_EQ(import.end, PdfImportEnd::Converted) << report.output;
  ASSERT_EQ(import.pages.size(), 12u);
  std::vector<std::string> pictures;
  for (const std::string& page : import.pages) pictures.push_back(ReadBytes(page));
  EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()).size(), 12u) << "each page a picture of its own";

  env.document_kind = kDocumentPdf;
  env.open_pdf_path = pdf;
  store.ConfigLines[CfgExtractNaming] = "1";
  ExtractPageList list;
  list.items = import.pages;
  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 12, Dest(), env, progress);

  EXPECT_EQ(usage.RunImagesExtracted, 12);
  ExpectEveryPageInPageOrder(progress, FilesIn(Dest()), pictures,
                             [this](const std::string& name) { return ReadBytes(DestFile(name)); });
  for (const std::string& name : progress.names) EXPECT_TRUE(name.starts_with("\xE6\xBC\xAB")) << name;
}

// A comic named with 255 bytes whose pages have long names of different
// lengths, through the real ZIP back-end with the comic's name as prefix:
// each page keeps the end of its name, and the names keep the page order.
TEST_F(PageExtractionEngineTest, PagesOfALongNamedComicKeepTheirNamesOrderAndPictures) {
  const std::string ja = "\xE6\xBC\xAB";
  PageFiles pages;
  std::vector<std::string> pictures;
  for (int page = 1; page <= 10; ++page) {
    const std::string number = (page < 10 ? "0" : "") + std::to_string(page);
    pages.push_back({"Saga/" + testing::Repeat(ja, 10 + 13 * static_cast<std::size_t>(page % 5)) + " page " + number + ".jpg",
                     PagePicture(page, "JPG")});
    pictures.push_back(pages.back().second);
  }
  const ExtractPageList list = OpenContainer(testing::Repeat(ja, 83) + "ab.cbz", pages);
  ASSERT_EQ(list.items.size(), 10u);
  store.ConfigLines[CfgExtractNaming] = "1";
  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 10, Dest(), env, progress);

  EXPECT_EQ(usage.RunImagesExtracted, 10);
  ExpectEveryPageInPageOrder(progress, FilesIn(Dest()), pictures,
                             [this](const std::string& name) { return ReadBytes(DestFile(name)); });
  for (std::size_t i = 0; i < progress.names.size() && i < pages.size(); ++i) {
    const std::string& own = pages[i].first;
    EXPECT_TRUE(progress.names[i].ends_with(own.substr(own.size() - 30))) << progress.names[i];
  }
}

// Stop after the first page: that page is kept and counted, the run ends
// with the error mark.
TEST_F(PageExtractionEngineTest, StopEndsTheRunAfterThePageInHand) {
  PageFiles pages;
  for (int i = 1; i <= 4; ++i) pages.push_back({"p0" + std::to_string(i) + ".jpg", PagePicture(i, "JPG")});
  const ExtractPageList list = OpenContainer("Stop.cbz", pages);
  testing::RecordingProgress progress;
  progress.stop = true;
  ExtractPagesToFolder(list, 1, 4, Dest(), env, progress);
  EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{"p01.jpg"});
  EXPECT_EQ(usage.RunImagesExtracted, 1);
  EXPECT_TRUE(progress.error);
  EXPECT_EQ(progress.finished, 1);
}

// Bounds from outside are clamped to the list before any loop; reversed
// bounds extract nothing and finish without error.
TEST_F(PageExtractionEngineTest, BoundsAreClampedToTheList) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")}, {"p02.jpg", PagePicture(2, "JPG")}};
  const ExtractPageList list = OpenContainer("Bounds.cbz", pages);
  testing::RecordingProgress all;
  ExtractPagesToFolder(list, -5, 2000000000, Dest(), env, all);
  EXPECT_EQ(all.count, 2);
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p01.jpg", "p02.jpg"}));
  EXPECT_FALSE(all.error);

  testing::RecordingProgress none;
  ExtractPagesToFolder(list, 2, 1, Dest(), env, none);
  EXPECT_EQ(none.started, 0);
  EXPECT_EQ(none.finished, 1);
  EXPECT_FALSE(none.error);
  EXPECT_EQ(recent.size(), 2u);
}

// A page the pre-extraction already holds is copied from there; the
// back-end is not asked and the cached file stays.
TEST_F(PageExtractionEngineTest, CachedPagesAreCopiedFromTheCache) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")}};
  const ExtractPageList list = OpenContainer("Cached.cbz", pages);
  const std::string cached = root_.File("cache/page.jpg");
  testing::WriteBytes(cached, "cached bytes");
  std::vector<std::string> asked;
  env.find_cached_page = [&](const std::string& entry, std::string& path) {
    asked.push_back(entry);
    path = cached;
    return true;
  };
  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 1, Dest(), env, progress);
  EXPECT_EQ(asked, std::vector<std::string>{"p01.jpg"});
  EXPECT_EQ(ReadBytes(DestFile("p01.jpg")), "cached bytes");
  EXPECT_TRUE(testing::Exists(cached));
  EXPECT_FALSE(progress.error);
}

// A share that refuses the kernel's no-replace rename (NFS, a FUSE file
// system served by libfuse 2), and one that refuses hard links as well,
// takes every page: extracted from the container and copied from the
// cache alike, each whole under its own name, with no box and no
// temporary left behind. A page already at the destination is asked about,
// and "No" keeps it as it was.
TEST_F(PageExtractionEngineTest, EveryPageReachesAShareThatRefusesRenameFlags) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")},
                           {"p02.jpg", PagePicture(2, "JPG")},
                           {"p03.jpg", PagePicture(3, "JPG")}};
  const ExtractPageList list = OpenContainer("Share.cbz", pages);
  ASSERT_EQ(list.items.size(), 3u);
  const std::string cache = root_.File("cache/pages");
  std::filesystem::create_directories(cache);
  for (const auto& [name, bytes] : pages) testing::WriteBytes(cache + "/" + name, bytes);

  struct Case {
    const char* what;
    testing::HungMount::Writes writes;
    bool cached;
  };
  const Case cases[] = {{"flags refused, extracted", testing::HungMount::Writes::kNoRenameFlags, false},
                        {"flags refused, from the cache", testing::HungMount::Writes::kNoRenameFlags, true},
                        {"links refused, extracted", testing::HungMount::Writes::kNoLinks, false},
                        {"links refused, from the cache", testing::HungMount::Writes::kNoLinks, true}};
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mount.AllowWrites(c.writes);
    const std::string dest = mount.Quick() + "/" + std::to_string(++folder);
    std::filesystem::create_directories(dest);
    testing::WriteBytes(dest + "/p03.jpg", "the reader's own");
    env.find_cached_page = nullptr;
    if (c.cached) {
      env.find_cached_page = [&cache](const std::string& entry, std::string& path) {
        path = cache + "/" + entry;
        return true;
      };
    }
    usage.RunImagesExtracted = 0;
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    testing::RecordingProgress progress;
    ExtractPagesToFolder(list, 1, 3, dest, env, progress);

    // The one box is the question about the page already there.
    ASSERT_EQ(boxes.shown().size(), 1u) << (boxes.shown().empty() ? std::string() : boxes.shown().back().text);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(FilesIn(dest), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
    EXPECT_EQ(ReadBytes(dest + "/p01.jpg"), pages[0].second);
    EXPECT_EQ(ReadBytes(dest + "/p02.jpg"), pages[1].second);
    EXPECT_EQ(ReadBytes(dest + "/p03.jpg"), "the reader's own");
    EXPECT_EQ(usage.RunImagesExtracted, 2);
  }
  env.find_cached_page = nullptr;
}

// A missing entry or a missing loose picture is not counted; the run goes
// on with the next page.
TEST_F(PageExtractionEngineTest, PagesThatCannotBeProducedAreNotCounted) {
  const PageFiles pages = {{"p01.jpg", PagePicture(1, "JPG")}};
  ExtractPageList list = OpenContainer("Missing.cbz", pages);
  list.items = {"gone.jpg", list.items[0]};
  testing::RecordingProgress progress;
  ExtractPagesToFolder(list, 1, 2, Dest(), env, progress);
  EXPECT_TRUE(progress.error);
  EXPECT_EQ(usage.RunImagesExtracted, 1);
  EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{"p01.jpg"});

  // Loose pictures: the files themselves, named by their folder.
  env.document_kind = kDocumentImages;
  store.ConfigLines[CfgExtractNaming] = "1";
  std::filesystem::create_directories(root_.File("Week2"));
  testing::WriteBytes(root_.File("Week2/p01.jpg"), pages[0].second);
  const ExtractPageList loose{{root_.File("Week2/p01.jpg"), root_.File("Week2/absent.jpg")}, root_.File("Week2")};
  testing::RecordingProgress loose_progress;
  ExtractPagesToFolder(loose, 1, 2, Dest(), env, loose_progress);
  EXPECT_EQ(ReadBytes(DestFile("Week2_p01.jpg")), pages[0].second);
  EXPECT_TRUE(loose_progress.error);
}

}  // namespace
}  // namespace folivant
