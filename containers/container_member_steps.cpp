// The members a container may carry besides its pages: a description
// ("FileInfo.txt", another text, or "comicinfo.xml") shown in the
// description window once the container opens at its first page, and the
// slide-show times ("ConfigPresentation.txt") that make it a slide show.
// A member lives in the work folder only while it is read; one that cannot
// be extracted or read is skipped without a word. Members come from
// archives made by anyone, so only their start is extracted and read
// (kMemberByteCap), and running out of memory while reading one counts as
// a member that cannot be read, never as the end of the program.
#include <algorithm>
#include <functional>
#include <new>
#include <optional>

#include "app/code_page.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/work_folders.h"
#include "containers/comic_info.h"
#include "containers/container_description.h"
#include "containers/member_file_name.h"
#include "containers/member_text.h"
#include "containers/opening_engine.h"
#include "containers/slideshow_timings.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

void OpeningEngine::ReadWorkFolderMember(
    const std::string& archive, ContainerFormat format, ContainerBackend& backend, const std::string& entry,
    const std::function<void(const CReadWriteFile& file, const std::string& local_name)>& read) {
  std::string& folder = State().folders->RunWorkFolder;
  if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL", false);
  if (folder.empty()) return;

  // Names of ZIP and RAR members may be in the old OEM code page; their
  // local copy gets a plain name, cut to fit.
  const std::string member_name = MemberFileName(entry, format);
  const std::string local_name = FitFileName(member_name);
  if (local_name.empty() || local_name == "." || local_name == "..") return;

  try {
    if (backend.ExtractStart(archive, entry, folder, local_name, kMemberByteCap)) {
      CReadWriteFile file;
      if (file.b_SetFile(folder, local_name, true, true)) read(file, member_name);
    }
  } catch (const std::bad_alloc&) {
    // Nothing of the member is used: `read` stores its results only once
    // they are whole.
  }
  DeleteFileIfExists(AddTrailingBackslash(folder) + local_name);
}

void OpeningEngine::ShowDescriptionStep(const std::string& archive, ContainerFormat format,
                                        ContainerBackend& backend, const std::string& entry) {
  OpenedDocumentDetails& details = *State().details;
  std::string read_name;
  ReadWorkFolderMember(archive, format, backend, entry, [&](const CReadWriteFile& file, const std::string& local_name) {
    const bool read = LowerAscii(local_name) == "comicinfo.xml"
                          ? ReadComicInfo(file, details.OpenContainerComment, details.OpenContainerInfo, true)
                          : ReadContainerDescription(file, details.OpenContainerComment, details.OpenContainerInfo);
    if (read) read_name = local_name;
  });
  if (read_name.empty()) return;
  const ContainerInfo& info = details.OpenContainerInfo;
  if (details.OpenContainerComment.empty() && info[kInfoAuthor].empty() && info[kInfoDate].empty() &&
      info[kInfoType].empty()) {
    return;
  }

  const bool zip_names_are_ansi = parts_.zip_names_are_ansi && parts_.zip_names_are_ansi();
  const bool oem_name =
      format == ContainerFormat::Rar || (format == ContainerFormat::Zip && !zip_names_are_ansi);
  const auto field = [](const std::string& value) { return value.empty() ? std::string("-") : value; };
  DescriptionWindowText text;
  text.caption = oem_name ? Oem850ToAnsi(read_name) : read_name;
  text.author = field(info[kInfoAuthor]);
  text.date = field(info[kInfoDate]);
  text.type = field(info[kInfoType]);
  text.comment = details.OpenContainerComment;
  if (window_->Minimised()) window_->Maximise();
  window_->ShowDescription(text);
  window_->TakeFocus();
}

void OpeningEngine::LoadSlideShowStep(const std::string& archive, ContainerFormat format,
                                      ContainerBackend& backend, const std::string& entry) {
  ConfigGlobals& globals = *State().globals;
  ReadWorkFolderMember(archive, format, backend, entry, [&](const CReadWriteFile& file, const std::string&) {
    const std::optional<SlideshowTimings> timings = ReadSlideshowTimings(file, globals.PageTimes[1]);
    if (!timings) return;
    globals.LoopPages = timings->loop_pages;
    const std::size_t pages = std::min(globals.PageTimes.size(), timings->page_times.size());
    for (std::size_t page = 1; page < pages; ++page) globals.PageTimes[page] = timings->page_times[page];
    globals.PresentationActive = true;
  });
}

}  // namespace folivant
