#pragma once
// What is open, where it is read from, and what this run did: globals of
// the running viewer shared by the opening engine, the page imaging and the
// main window. They need no window, so the window-free opening code can set
// them too.
//
// All of them live on the interface thread. The start-up procedure sets
// RunStartTime and the work folders; the counters start at 0 and are
// counted up by the code that opens, creates, extracts and prints.
#include <chrono>
#include <string>

namespace folivant {

// What is open: -1 nothing, 1 loose images, 2 a container, 3 a PDF.
inline constexpr int kDocumentNone = -1;
inline constexpr int kDocumentImages = 1;
inline constexpr int kDocumentContainer = 2;
inline constexpr int kDocumentPdf = 3;
extern int DocumentKind;

// The page shown (1-based; 0 before any) and the second page of a pair, or
// -1 with one page shown.
extern int CurrentPage;
extern int SecondPage;

// Path of the open PDF; its file name names every PDF page.
extern std::string OpenPdfPath;

// Start of this run and what it did; the main window adds them to the
// stored totals when it closes.
struct RunUsage {
  std::chrono::system_clock::time_point RunStartTime{};
  long long RunContainersOpened = 0;
  long long RunFoldersOpened = 0;
  long long RunPdfsOpened = 0;
  long long RunContainersCreated = 0;
  long long RunImagesExtracted = 0;
  long long RunImagesPrinted = 0;
};
RunUsage& GetRunUsage();

// The run's work folders, each with a trailing "/", or empty when never
// made: the work folder, the page pictures of the open PDF and the 7z
// unpacking folder.
struct RunFolders {
  std::string RunWorkFolder;
  std::string PdfPageFolder;
  std::string SevenZipWorkFolder;
};
RunFolders& GetRunFolders();

}  // namespace folivant
