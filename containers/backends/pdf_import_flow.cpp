#include "containers/backends/pdf_import_flow.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/work_folders.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFolderPart;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kRetryPauseMs = 1000;

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

PdfImportFlow::PdfImportFlow(PdfImportWindow& window, ConfigStore& config, PdfImportSettings settings)
    : window_(window), config_(config), settings_(std::move(settings)) {}

void PdfImportFlow::Activate() {
  if (activated_) return;
  activated_ = true;
  RunPdfImport();
}

void PdfImportFlow::RunPdfImport() {
  if (running_) return;
  running_ = true;
  do {
    window_.ClearOutput();
    converting_ = true;
    close_requested_ = false;
    retry_requested_ = false;
    converter_change_requested_ = false;
    ConvertPdfWithPdftohtml();
    converting_ = false;
    window_.Yield();
    if (close_requested_) {
      running_ = false;
      window_.CloseWindow();
      return;
    }
    if (retry_requested_) {
      if (converter_change_requested_) BrowseForPdftohtml(chosen_converter_);
      window_.Pause(kRetryPauseMs);
    }
    window_.ResetPointers();
  } while (retry_requested_);
  running_ = false;
  if (settings_.start_page != 1) window_.CloseWindow();
}

void PdfImportFlow::Cancelling() { window_.AppendOutput(kCrLf + Text("FRMPDF_CANCELLING")); }

void PdfImportFlow::CheckBoxCommonDialog_Click(bool ticked) {
  if (!activated_) return;
  config_.ChangeLine(CfgUseComplexPdfConverter, ticked ? "1" : "0");
  if (converting_) {
    retry_requested_ = true;
    window_.SetControlsEnabled(kPdfAllControls, false);
    Cancelling();
    return;
  }
  window_.RunLater([this] { RunPdfImport(); });
}

void PdfImportFlow::Command1_Click(int index) {
  if (!activated_) return;
  if (converting_) {
    retry_requested_ = true;
    converter_change_requested_ = true;
    chosen_converter_ = index;
    // The buttons stay: another one may still be chosen before the
    // converter has ended.
    window_.SetControlsEnabled(kPdfModeBox | kPdfCancel, false);
    Cancelling();
    return;
  }
  BrowseForPdftohtml(index);
  window_.RunLater([this] { RunPdfImport(); });
}

void PdfImportFlow::cmdCancelar_Click() {
  if (converting_) {
    window_.SetControlsEnabled(kPdfCancel, false);
    close_requested_ = true;
    Cancelling();
    return;
  }
  window_.CloseWindow();
}

std::string PdfImportFlow::BrowseStartFolder(int kind) const {
  if (config_.Line(CfgNoRememberedFolders) == "1") return settings_.program_folder;
  const std::string& standard = config_.Line(CfgPdfToHtmlPath);
  const std::string& complex_converter = config_.Line(CfgComplexPdfToHtmlPath);
  std::string folder;
  if (kind == 0 || (kind == 2 && !standard.empty())) folder = GetFolderPart(standard);
  if (kind == 1 || (kind == 2 && !complex_converter.empty())) folder = GetFolderPart(complex_converter);
  return folder;
}

std::string PdfImportFlow::BrowseForPdftohtml(int kind) {
  const std::string chosen = window_.BrowseForConverter(kind, BrowseStartFolder(kind));
  if (!chosen.empty()) {
    ConfigStore& config = config_;
    if (kind == 0 || kind == 2) config.ChangeLine(CfgPdfToHtmlPath, chosen);
    if (kind == 1 || kind == 2) config.ChangeLine(CfgComplexPdfToHtmlPath, chosen);
  }
  window_.ShowConverterPaths(config_.Line(CfgPdfToHtmlPath), config_.Line(CfgComplexPdfToHtmlPath));
  return chosen;
}

void PdfImportFlow::ConvertPdfWithPdftohtml() {
  ConfigStore& config = config_;
  window_.SetControlsEnabled(kPdfAllControls, true);
  // Converters installed beside the program come first; the one found on
  // the PATH serves both modes.
  const std::string program_folder = AddTrailingBackslash(settings_.program_folder);
  const std::string standard_beside = program_folder + "pdftohtml";
  const std::string standard_below = program_folder + "PDFtoHTML_Std/pdftohtml";
  const std::string complex_below = program_folder + "PDFtoHTML_Complex/pdftohtml";
  // PATH is searched once for the window, by the window: a folder of PATH
  // on a share that does not answer must not hold it.
  if (!converter_on_path_) {
    converter_on_path_ = window_.FindOnPath("pdftohtml");
    if (!converter_on_path_ || StopRequested()) return;
  }
  const std::string& converter_on_path = *converter_on_path_;
  // Every candidate is asked at once, by the window: a converter remembered
  // on a mount that does not answer must not hold the window.
  std::vector<std::string> candidates = {config.Line(CfgPdfToHtmlPath), config.Line(CfgComplexPdfToHtmlPath),
                                         converter_on_path};
  if (!program_folder.empty()) candidates.insert(candidates.end(), {standard_beside, standard_below, complex_below});
  const std::optional<std::vector<bool>> answered = window_.RegularFiles(candidates);
  if (!answered || StopRequested()) return;
  std::map<std::string, bool> regular;
  for (std::size_t i = 0; i < candidates.size() && i < answered->size(); ++i) regular[candidates[i]] = (*answered)[i];
  const auto is_regular = [&regular](const std::string& path) {
    const auto found = regular.find(path);
    return found != regular.end() && found->second;
  };

  if (!is_regular(config.Line(CfgPdfToHtmlPath))) {
    std::string found;
    for (const std::string& candidate : {standard_beside, standard_below}) {
      if (found.empty() && !program_folder.empty() && is_regular(candidate)) found = candidate;
    }
    if (found.empty() && is_regular(converter_on_path)) found = converter_on_path;
    if (!found.empty()) config.ChangeLine(CfgPdfToHtmlPath, found);
  }
  if (!is_regular(config.Line(CfgComplexPdfToHtmlPath)) && !program_folder.empty() && is_regular(complex_below)) {
    config.ChangeLine(CfgComplexPdfToHtmlPath, complex_below);
  }
  const bool has_standard = is_regular(config.Line(CfgPdfToHtmlPath));
  const bool has_complex = is_regular(config.Line(CfgComplexPdfToHtmlPath));
  // Filling one from the other is for this run only: not marked as changed.
  if (has_standard && !has_complex) config.ConfigLines[CfgComplexPdfToHtmlPath] = config.Line(CfgPdfToHtmlPath);
  if (!has_standard && has_complex) config.ConfigLines[CfgPdfToHtmlPath] = config.Line(CfgComplexPdfToHtmlPath);
  if (!has_standard && !has_complex) {
    window_.ShowConverterMissing();
    // The window has found what was chosen to be a regular file.
    const std::string chosen = BrowseForPdftohtml(2);
    if (!chosen.empty()) regular[chosen] = true;
  }
  window_.ShowConverterPaths(config.Line(CfgPdfToHtmlPath), config.Line(CfgComplexPdfToHtmlPath));

  if (!is_regular(config.Line(CfgPdfToHtmlPath))) {
    window_.AppendOutput(Text("FRMPDF_PDFTOHTMLNECCESARY2"));
    return;
  }
  PdfImportRequest request;
  request.pdf_path = settings_.pdf_path;
  request.complex_mode = config.Line(CfgUseComplexPdfConverter) != "0";
  request.converter = config.Line(request.complex_mode ? CfgComplexPdfToHtmlPath : CfgPdfToHtmlPath);
  request.complex_converter = config.Line(CfgComplexPdfToHtmlPath);
  request.image_folder = window_.ImageFolder();
  if (request.image_folder.empty()) {
    window_.AppendOutput(Text("FRMPDF_NOIMAGESEXTRACTED"));
    window_.SetCancelCaption(Text("CLOSE"));
    return;
  }

  const PdfImportResult result = ImportPdfPages(request, window_);
  switch (result.end) {
    case PdfImportEnd::Stopped:
      return;
    case PdfImportEnd::NoImages:
      if (result.complex_unavailable) config.ChangeLine(CfgUseComplexPdfConverter, "0");
      window_.SetCancelCaption(Text("CLOSE"));
      return;
    case PdfImportEnd::Converted:
      window_.SetCancelCaption(Text("CLOSE"));
      window_.ShowPages(result.pages, request.image_folder);
      shown_ = true;
      return;
  }
}

}  // namespace folivant
