#include "containers/backends/pdf_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/work_folders.h"
#include "containers/backends/pdf_converter_run.h"
#include "containers/backends/pdf_image_names.h"
#include "platform/clock.h"
#include "platform/free_space.h"
#include "tests/containers/pdf_fixtures.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::TempDir;

constexpr const char* kConverter = "/usr/bin/pdftohtml";

// Records what the import reports; stops when the test's rule says so.
class RecordingReport final : public PdfImportReport {
 public:
  void AppendOutput(const std::string& text) override { output += text; }
  void SetProgress(const std::string& text) override { progress.push_back(text); }
  void Yield() override {
    ++yields;
    if (on_yield) on_yield();
  }
  bool StopRequested() override { return stop && stop(); }

  std::string output;
  std::vector<std::string> progress;
  int yields = 0;
  std::function<void()> on_yield;
  std::function<bool()> stop;
};

// An executable script standing in for the converter.
std::string FakeConverter(const TempDir& dir, const std::string& body) {
  const std::string path = dir.File("converter.sh");
  testing::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

class PdfImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kConverter)) GTEST_SKIP() << "pdftohtml (poppler-utils) is not installed";
  }
  PdfImportRequest Request(const std::string& pdf, const std::string& converter = kConverter) {
    PdfImportRequest request;
    request.pdf_path = pdf;
    request.converter = converter;
    request.image_folder = dir.File("FLPDF1/");
    return request;
  }
  TempDir dir;
};

// The PDF's size plus the floor must be free on the image folder's disk;
// short of that, nothing runs and the reader is told why.
TEST_F(PdfImportTest, RefusedBeforeAnyRunWhenTheDiskIsShort) {
  const std::string pdf = dir.File("two.pdf");
  testing::WriteImagePdf(pdf, 2);
  const std::uint64_t needed = std::filesystem::file_size(pdf) + platform::kFreeSpaceFloorBytes;
  const std::string ran = dir.File("ran");
  const std::string converter = FakeConverter(dir, "touch '" + ran + "'\nexec " + kConverter + " \"$@\"");
  for (const std::uint64_t free : {std::uint64_t{0}, needed - 1, needed}) {
    SCOPED_TRACE(free);
    std::filesystem::remove(ran);
    platform::ScopedFreeSpace space([&](const std::string& path) -> std::optional<std::uint64_t> {
      EXPECT_EQ(path, dir.File("FLPDF1/"));
      return free;
    });
    RecordingReport report;
    const PdfImportResult result = ImportPdfPages(Request(pdf, converter), report);
    if (free >= needed) {
      EXPECT_EQ(result.end, PdfImportEnd::Converted) << report.output;
      EXPECT_EQ(result.pages.size(), 2u);
      continue;
    }
    EXPECT_EQ(result.end, PdfImportEnd::NoImages);
    EXPECT_TRUE(result.pages.empty());
    EXPECT_NE(report.output.find("Not enough free disk space in " + dir.File("FLPDF1/")), std::string::npos)
        << report.output;
    EXPECT_FALSE(std::filesystem::exists(ran));
    EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
  }
}

TEST_F(PdfImportTest, ConvertsEveryPageInPageOrder) {
  const std::string pdf = dir.File("twelve.pdf");
  testing::WriteImagePdf(pdf, 12);
  for (bool complex_mode : {false, true}) {
    RecordingReport report;
    PdfImportRequest request = Request(pdf);
    request.complex_mode = complex_mode;
    const PdfImportResult result = ImportPdfPages(request, report);
    ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
    ASSERT_EQ(result.pages.size(), 12u);
    if (!complex_mode) {
      EXPECT_EQ(result.pages.front(), request.image_folder + "twelve-01_1.png");
      EXPECT_EQ(result.pages[1], request.image_folder + "twelve-02_1.png");
      EXPECT_EQ(result.pages.back(), request.image_folder + "twelve-12_1.png");
    }
    for (const std::string& page : result.pages) EXPECT_TRUE(testing::Exists(page)) << page;
    EXPECT_TRUE(ListPdfPageImages(request.image_folder).size() == 12u);
    EXPECT_NE(report.output.find("twelve.pdf"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(request.image_folder)) {
      EXPECT_NE(entry.path().extension(), ".html") << entry.path();
    }
  }
}

TEST_F(PdfImportTest, AHostileNameConvertsWithoutRunningAnything) {
  const std::string hostile = "a\";touch x;\".pdf";
  const std::string pdf = dir.File(hostile);
  testing::WriteImagePdf(pdf, 3);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  RecordingReport report;
  const PdfImportResult result = ImportPdfPages(Request(pdf), report);
  std::filesystem::current_path(before);
  ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
  EXPECT_EQ(result.pages.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1/x")));
}

TEST_F(PdfImportTest, ANameLikeAnOptionIsReadAsAFile) {
  // "-q" is one of the converter's options.
  const std::string pdf = "-q";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  testing::WriteImagePdf(pdf, 2);
  RecordingReport report;
  const PdfImportResult result = ImportPdfPages(Request(pdf), report);
  std::filesystem::current_path(before);
  ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
  EXPECT_EQ(result.pages.size(), 2u);
}

TEST_F(PdfImportTest, CancelEndsTheConverterAndDeletesTheFolder) {
  const std::string converter = FakeConverter(dir, "touch \"$3-1_1.png\"; exec sleep 30");
  RecordingReport report;
  report.stop = [&] { return report.yields >= 3; };
  const PdfImportResult result = ImportPdfPages(Request(dir.File("doc.pdf"), converter), report);
  EXPECT_EQ(result.end, PdfImportEnd::Stopped);
  EXPECT_TRUE(result.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
}

TEST_F(PdfImportTest, CancelDuringTheRenamingLeavesNoPages) {
  const std::string pdf = dir.File("five.pdf");
  testing::WriteImagePdf(pdf, 5);
  RecordingReport report;
  bool renaming = false;
  report.stop = [&] {
    if (!renaming) {
      for (const std::string& text : report.progress) renaming = renaming || !text.empty();
      return false;
    }
    return true;
  };
  const PdfImportResult result = ImportPdfPages(Request(pdf), report);
  EXPECT_EQ(result.end, PdfImportEnd::Stopped);
  EXPECT_TRUE(result.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
}

TEST_F(PdfImportTest, ARetryAfterAStopConvertsAgain) {
  const std::string pdf = dir.File("three.pdf");
  testing::WriteImagePdf(pdf, 3);
  RecordingReport stopped;
  stopped.stop = [] { return true; };
  EXPECT_EQ(ImportPdfPages(Request(pdf), stopped).end, PdfImportEnd::Stopped);
  RecordingReport again;
  const PdfImportResult result = ImportPdfPages(Request(pdf), again);
  ASSERT_EQ(result.end, PdfImportEnd::Converted) << again.output;
  EXPECT_EQ(result.pages.size(), 3u);
}

TEST_F(PdfImportTest, AQuickFailureReportsTheConverterOutput) {
  const std::string converter = FakeConverter(dir, "echo 'Error: broken file'; echo 'Usage: pdftohtml [options] <PDF-file>'");
  for (bool complex_mode : {false, true}) {
    RecordingReport report;
    PdfImportRequest request = Request(dir.File("doc.pdf"), converter);
    request.complex_mode = complex_mode;
    const PdfImportResult result = ImportPdfPages(request, report);
    EXPECT_EQ(result.end, PdfImportEnd::NoImages);
    EXPECT_EQ(result.complex_unavailable, complex_mode);
    EXPECT_NE(report.output.find("\r\nError: broken file\r\n"), std::string::npos) << report.output;
    EXPECT_FALSE(std::filesystem::exists(request.image_folder));
  }
}

TEST_F(PdfImportTest, AFailedStandardRunSuggestsTheComplexModeInTheInterfaceLanguage) {
  const std::string converter = FakeConverter(dir, "exit 0");
  struct Case {
    int language;
    const char* hint;
  };
  for (const Case& c : {Case{0, "Have you tried selecting Complex PDFtoHTML? "},
                        Case{1, "\u00BFHas probado seleccionando Complex PDFtoHTML? "},
                        Case{2, "Have you tried selecting Complex PDFtoHTML? "}}) {
    LanguageCatalogue().SetLanguageSelected(c.language);
    RecordingReport report;
    EXPECT_EQ(ImportPdfPages(Request(dir.File("doc.pdf"), converter), report).end, PdfImportEnd::NoImages);
    EXPECT_NE(report.output.find(LanguageCatalogue().GetString("FRMPDF_NOIMAGESEXTRACTED") + "\r\n" + c.hint +
                                 "\r\n"),
              std::string::npos)
        << c.language << ": " << report.output;
  }
  LanguageCatalogue().SetLanguageSelected(0);
}

TEST_F(PdfImportTest, TheRenamingProgressPadsBothNumbersToThePageNumbers) {
  // Three pages of four pictures: page numbers of one digit, twelve pictures.
  const std::string converter =
      FakeConverter(dir, "for p in 1 2 3; do for i in 1 2 3 4; do touch \"$3-${p}_$i.png\"; done; done");
  RecordingReport report;
  ASSERT_EQ(ImportPdfPages(Request(dir.File("doc.pdf"), converter), report).end, PdfImportEnd::Converted);
  std::vector<std::string> renaming;
  for (const std::string& text : report.progress) {
    if (!text.empty()) renaming.push_back(text);
  }
  const std::string label = LanguageCatalogue().GetString("FRMPDF_LABELPROGRESO2");
  ASSERT_EQ(renaming.size(), 12u);
  EXPECT_EQ(renaming.front(), label + "1/12");
  EXPECT_EQ(renaming[8], label + "9/12");
  EXPECT_EQ(renaming.back(), label + "12/12");
}

TEST_F(PdfImportTest, TheDiagnosticRunEndsAtItsTimeLimit) {
  // The first run fails at once; the second, the diagnostic one, hangs.
  const std::string marker = dir.File("ran-once");
  const std::string converter =
      FakeConverter(dir, "if [ -e '" + marker + "' ]; then exec sleep 30; fi; touch '" + marker + "'");
  platform::FakeClock clock;
  platform::ScopedClockOverride use_clock(&clock);
  RecordingReport report;
  report.on_yield = [&] { clock.AdvanceMs(1000); };
  PdfImportRequest request = Request(dir.File("doc.pdf"), converter);
  request.diagnostic_limit_ms = 5000;
  EXPECT_EQ(ImportPdfPages(request, report).end, PdfImportEnd::NoImages);
  EXPECT_GE(report.yields, 5);
  EXPECT_LE(report.yields, 10);
}

TEST_F(PdfImportTest, TheDiagnosticRunHonoursCancel) {
  const std::string marker = dir.File("ran-once");
  const std::string converter =
      FakeConverter(dir, "if [ -e '" + marker + "' ]; then exec sleep 30; fi; touch '" + marker + "'");
  RecordingReport report;
  report.stop = [&] { return report.yields >= 2; };
  EXPECT_EQ(ImportPdfPages(Request(dir.File("doc.pdf"), converter), report).end, PdfImportEnd::Stopped);
  EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
}

TEST_F(PdfImportTest, AFailureAfterTwoMinutesGetsNoDiagnosticRun) {
  const std::string count = dir.File("runs");
  const std::string converter = FakeConverter(dir, "echo run >> '" + count + "'; sleep 0.2");
  platform::FakeClock clock;
  platform::ScopedClockOverride use_clock(&clock);
  RecordingReport report;
  report.on_yield = [&] { clock.AdvanceMs(60'000); };
  EXPECT_EQ(ImportPdfPages(Request(dir.File("doc.pdf"), converter), report).end, PdfImportEnd::NoImages);
  EXPECT_EQ(testing::ReadBytes(count), "run\n");
}

TEST_F(PdfImportTest, AConverterFillingTheFolderBeyondItsCapIsEnded) {
  const std::string converter =
      FakeConverter(dir, "head -c 100000 /dev/zero > \"$3-1_1.png\"; exec sleep 30");
  RecordingReport report;
  PdfImportRequest request = Request(dir.File("doc.pdf"), converter);
  request.folder_cap_bytes = 50'000;
  const PdfImportResult result = ImportPdfPages(request, report);
  EXPECT_EQ(result.end, PdfImportEnd::NoImages);
  EXPECT_TRUE(result.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(request.image_folder));
}

TEST_F(PdfImportTest, ANewImportAlternatesFoldersAndAFailureKeepsThePagesOnView) {
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  testing::ScopedEnv cache("XDG_CACHE_HOME", dir.path());
  const std::string pdf = dir.File("shown.pdf");
  testing::WriteImagePdf(pdf, 2);
  RunFolders folders;
  const std::string first = PdfImageFolder(folders);
  ASSERT_NE(first.find("/FLPDF"), std::string::npos);
  RecordingReport report;
  PdfImportRequest request = Request(pdf);
  request.image_folder = first;
  const PdfImportResult shown = ImportPdfPages(request, report);
  ASSERT_EQ(shown.end, PdfImportEnd::Converted) << report.output;
  folders.PdfPageFolder = first;

  const std::string second = PdfImageFolder(folders);
  EXPECT_NE(second, first);
  EXPECT_NE(second.find("/FLPDFb"), std::string::npos);
  request.image_folder = second;
  request.pdf_path = dir.File("missing.pdf");
  RecordingReport failed;
  EXPECT_EQ(ImportPdfPages(request, failed).end, PdfImportEnd::NoImages);
  for (const std::string& page : shown.pages) EXPECT_TRUE(testing::Exists(page)) << page;

  folders.PdfPageFolder = second;
  EXPECT_EQ(PdfImageFolder(folders), first);
}

}  // namespace
}  // namespace folivant
