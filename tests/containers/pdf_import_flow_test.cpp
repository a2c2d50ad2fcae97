// The PDF import window's behaviour over a recording window: where the
// converter file dialog starts, and which converters are found beside the
// program when the configuration names none.
#include "containers/backends/pdf_import_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "platform/file_kind.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

// Records what the flow asks of its window; no events, no waiting.
class RecordingWindow final : public PdfImportWindow {
 public:
  void AppendOutput(const std::string& text) override { output += text; }
  void SetProgress(const std::string&) override {}
  void Yield() override {}
  bool StopRequested() override { return false; }
  void ClearOutput() override { output.clear(); }
  void SetControlsEnabled(unsigned, bool) override {}
  void SetCancelCaption(const std::string&) override {}
  void ResetPointers() override {}
  void ShowConverterPaths(const std::string&, const std::string&) override {}
  void ShowConverterMissing() override { ++missing_shown; }
  std::string BrowseForConverter(int kind, const std::string& start_folder) override {
    browsed.push_back({kind, start_folder});
    return {};
  }
  std::optional<std::vector<bool>> RegularFiles(const std::vector<std::string>& paths) override {
    asked.push_back(paths);
    if (!answers) return std::nullopt;
    std::vector<bool> regular;
    for (const std::string& path : paths) regular.push_back(platform::IsRegularFile(path));
    return regular;
  }
  std::optional<std::string> FindOnPath(const std::string& name) override {
    searched.push_back(name);
    return on_path;
  }
  void Pause(int) override {}
  void CloseWindow() override {}
  void RunLater(std::function<void()> work) override { work(); }
  void ShowPages(const std::vector<std::string>&, const std::string&) override {}
  std::string ImageFolder() override { return image_folder; }

  struct Browse {
    int kind;
    std::string start_folder;
  };
  bool answers = true;  // false: as when the run is stopped before the answer
  std::optional<std::string> on_path = "";  // what the search of PATH gives
  std::vector<std::string> searched;
  std::vector<std::vector<std::string>> asked;
  std::string output;
  std::vector<Browse> browsed;
  int missing_shown = 0;
  std::string image_folder;
};

// An executable script standing in for a converter.
void WriteConverter(const std::string& path, const std::string& body) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testing::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(PdfImportFlowTest, TheConverterDialogStartsInTheFolderOfItsKind) {
  struct Case {
    const char* no_remembered_folders;  // line 78
    const char* standard;               // line 43
    const char* complex_converter;      // line 220
    int kind;
    const char* start_folder;
  };
  const Case cases[] = {
      {"1", "/opt/std/pdftohtml", "/opt/cx/pdftohtml", 0, "/prog"},
      {"1", "/opt/std/pdftohtml", "/opt/cx/pdftohtml", 1, "/prog"},
      {"1", "", "", 2, "/prog"},
      {"0", "/opt/std/pdftohtml", "/opt/cx/pdftohtml", 0, "/opt/std/"},
      {"", "/opt/std/pdftohtml", "/opt/cx/pdftohtml", 1, "/opt/cx/"},
      {"0", "/opt/std/pdftohtml", "/opt/cx/pdftohtml", 2, "/opt/cx/"},
      {"0", "/opt/std/pdftohtml", "", 2, "/opt/std/"},
      {"0", "", "/opt/cx/pdftohtml", 2, "/opt/cx/"},
      {"0", "", "", 2, ""},
      {"0", "/opt/std/pdftohtml", "", 1, ""},
      {"0", "", "/opt/cx/pdftohtml", 0, ""},
  };
  for (const Case& c : cases) {
    ConfigStore config;
    config.ConfigLines[CfgNoRememberedFolders] = c.no_remembered_folders;
    config.ConfigLines[CfgPdfToHtmlPath] = c.standard;
    config.ConfigLines[CfgComplexPdfToHtmlPath] = c.complex_converter;
    RecordingWindow window;
    PdfImportSettings settings;
    settings.program_folder = "/prog";
    PdfImportFlow flow(window, config, settings);
    flow.BrowseForPdftohtml(c.kind);
    ASSERT_EQ(window.browsed.size(), 1u);
    EXPECT_EQ(window.browsed[0].kind, c.kind);
    EXPECT_EQ(window.browsed[0].start_folder, c.start_folder)
        << "line 78 '" << c.no_remembered_folders << "', 43 '" << c.standard << "', 220 '" << c.complex_converter
        << "', kind " << c.kind;
  }
}

TEST(PdfImportFlowTest, ConvertersBesideTheProgramAreFoundAndKept) {
  struct Case {
    std::vector<std::string> installed;  // below the program folder
    std::string standard;                // line 43 afterwards, below the program folder
    std::string complex_converter;       // line 220 afterwards, below the program folder
  };
  const Case cases[] = {
      {{"pdftohtml", "PDFtoHTML_Std/pdftohtml", "PDFtoHTML_Complex/pdftohtml"},
       "pdftohtml",
       "PDFtoHTML_Complex/pdftohtml"},
      {{"PDFtoHTML_Std/pdftohtml", "PDFtoHTML_Complex/pdftohtml"},
       "PDFtoHTML_Std/pdftohtml",
       "PDFtoHTML_Complex/pdftohtml"},
      {{"PDFtoHTML_Std/pdftohtml"}, "PDFtoHTML_Std/pdftohtml", ""},
      {{"PDFtoHTML_Complex/pdftohtml"}, "", "PDFtoHTML_Complex/pdftohtml"},
  };
  for (const Case& c : cases) {
    TempDir program;
    for (const std::string& converter : c.installed) WriteConverter(program.File(converter), "exit 0");
    ConfigStore config;
    config.ConfigLines[CfgUseComplexPdfConverter] = "0";
    RecordingWindow window;
    window.image_folder = program.File("FLPDF1/");
    PdfImportSettings settings;
    settings.pdf_path = program.File("doc.pdf");
    settings.start_page = 2;
    settings.program_folder = program.path();
    PdfImportFlow flow(window, config, settings);
    flow.Activate();
    const std::string expected_standard = c.standard.empty() ? "" : program.File(c.standard);
    const std::string expected_complex = c.complex_converter.empty() ? "" : program.File(c.complex_converter);
    EXPECT_EQ(window.missing_shown, 0) << c.standard;
    // Stored as found; a gap is filled from the other line for this run only.
    EXPECT_EQ(config.ConfigLineChanged[CfgPdfToHtmlPath], !c.standard.empty()) << c.standard;
    EXPECT_EQ(config.ConfigLineChanged[CfgComplexPdfToHtmlPath], !c.complex_converter.empty()) << c.standard;
    EXPECT_EQ(config.Line(CfgPdfToHtmlPath), c.standard.empty() ? expected_complex : expected_standard);
    EXPECT_EQ(config.Line(CfgComplexPdfToHtmlPath),
              c.complex_converter.empty() ? expected_standard : expected_complex);
  }
}

// The converters are asked about in one question; a run whose question
// was not answered (stopped meanwhile) ends there: no converter is taken
// for missing, none is asked for, nothing runs and no line changes.
TEST(PdfImportFlowTest, ARunWithoutAnAnswerAboutItsConvertersEndsQuietly) {
  TempDir program;
  WriteConverter(program.File("pdftohtml"), "exit 0");
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answered" : "not answered");
    ConfigStore config;
    config.ConfigLines[CfgUseComplexPdfConverter] = "0";
    config.ConfigLines[CfgPdfToHtmlPath] = "/remote/pdftohtml";
    RecordingWindow window;
    window.answers = answers;
    window.image_folder = program.File("FLPDF1/");
    PdfImportSettings settings;
    settings.pdf_path = program.File("doc.pdf");
    settings.start_page = 2;
    settings.program_folder = program.path();
    PdfImportFlow flow(window, config, settings);
    flow.Activate();
    ASSERT_EQ(window.asked.size(), 1u);
    EXPECT_EQ(window.asked[0].front(), "/remote/pdftohtml");
    EXPECT_EQ(window.missing_shown, 0);
    EXPECT_TRUE(window.browsed.empty());
    EXPECT_EQ(config.ConfigLineChanged[CfgPdfToHtmlPath], answers) << "found beside the program";
    EXPECT_EQ(window.output.empty(), !answers);
  }
}

// PATH is searched for "pdftohtml" by the window; a search given up
// (Escape, the window closed) ends the run quietly: nothing is asked,
// found missing or browsed for after it.
TEST(PdfImportFlowTest, ASearchOfThePathGivenUpEndsTheRunQuietly) {
  ConfigStore config;
  config.ConfigLines[CfgUseComplexPdfConverter] = "0";
  RecordingWindow window;
  window.on_path = std::nullopt;
  PdfImportSettings settings;
  settings.pdf_path = "/nowhere/doc.pdf";
  settings.start_page = 2;
  PdfImportFlow flow(window, config, settings);
  flow.Activate();
  EXPECT_EQ(window.searched, std::vector<std::string>{"pdftohtml"});
  EXPECT_TRUE(window.asked.empty());
  EXPECT_EQ(window.missing_shown, 0);
  EXPECT_TRUE(window.browsed.empty());
  EXPECT_FALSE(config.ConfigLineChanged[CfgPdfToHtmlPath]);
}

}  // namespace
}  // namespace folivant
