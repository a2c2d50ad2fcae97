#include "containers/backends/pdf_import.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "app/work_folders.h"
#include "containers/backends/pdf_converter_run.h"
#include "containers/backends/pdf_image_names.h"
#include "platform/clock.h"
#include "platform/free_space.h"
#include "platform/fs_fault.h"
#include "platform/utf8.h"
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

// A line of a fake converter's script that puts its last argument, the
// output base, in $base.
constexpr const char* kLastArgument = "for base; do :; done\n";

void WriteScript(const std::string& path, const std::string& body) {
  testing::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// An executable script standing in for the converter, and the same script
// as the page renderer beside it, which the complex mode runs.
std::string FakeConverter(const TempDir& dir, const std::string& body) {
  WriteScript(dir.File("pdftoppm"), body);
  const std::string path = dir.File("converter.sh");
  WriteScript(path, body);
  return path;
}

// A JPEG file's pixels in grey, one byte each, row by row (through djpeg).
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::string pixels;
};

GreyPicture DecodeGrey(const std::string& jpeg) {
  QProcess djpeg;
  djpeg.setStandardInputFile(QProcess::nullDevice());
  djpeg.start("djpeg", {"-grayscale", "-pnm", QString::fromStdString(jpeg)});
  GreyPicture picture;
  if (!djpeg.waitForFinished(30'000)) return picture;
  std::istringstream pgm(djpeg.readAllStandardOutput().toStdString());
  std::string magic;
  int max_value = 0;
  pgm >> magic >> picture.width >> picture.height >> max_value;
  pgm.get();
  picture.pixels.assign(std::istreambuf_iterator<char>(pgm), {});
  if (magic != "P5" || max_value != 255 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    return {};
  }
  return picture;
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
  void ExpectConvertedInBothModes(const std::string& pdf, std::size_t pages) {
    for (bool complex_mode : {false, true}) {
      RecordingReport report;
      PdfImportRequest request = Request(pdf);
      request.complex_mode = complex_mode;
      const PdfImportResult result = ImportPdfPages(request, report);
      EXPECT_EQ(result.end, PdfImportEnd::Converted) << complex_mode << ": " << report.output;
      EXPECT_EQ(result.pages.size(), pages) << complex_mode;
    }
  }
  TempDir dir;
};

// The PDF's size plus the floor must be free on the image folder's disk;
// short of that, nothing runs and the reader is told why, in the language
// of the interface (German here).
TEST_F(PdfImportTest, RefusedBeforeAnyRunWhenTheDiskIsShort) {
  LanguageCatalogue().SetLanguageSelected(5);
  const CLanguage& german = LanguageCatalogue();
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
    constexpr std::uint64_t kMb = 1 << 20;
    const std::string told = german.GetString("MSGBOX_NOFREESPACE") + " " + dir.File("FLPDF1/") + ": " +
                             std::to_string((needed + kMb - 1) / kMb) + " " + german.GetString("MSGBOX_MBNEEDED") +
                             ", " + std::to_string(free / kMb) + " " + german.GetString("MSGBOX_MBFREE") + ".";
    EXPECT_NE(report.output.find(told), std::string::npos) << report.output;
    EXPECT_EQ(report.output.find("Not enough"), std::string::npos) << report.output;
    EXPECT_FALSE(std::filesystem::exists(ran));
    EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
  }
  LanguageCatalogue().SetLanguageSelected(0);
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
    // The standard mode extracts each page's picture, the complex mode
    // renders each page whole.
    const std::string first = complex_mode ? "twelve-01.jpg" : "twelve-01_1.png";
    const std::string second = complex_mode ? "twelve-02.jpg" : "twelve-02_1.png";
    const std::string last = complex_mode ? "twelve-12.jpg" : "twelve-12_1.png";
    EXPECT_EQ(result.pages.front(), request.image_folder + first);
    EXPECT_EQ(result.pages[1], request.image_folder + second);
    EXPECT_EQ(result.pages.back(), request.image_folder + last);
    for (const std::string& page : result.pages) EXPECT_TRUE(testing::Exists(page)) << page;
    EXPECT_TRUE(ListPdfPageImages(request.image_folder).size() == 12u);
    EXPECT_NE(report.output.find("twelve.pdf"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(request.image_folder)) {
      EXPECT_NE(entry.path().extension(), ".html") << entry.path();
    }
  }
}

// The pictures are named after the PDF, but never with a leading dot: the
// page lists leave hidden files out.
TEST_F(PdfImportTest, APdfNamedWithALeadingDotGivesVisiblePictures) {
  const struct {
    const char* pdf;
    const char* first_page;
  } cases[] = {
      {".doc.pdf", "doc-1_1.png"},
      {".z.PDF", "z-1_1.png"},
      {"..two.pdf", "two-1_1.png"},
      {".pdf", "pdf-1_1.png"},
      {"..pdf", "pdf-1_1.png"},
      {"a.b.pdf", "a.b-1_1.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf);
    const std::string pdf = dir.File(c.pdf);
    testing::WriteImagePdf(pdf, 2);
    RecordingReport report;
    const PdfImportRequest request = Request(pdf);
    const PdfImportResult result = ImportPdfPages(request, report);
    ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
    ASSERT_EQ(result.pages.size(), 2u);
    EXPECT_EQ(result.pages.front(), request.image_folder + c.first_page);
    for (const auto& entry : std::filesystem::directory_iterator(request.image_folder)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }
}

using folivant::testing::Repeat;

const std::string kJa = "\xE3\x81\x82";  // one Japanese character, three bytes

// "~" and twelve hexadecimal digits end a name fitted to the room.
bool EndsWithHashMark(const std::string& name) {
  if (name.size() < 13 || name[name.size() - 13] != '~') return false;
  for (std::size_t i = name.size() - 12; i < name.size(); ++i) {
    if (std::string_view("0123456789abcdef").find(name[i]) == std::string_view::npos) return false;
  }
  return true;
}

// The name the converter writes under leaves room in every file name for
// its longest addition, "-9999_99999.png"; names that fit keep today's
// base, leading dots dropped.
TEST(PdfOutputBaseName, KeepsShortNamesAndFitsLongOnesToTheConvertersRoom) {
  ASSERT_EQ(kPdfOutputBaseMaxBytes + std::string("-9999_99999.png").size(), kFileNameMaxBytes);
  struct Case {
    std::string pdf;
    std::string base;  // empty: fitted (checked below)
  };
  const Case cases[] = {
      {"/books/doc.pdf", "doc"},
      {".doc.pdf", "doc"},
      {".z.PDF", "z"},
      {"..two.pdf", "two"},
      {".pdf", "pdf"},
      {"..pdf", "pdf"},
      {"a.b.pdf", "a.b"},
      {"noextension", "noextension"},
      {Repeat("a", 240) + ".pdf", Repeat("a", 240)},           // 244 bytes: the longest kept
      {"." + Repeat("a", 240) + ".pdf", Repeat("a", 240)},     // 245 bytes, less its dot
      {Repeat(kJa, 80) + ".pdf", Repeat(kJa, 80)},              // 244 bytes
      {Repeat("a", 241) + ".pdf", ""},
      {Repeat("a", 246) + ".pdf", ""},                          // 250 bytes
      {Repeat("a", 251) + ".pdf", ""},                          // 255 bytes
      {Repeat(kJa, 83) + "ab.pdf", ""},                         // 255 bytes
      {"a" + Repeat(kJa, 82) + ".pdf", ""},                     // 251 bytes
      {"ab" + Repeat(kJa, 81) + ".pdf", ""},                    // 249 bytes
      {"\xF0\x9F\x98\x80" + Repeat(kJa, 82) + ".pdf", ""},      // 254 bytes, a four-byte character first
      {Repeat("a", 230) + "." + Repeat("b", 20) + ".pdf", ""},  // a dot inside the name
      {Repeat("a", 235) + ".vol-1_2.pdf", ""},                  // ends as pictures' names do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf + " (" + std::to_string(c.pdf.size()) + " bytes)");
    const std::string base = PdfOutputBaseName(c.pdf);
    EXPECT_LE(base.size(), kPdfOutputBaseMaxBytes);
    EXPECT_TRUE(platform::IsValidUtf8(base)) << base;
    EXPECT_NE(base.front(), '.');
    if (!c.base.empty()) {
      EXPECT_EQ(base, c.base);
      continue;
    }
    // Fitted: a start of the name cut between characters, then the mark of
    // the whole name (and the name's last short ".part", when it has one).
    std::string stem = std::filesystem::path(c.pdf).stem().string();
    stem.erase(0, stem.find_first_not_of('.'));
    const std::size_t mark = base.rfind('~');
    ASSERT_NE(mark, std::string::npos) << base;
    EXPECT_TRUE(EndsWithHashMark(base.substr(0, mark + 13))) << base;
    EXPECT_EQ(base.substr(mark + 13), stem.substr(stem.size() - (base.size() - mark - 13))) << base;
    EXPECT_EQ(stem.compare(0, mark, base, 0, mark), 0) << base;
    EXPECT_GE(mark, kPdfOutputBaseMaxBytes - 13 - 16 - 3) << "no more is cut than the room asks";
    EXPECT_TRUE(platform::IsValidUtf8(base.substr(0, mark))) << base;
  }
  // Exact results where the cut falls inside a character: whole characters only.
  EXPECT_EQ(PdfOutputBaseName(Repeat(kJa, 83) + "ab.pdf").substr(0, 225), Repeat(kJa, 75));
  EXPECT_EQ(PdfOutputBaseName(Repeat(kJa, 83) + "ab.pdf").size(), 225u + 13u);
  EXPECT_EQ(PdfOutputBaseName(Repeat("a", 246) + ".pdf").substr(0, 228), Repeat("a", 227) + "~");

  // Every length from 240 to 255 bytes, ASCII and UTF-8 with the cut at
  // each place in a character: within the room, whole characters, the same
  // name the same base, and two names that differ only past the cut apart.
  for (std::size_t length = 240; length <= kFileNameMaxBytes; ++length) {
    for (std::size_t lead = 0; lead < 3; ++lead) {
      for (const bool japanese : {false, true}) {
        const std::string piece = japanese ? kJa : "a";
        const std::size_t room = length - lead - 5;  // less the lead, the last letter and ".pdf"
        if (room % piece.size() != 0) continue;
        const std::string start = Repeat("x", lead) + Repeat(piece, room / piece.size());
        const std::string one = start + "1.pdf";
        const std::string two = start + "2.pdf";
        ASSERT_EQ(one.size(), length);
        SCOPED_TRACE(one);
        const std::string base = PdfOutputBaseName(one);
        EXPECT_LE(base.size(), kPdfOutputBaseMaxBytes);
        EXPECT_TRUE(platform::IsValidUtf8(base)) << base;
        EXPECT_EQ(PdfOutputBaseName(one), base);
        if (length - 4 <= kPdfOutputBaseMaxBytes) {
          EXPECT_EQ(base, one.substr(0, length - 4));
        } else {
          EXPECT_TRUE(EndsWithHashMark(base)) << base;
          EXPECT_NE(PdfOutputBaseName(two), base);
        }
      }
    }
  }
}

// A PDF named as long as a file name can be, with more pages than two
// digits number: every page is found, in page order, through the real
// converter and the real page renderer.
TEST_F(PdfImportTest, APdfWithANameNearTheLimitConvertsEveryPage) {
  testing::ScopedEnv home("HOME", dir.path());
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  testing::ScopedEnv cache("XDG_CACHE_HOME", dir.path());
  const int kPages = 120;
  struct Case {
    std::string name;
    bool complex_mode;
  };
  const Case cases[] = {
      {Repeat("a", 246) + ".pdf", false},       // 250 bytes
      {Repeat(kJa, 83) + "ab.pdf", false},      // 255 bytes
      {Repeat(kJa, 83) + "ab.pdf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.complex_mode ? ", complex mode" : ""));
    ASSERT_LE(c.name.size(), kFileNameMaxBytes);
    const std::string pdf = dir.File(c.name);
    testing::WriteImagePdf(pdf, kPages);
    RecordingReport report;
    PdfImportRequest request = Request(pdf);
    request.image_folder = PdfImageFolder(RunFolders{});
    ASSERT_NE(request.image_folder.find(dir.path()), std::string::npos) << request.image_folder;
    request.complex_mode = c.complex_mode;
    const PdfImportResult result = ImportPdfPages(request, report);
    ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
    ASSERT_EQ(result.pages.size(), static_cast<std::size_t>(kPages)) << report.output;
    const std::string base = request.image_folder + PdfOutputBaseName(pdf);
    for (int p = 1; p <= kPages; ++p) {
      const std::string& page = result.pages[static_cast<std::size_t>(p - 1)];
      const std::string number = (p < 10 ? "00" : p < 100 ? "0" : "") + std::to_string(p);
      EXPECT_EQ(page, base + "-" + number + (c.complex_mode ? ".jpg" : "_1.png"));
      EXPECT_TRUE(testing::Exists(page)) << page;
    }
    DeleteWorkFolderTree(request.image_folder);
  }
}

// The red and green of the picture file at `path` at its middle, read by
// bytes; nullopt when it does not decode.
std::optional<std::pair<int, int>> MiddleRedGreen(const std::string& path) {
  const QImage picture = QImage::fromData(QByteArray::fromStdString(testing::ReadBytes(path)));
  if (picture.isNull()) return std::nullopt;
  const QRgb pixel = picture.pixel(picture.width() / 2, picture.height() / 2);
  return std::make_pair(qRed(pixel), qGreen(pixel));
}

// A PDF named with Latin-1, CP437 or Shift-JIS bytes, a lone continuation
// byte, an overlong sequence or valid UTF-8, and one inside a folder so
// named, converts in both modes: every page, in page order, under the name
// made from the PDF's, and nothing else is left in the image folder.
TEST_F(PdfImportTest, APdfNamedWithAnyBytesConvertsEveryPageInOrder) {
  const std::string names[] = {"caf\xE9", "\x82t\x82", "\x93\xfa\x96\x7b", "a\x80z", "x\xC0\xAFy", "caf\xC3\xA9"};
  constexpr int kPages = 3;
  for (const std::string& name : names) {
    for (const std::string& pdf : {dir.File(name + ".pdf"), dir.File(name) + "/doc.pdf"}) {
      std::filesystem::create_directories(std::filesystem::path(pdf).parent_path());
      testing::WriteImagePdf(pdf, kPages);
      for (const bool complex_mode : {false, true}) {
        SCOPED_TRACE(pdf + (complex_mode ? ", complex mode" : ""));
        RecordingReport report;
        PdfImportRequest request = Request(pdf);
        request.complex_mode = complex_mode;
        const PdfImportResult result = ImportPdfPages(request, report);
        ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
        ASSERT_EQ(result.pages.size(), static_cast<std::size_t>(kPages)) << report.output;
        const std::string stem = std::filesystem::path(pdf).stem().string();
        EXPECT_EQ(PdfOutputBaseName(pdf), stem);
        for (int p = 0; p < kPages; ++p) {
          const std::string& page = result.pages[static_cast<std::size_t>(p)];
          const std::string number = std::to_string(p + 1);
          EXPECT_EQ(page, request.image_folder + stem + "-" + number + (complex_mode ? ".jpg" : "_1.png"));
          // Page p's picture: red p * 37, green 255 - p * 11 (ImagePdf).
          const std::optional<std::pair<int, int>> colour = MiddleRedGreen(page);
          ASSERT_TRUE(colour.has_value()) << page;
          EXPECT_NEAR(colour->first, p * 37, 12) << page;
          EXPECT_NEAR(colour->second, 255 - p * 11, 12) << page;
        }
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(request.image_folder)) {
          left.insert(entry.path().string());
        }
        EXPECT_EQ(left, std::set<std::string>(result.pages.begin(), result.pages.end()));
        DeleteWorkFolderTree(request.image_folder);
      }
    }
  }
}

TEST_F(PdfImportTest, AHostileNameConvertsWithoutRunningAnything) {
  const std::string hostile = "a\";touch x;\".pdf";
  const std::string pdf = dir.File(hostile);
  testing::WriteImagePdf(pdf, 3);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ExpectConvertedInBothModes(pdf, 3);
  std::filesystem::current_path(before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1/x")));
}

TEST_F(PdfImportTest, ANameLikeAnOptionIsReadAsAFile) {
  // "-q" is an option of both programs.
  const std::string pdf = "-q";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  testing::WriteImagePdf(pdf, 2);
  ExpectConvertedInBothModes(pdf, 2);
  std::filesystem::current_path(before);
}

// Only the pages a document can list are converted: the converter is told
// the last page to read, so a PDF of many pages never writes pictures for
// pages past it.
TEST_F(PdfImportTest, TheConverterReadsNoPagePastTheListedPages) {
  const std::string pdf = dir.File("twelve.pdf");
  testing::WriteImagePdf(pdf, 12);
  for (bool complex_mode : {false, true}) {
    SCOPED_TRACE(complex_mode);
    RecordingReport report;
    PdfImportRequest request = Request(pdf);
    request.complex_mode = complex_mode;
    request.max_pages = 5;
    const PdfImportResult result = ImportPdfPages(request, report);
    ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
    ASSERT_EQ(result.pages.size(), 5u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(request.image_folder)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 5u) << "nothing is written for pages past the fifth";
  }

  // By default both programs are asked for the pages a document lists.
  const std::string arguments = dir.File("arguments");
  const std::string converter = FakeConverter(dir, "printf '%s\\n' \"$@\" > '" + arguments + "'");
  for (bool complex_mode : {false, true}) {
    SCOPED_TRACE(complex_mode);
    RecordingReport report;
    PdfImportRequest request = Request(pdf, converter);
    request.complex_mode = complex_mode;
    ImportPdfPages(request, report);
    const std::string told = testing::ReadBytes(arguments);
    EXPECT_NE(told.find("\n-f\n1\n-l\n" + std::to_string(kMaxPdfPages) + "\n"), std::string::npos) << told;
    EXPECT_NE(told.find(pdf + "\n"), std::string::npos) << told;
  }
}

// The complex mode shows a page as it prints: a PDF of text and drawings,
// which has no picture for the standard mode to extract, gives every page
// with its text in place.
TEST_F(PdfImportTest, TheComplexModeRendersWholePagesWithTheirText) {
  if (!std::filesystem::exists("/usr/bin/djpeg")) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  const std::string pdf = dir.File("text.pdf");
  testing::WriteBytes(pdf, testing::TextPdf(3));
  RecordingReport standard;
  EXPECT_EQ(ImportPdfPages(Request(pdf), standard).end, PdfImportEnd::NoImages) << standard.output;

  RecordingReport report;
  PdfImportRequest request = Request(pdf);
  request.complex_mode = true;
  const PdfImportResult result = ImportPdfPages(request, report);
  ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
  ASSERT_EQ(result.pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const std::string& page = result.pages[static_cast<std::size_t>(p)];
    EXPECT_EQ(page, request.image_folder + "text-" + std::to_string(p + 1) + ".jpg");
    const GreyPicture picture = DecodeGrey(page);
    ASSERT_GT(picture.width, 0) << page;
    // Dark pixels are the text's (the rectangle is mid-grey): enough of
    // them, all left of the rectangle, centred on the line of this page.
    const double pixels_per_point = picture.height / 200.0;
    std::size_t dark = 0;
    double row_sum = 0;
    int rightmost = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (static_cast<unsigned char>(picture.pixels[static_cast<std::size_t>(y * picture.width + x)]) >= 64) continue;
        ++dark;
        row_sum += y;
        rightmost = std::max(rightmost, x);
      }
    }
    ASSERT_GT(dark, 1000u) << page;
    const double mean_row = row_sum / static_cast<double>(dark) / pixels_per_point;
    EXPECT_GT(mean_row, testing::TextPdfBaseline(p) - 29) << page;
    EXPECT_LT(mean_row, testing::TextPdfBaseline(p)) << page;
    EXPECT_LT(rightmost, 150 * pixels_per_point) << page;
  }
}

TEST_F(PdfImportTest, WithoutAWorkingPageRendererTheComplexModeIsUnavailable) {
  struct Case {
    const char* name;
    const char* renderer;  // the script beside the converter, or nullptr for none
  } cases[] = {
      {"no renderer beside the converter", nullptr},
      {"a renderer answering with its usage",
       "echo 'Usage: pdftoppm [options] [PDF-file [PPM-file-prefix]]' >&2; exit 99"},
  };
  for (const Case& c : cases) {
    TempDir tools;
    const std::string converter_ran = tools.File("converter-ran");
    const std::string converter = tools.File("pdftohtml");
    WriteScript(converter, "touch '" + converter_ran + "'");
    if (c.renderer != nullptr) WriteScript(tools.File("pdftoppm"), c.renderer);
    RecordingReport report;
    PdfImportRequest request = Request(dir.File("doc.pdf"), converter);
    request.complex_mode = true;
    const PdfImportResult result = ImportPdfPages(request, report);
    EXPECT_EQ(result.end, PdfImportEnd::NoImages) << c.name;
    EXPECT_TRUE(result.complex_unavailable) << c.name;
    EXPECT_NE(report.output.find(LanguageCatalogue().GetString("FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE")),
              std::string::npos)
        << c.name << ": " << report.output;
    EXPECT_FALSE(std::filesystem::exists(converter_ran)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(request.image_folder)) << c.name;
  }
}

// The folder goes whole, also when the pictures' names are hidden ones (a
// PDF whose name begins with a dot).
TEST_F(PdfImportTest, CancelEndsTheConverterAndDeletesTheFolder) {
  // Writes a first picture after its last argument, the output name, and hangs.
  const std::string converter =
      FakeConverter(dir, "for a; do out=\"$a\"; done; touch \"$out-1_1.png\"; exec sleep 30");
  for (const auto& [name, complex_mode] : {std::pair{"doc.pdf", false}, std::pair{"doc.pdf", true},
                                           std::pair{".doc.pdf", false}, std::pair{".doc.pdf", true}}) {
    SCOPED_TRACE(std::string(name) + (complex_mode ? ", complex mode" : ""));
    RecordingReport report;
    report.stop = [&] { return report.yields >= 3; };
    PdfImportRequest request = Request(dir.File(name), converter);
    request.complex_mode = complex_mode;
    const PdfImportResult result = ImportPdfPages(request, report);
    EXPECT_EQ(result.end, PdfImportEnd::Stopped);
    EXPECT_TRUE(result.pages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("FLPDF1")));
  }
}

// Whatever an earlier run left in the folder is deleted before the run, so
// that no picture of it becomes a page: hidden and read-only files too.
TEST_F(PdfImportTest, NoFileAnEarlierRunLeftBecomesAPage) {
  const std::string pdf = dir.File("two.pdf");
  testing::WriteImagePdf(pdf, 2);
  const std::string folder = dir.File("FLPDF1/");
  std::filesystem::create_directory(folder);
  for (const char* left : {".two-9_1.png", "old-1_1.png", "read-only-1_1.png"}) {
    testing::WriteBytes(folder + left, "picture of another run");
  }
  ASSERT_EQ(::chmod((folder + "read-only-1_1.png").c_str(), 0444), 0);
  RecordingReport report;
  const PdfImportResult result = ImportPdfPages(Request(pdf), report);
  ASSERT_EQ(result.end, PdfImportEnd::Converted) << report.output;
  EXPECT_EQ(result.pages, (std::vector<std::string>{folder + "two-1_1.png", folder + "two-2_1.png"}));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"two-1_1.png", "two-2_1.png"}));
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
      FakeConverter(dir, std::string(kLastArgument) +
                                "for p in 1 2 3; do for i in 1 2 3 4; do touch \"$base-${p}_$i.png\"; done; done");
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
      FakeConverter(dir, std::string(kLastArgument) + "head -c 100000 /dev/zero > \"$base-1_1.png\"; exec sleep 30");
  RecordingReport report;
  PdfImportRequest request = Request(dir.File("doc.pdf"), converter);
  request.folder_cap_bytes = 50'000;
  const PdfImportResult result = ImportPdfPages(request, report);
  EXPECT_EQ(result.end, PdfImportEnd::NoImages);
  EXPECT_TRUE(result.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(request.image_folder));
}

// The converter's folder is counted by its regular files directly in it,
// read as every folder is (platform/folder_entries.h): a folder the fault
// layer fails counts nothing.
TEST(PdfFolderBytes, CountsTheFilesDirectlyInTheFolderThroughTheFaultLayer) {
  TempDir dir;
  const std::string folder = dir.File("pages");
  std::filesystem::create_directories(folder + "/inner");
  testing::WriteBytes(folder + "/page-1.png", std::string(1000, 'a'));
  testing::WriteBytes(folder + "/page-2.png", std::string(234, 'b'));
  testing::WriteBytes(folder + "/inner/deeper.png", std::string(5000, 'c'));
  testing::WriteBytes(dir.File("outside.png"), std::string(7000, 'd'));
  std::filesystem::create_symlink(dir.File("outside.png"), folder + "/link.png");
  EXPECT_EQ(PdfFolderBytes(folder), 1234u);
  EXPECT_EQ(PdfFolderBytes(dir.File("missing")), 0u);
  for (const platform::FsOp failing : {platform::FsOp::Open, platform::FsOp::Read}) {
    platform::ScopedFsFault fault(
        [&](platform::FsOp op, const std::string& path) { return op == failing && path == folder ? EIO : 0; });
    EXPECT_EQ(PdfFolderBytes(folder), 0u);
  }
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
