#include "containers/backends/pdf_converter_run.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/file_kind.h"
#include "platform/folder_entries.h"
#include "platform/path_parts.h"
#include "platform/program_run.h"
#include "platform/unique_fd.h"

namespace folivant {
namespace {

// How often the folder is measured.
constexpr std::int64_t kFolderCheckMs = 200;
// Rendered pages: a print page at 150 dots per inch fills a screen, and JPEG
// quality 90 keeps the edges of small print clean.
constexpr int kRenderedPageDpi = 150;
constexpr int kRenderedPageQuality = 90;

// The path as the converter gets it: absolute, so that it names the same
// file whatever folder the converter works in. A path that cannot be made
// absolute goes as it is: the converter starts in this process's current
// folder, where it names the same file.
std::string ForConverter(const std::string& path) {
  const std::string absolute = platform::AbsolutePath(path);
  return absolute.empty() ? path : absolute;
}

void Collect(const QByteArray& bytes, std::string& output) {
  if (output.size() >= kPdfConverterOutputCap) return;
  const std::size_t room = kPdfConverterOutputCap - output.size();
  output.append(bytes.constData(), std::min<std::size_t>(room, static_cast<std::size_t>(bytes.size())));
}

}  // namespace

PdfConverterCommand MakePdfConverterCommand(const std::string& converter, bool complex_mode,
                                            const std::string& pdf_path, const std::string& output_base,
                                            std::size_t last_page) {
  PdfConverterCommand command;
  if (complex_mode) {
    command.program = PdfPageRenderer(converter);
    command.arguments = {"-jpeg", "-jpegopt", "quality=" + std::to_string(kRenderedPageQuality), "-r",
                         std::to_string(kRenderedPageDpi)};
  } else {
    command.program = converter;
    command.arguments = {"-noframes"};
  }
  command.arguments.insert(command.arguments.end(), {"-f", "1", "-l", std::to_string(last_page)});
  command.arguments.push_back(ForConverter(pdf_path));
  command.arguments.push_back(ForConverter(output_base));
  return command;
}

std::string PdfPageRenderer(const std::string& converter) {
  if (converter.empty()) return {};
  const std::string renderer = platform::GetFolderPart(ForConverter(converter)) + "pdftoppm";
  return platform::IsExecutableFile(renderer) ? renderer : std::string();
}

std::uintmax_t PdfFolderBytes(const std::string& folder) {
  // Links are not followed: only what the converter wrote counts. What was
  // read before a failure to read on still counts.
  std::uintmax_t total = 0;
  int error = 0;
  const platform::UniqueFd fd = platform::OpenFolderToRead(folder, error);
  if (!fd.ok()) return 0;
  platform::FolderEntryReader reader(fd.get(), {.sizes = true});
  for (platform::FolderEntry entry; reader.Next(entry);) total += entry.size;
  return total;
}

PdfConverterResult RunPdfConverter(const PdfConverterCommand& command, const PdfConverterWatch& watch) {
  PdfConverterResult result;
  platform::Clock& clock = platform::GetClock();
  const std::int64_t started = clock.MonotonicMs();

  // The PDF's name and the output name reach the converter as their bytes.
  platform::ProgramRunOptions options;
  options.output = platform::ProgramRunOptions::Output::kMerged;
  options.on_output = [&result](const QByteArray& bytes) { Collect(bytes, result.output); };
  platform::ProgramRun run(command.program, command.arguments, std::move(options));
  if (!run.started()) {
    result.elapsed_ms = clock.MonotonicMs() - started;
    return result;
  }

  const bool capped = !watch.folder.empty() && watch.folder_cap_bytes > 0;
  std::int64_t last_folder_check = started;
  platform::ProgramWatch program_watch;
  program_watch.between = watch.yield;
  program_watch.cancel = watch.stop;
  program_watch.time_limit_ms = watch.time_limit_ms;
  if (capped) {
    program_watch.give_up = [&] {
      const std::int64_t now = clock.MonotonicMs();
      if (now - last_folder_check < kFolderCheckMs) return false;
      last_folder_check = now;
      return PdfFolderBytes(watch.folder) > watch.folder_cap_bytes;
    };
  }
  switch (run.Wait(program_watch)) {
    case platform::ProgramRunEnd::kEnded:
      result.end = PdfConverterEnd::Finished;
      break;
    case platform::ProgramRunEnd::kCancelled:
      result.end = PdfConverterEnd::Stopped;
      break;
    case platform::ProgramRunEnd::kTimedOut:
      result.end = PdfConverterEnd::TimedOut;
      break;
    case platform::ProgramRunEnd::kGivenUp:
      result.end = PdfConverterEnd::FolderTooLarge;
      break;
  }
  // A child that wrote past the cap in its last moments still counts as too large.
  if (result.end == PdfConverterEnd::Finished && capped && PdfFolderBytes(watch.folder) > watch.folder_cap_bytes) {
    result.end = PdfConverterEnd::FolderTooLarge;
  }
  result.elapsed_ms = clock.MonotonicMs() - started;
  return result;
}

}  // namespace folivant
