#include "containers/backends/pdf_import.h"

#include <filesystem>
#include <system_error>

#include "app/work_folders.h"
#include "containers/backends/pdf_converter_run.h"
#include "containers/backends/pdf_image_names.h"
#include "containers/free_space_message.h"
#include "containers/known_reads.h"
#include "platform/free_space.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr const char* kCrLf = "\r\n";
// A complex converter smaller than this is taken for one without the
// complex mode, and the hint names where to get one.
constexpr std::uintmax_t kFullComplexConverterBytes = 1'000'000;

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

// The suggestion after a failed standard run: a fixed text, in Spanish for
// the Spanish interface and in English for every other.
std::string ComplexModeHint() {
  return LanguageCatalogue().GetLanguageSelected() == 1 ? "\u00BFHas probado seleccionando Complex PDFtoHTML? "
                                                        : "Have you tried selecting Complex PDFtoHTML? ";
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string PaddedTo(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

PdfImportResult Abandon(const PdfImportRequest& request, PdfImportReport& report, PdfImportEnd end) {
  DeleteWorkFolderTree(request.image_folder);
  report.SetProgress("");
  PdfImportResult result;
  result.end = end;
  return result;
}

// The same command again with its output kept for the report, bounded in
// time and cancellable, so a converter that hangs cannot hold the window.
std::string AppendDiagnostic(const PdfImportRequest& request, const PdfConverterCommand& command,
                             PdfImportReport& report) {
  DeleteFilesInWorkFolder(request.image_folder);
  PdfConverterWatch watch;
  watch.stop = [&] { return report.StopRequested(); };
  watch.yield = [&] { report.Yield(); };
  watch.time_limit_ms = request.diagnostic_limit_ms;
  watch.folder = request.image_folder;
  watch.folder_cap_bytes = request.folder_cap_bytes;
  const PdfConverterResult run = RunPdfConverter(command, watch);
  std::string lines = kCrLf;
  std::size_t start = 0;
  while (start < run.output.size()) {
    std::size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines += line + kCrLf;
    start = end + 1;
  }
  report.AppendOutput(lines);
  return run.output;
}

}  // namespace

std::string PdfOutputBaseName(const std::string& pdf_path) {
  std::string stem = std::filesystem::path(pdf_path).stem().string();
  stem.erase(0, stem.find_first_not_of('.'));
  if (stem.empty()) return "pdf";
  return FitFileName(stem, kPdfOutputBaseMaxBytes);
}

std::string PdfImageFolder(const RunFolders& folders) {
  const std::string first = GetTempWorkFolder("FLPDF", false);
  if (!first.empty() && !folders.PdfPageFolder.empty() && folders.PdfPageFolder == first) {
    return GetTempWorkFolder("FLPDFb", false);
  }
  return first;
}

PdfImportResult ImportPdfPages(const PdfImportRequest& request, PdfImportReport& report) {
  PdfImportResult result;
  if (request.image_folder.empty()) return result;
  CreateFolderPath(request.image_folder);
  DeleteFilesInWorkFolder(request.image_folder);
  // The pictures written come to about what the PDF holds, so its size is
  // the space expected; a disk too full for it is told before any run.
  // The size the opening gate read on a worker, when it did: the PDF's
  // mount is not asked again here, on the interface thread.
  std::error_code size_error;
  const PreRead* known = KnownRead(request.pdf_path);
  const std::uintmax_t pdf_bytes =
      known != nullptr ? known->size : std::filesystem::file_size(request.pdf_path, size_error);
  if (const auto shortage = platform::FreeSpaceShortage(request.image_folder, size_error ? 0 : pdf_bytes)) {
    report.AppendOutput(FreeSpaceShortageText(*shortage) + kCrLf);
    return Abandon(request, report, PdfImportEnd::NoImages);
  }

  report.SetProgress("");
  report.ConverterRunning(true);
  report.AppendOutput((request.complex_mode ? std::string("Complex PDFtoHTML") : std::string("PDFtoHTML")) + ": " +
                      request.converter + kCrLf + Text("FRMPDF_EXTRACTINGFROM") + FileName(request.pdf_path) + kCrLf);

  const PdfConverterCommand command =
      MakePdfConverterCommand(request.converter, request.complex_mode, request.pdf_path,
                              request.image_folder + PdfOutputBaseName(request.pdf_path), request.max_pages);
  // A complex converter without its package's page renderer beside it
  // cannot render pages: nothing runs, and the complex mode goes off.
  const bool no_renderer = request.complex_mode && command.program.empty();
  PdfConverterWatch watch;
  watch.stop = [&] { return report.StopRequested(); };
  watch.yield = [&] { report.Yield(); };
  watch.folder = request.image_folder;
  watch.folder_cap_bytes = request.folder_cap_bytes;
  const PdfConverterResult run = no_renderer ? PdfConverterResult{} : RunPdfConverter(command, watch);
  report.ConverterRunning(false);
  if (run.end == PdfConverterEnd::Stopped || report.StopRequested()) {
    return Abandon(request, report, PdfImportEnd::Stopped);
  }

  const bool normalized = NormalizePdfImageNames(
      request.image_folder, [&] {
        report.Yield();
        return report.StopRequested();
      },
      [&](int done, int count, int page_width) {
        report.SetProgress(Text("FRMPDF_LABELPROGRESO2") + PaddedTo(done, page_width) + "/" +
                           PaddedTo(count, page_width));
      });
  if (!normalized || report.StopRequested()) return Abandon(request, report, PdfImportEnd::Stopped);

  report.SetProgress("");
  // A converter ended for its size leaves a partial set of pictures: no pages.
  std::vector<std::string> names;
  if (run.end == PdfConverterEnd::Finished) names = ListPdfPageImages(request.image_folder);
  report.AppendOutput(kCrLf + Text("FRMPDF_LABELPROGRESO") + std::to_string(names.size()));

  if (!names.empty()) {
    if (names.size() > request.max_pages) names.resize(request.max_pages);
    result.end = PdfImportEnd::Converted;
    for (const std::string& name : names) result.pages.push_back(request.image_folder + name);
    return result;
  }

  std::string diagnostic;
  if (run.end == PdfConverterEnd::Finished && run.elapsed_ms < kPdfQuickFailureMs) {
    diagnostic = AppendDiagnostic(request, command, report);
    if (report.StopRequested()) return Abandon(request, report, PdfImportEnd::Stopped);
  }
  std::string tail = kCrLf + Text("FRMPDF_NOIMAGESEXTRACTED");
  if (!request.complex_mode) {
    tail += std::string(kCrLf) + ComplexModeHint() + kCrLf;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(request.complex_converter, error);
    if (error || size < kFullComplexConverterBytes) tail += Text("FRMPDF_PDFTOHTMLLINK") + kCrLf;
  }
  // A program without the complex mode's options answers them with its usage text.
  const auto usage = [&](const std::string& output) {
    return output.find("Usage: pdftohtml [options]") != std::string::npos ||
           output.find("Usage: pdftoppm [options]") != std::string::npos;
  };
  if (request.complex_mode && (no_renderer || usage(run.output) || usage(diagnostic))) {
    result.complex_unavailable = true;
    tail += std::string(kCrLf) + kCrLf + Text("FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE") + kCrLf +
            Text("FRMPDF_PDFTOHTMLLINK") + kCrLf;
  }
  report.AppendOutput(tail);
  PdfImportResult ended = Abandon(request, report, PdfImportEnd::NoImages);
  ended.complex_unavailable = result.complex_unavailable;
  return ended;
}

}  // namespace folivant
