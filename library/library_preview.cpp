#include "library/library_preview.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/read_write_file.h"
#include "app/remembered_passwords.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "app/work_folders.h"
#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "containers/comic_info.h"
#include "containers/container_description.h"
#include "containers/container_kind.h"
#include "containers/member_file_name.h"
#include "containers/member_text.h"
#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "containers/zip/zip_reader.h"
#include "imaging/filter_library.h"
#include "imaging/page_loading.h"
#include "platform/path_parts.h"
#include "platform/rounding.h"
#include "library/result_list_order.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetExtension;

namespace {

constexpr int kFieldLabelLength = 25;

// Deletes the named work file when the preview leaves, however it leaves.
class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile() {
    if (!path_.empty()) DeleteFileIfExists(path_);
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  void Name(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Takes the shared password state aside for a preview: the password comes
// back as it was, and a pending "remember the password once it opened a
// page" belongs to the open document, so a preview's extraction must not
// set it off.
class PreviewPasswordScope {
 public:
  PreviewPasswordScope()
      : state_(GetArchivePasswordState()),
        password_(state_.ArchivePassword),
        remember_(std::move(state_.RememberOnceOpened)) {
    state_.RememberOnceOpened = nullptr;
  }
  ~PreviewPasswordScope() {
    state_.ArchivePassword = password_;
    state_.RememberOnceOpened = std::move(remember_);
  }
  PreviewPasswordScope(const PreviewPasswordScope&) = delete;
  PreviewPasswordScope& operator=(const PreviewPasswordScope&) = delete;

 private:
  ArchivePasswordState& state_;
  std::string password_;
  std::function<void()> remember_;
};

bool ListPages(ContainerFormat format, const std::string& path, PageEntries& pages, bool want_info,
               std::string& info_entry) {
  std::string presentation_entry;
  switch (format) {
    case ContainerFormat::Zip:
      return ListZipPages(path, pages, false, false, want_info, info_entry, presentation_entry, true);
    case ContainerFormat::Ace:
      return ListAcePages(path, pages, false, false, want_info, info_entry, presentation_entry);
    default:
      return ListRarPages(path, pages, false, false, want_info, info_entry, presentation_entry);
  }
}

// A ZIP entry larger than max_bytes is decoded and written only that far;
// the other formats extract the whole entry within their own size caps.
bool ExtractEntry(ContainerFormat format, const std::string& path, const std::string& entry,
                  const std::string& folder, const std::string& name,
                  std::uint64_t max_bytes = zip::kZipNoByteCap) {
  switch (format) {
    case ContainerFormat::Zip:
      return ExtractZipEntry(path, entry, folder, name, false, true, max_bytes);
    case ContainerFormat::Ace:
      return ExtractAceEntry(path, entry, folder, name, false);
    default:
      return ExtractRarEntry(path, entry, folder, name, false);
  }
}

// Reads the description member `entry` into r, once it could be extracted
// and read.
void ReadDescription(ContainerFormat format, LibraryResult& r, const std::string& folder, const std::string& entry) {
  // Names of ZIP and RAR members may be in the old OEM code page; the
  // local copy gets a plain name that is one path component, cut to fit.
  const std::string name = MemberCopyName(entry, format);
  if (name.empty() || name == "." || name == "..") return;
  WorkFile copy;
  copy.Name(AddTrailingBackslash(folder) + name);
  // The member is read with the password the shared state holds, and only
  // as far as its readers use: it comes from an archive made by anyone.
  if (!ExtractEntry(format, r.Path, entry, folder, name, kMemberByteCap)) return;
  CReadWriteFile file;
  if (!file.b_SetFile(folder, name, true, false)) return;
  ContainerInfo fields;
  bool read = false;
  if (AsciiLower(name) == "comicinfo.xml") {
    std::string text;
    read = ReadComicInfo(file, text, fields, false);
  } else {
    // Only the three labelled lines count; the comment is not used.
    std::string comment;
    read = ReadContainerDescription(file, comment, fields);
  }
  if (!read) return;
  r.Author = fields[kInfoAuthor];
  r.Date = fields[kInfoDate];
  r.Type = fields[kInfoType];
  r.DescriptionRead = true;
}

// Extracts `entry`, the first page, with the password remembered for r
// and loads it; a null picture when either fails.
QImage ReadFirstPage(ContainerFormat format, const LibraryResult& r, const std::string& folder,
                     const std::string& entry, const ConfigStore& store) {
  const std::string name = WorkFileName(entry, format);
  WorkFile copy;
  copy.Name(AddTrailingBackslash(folder) + name);
  // The caller's PreviewPasswordScope puts the password back on every way
  // out; it is put back here at once, as only the page is read with it.
  ArchivePasswordState& state = GetArchivePasswordState();
  const std::string saved = state.ArchivePassword;
  const std::string stored = FindRememberedPassword(FingerprintText(r.Key));
  if (!stored.empty()) state.ArchivePassword = UnscrambleTextB(stored);
  const bool extracted = ExtractEntry(format, r.Path, entry, folder, name);
  state.ArchivePassword = saved;
  if (!extracted) return {};
  QImage page;
  if (LoadPictureFile(page, copy.path(), GetExtension(entry)) != kPictureLoaded) return {};
  if (store.Line(CfgUseExifOrientation) == "1") ApplyExifOrientation(page, copy.path(), ProgramFilterLibrary());
  return page;
}

}  // namespace

ContainerFormat PreviewFormatOf(const std::string& path) {
  if (HasZipSignature(path)) return ContainerFormat::Zip;
  if (HasAceSignature(path)) return ContainerFormat::Ace;
  if (Has7zSignature(path)) return ContainerFormat::SevenZip;
  return ContainerFormat::Rar;
}

std::string PageCountLabel(std::size_t pages, std::uint64_t length) {
  // Hundredths of a megabyte of 1,000,000 bytes.
  const auto hundredths = static_cast<std::uint64_t>(platform::RoundHalfEven(static_cast<double>(length) / 10000.0));
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(hundredths % 100));
  return std::to_string(pages) + "    (" + std::to_string(hundredths / 100) + DecimalSeparator() + fraction +
         " MB)";
}

std::string PreviewFieldLabel(const std::string& value) {
  return value.empty() ? std::string("-") : ShortenText(value, kFieldLabelLength);
}

std::string FirstPreviewEntry(const PageEntries& entries) {
  const auto first = std::min_element(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(a) < AsciiLower(b);
  });
  return first == entries.end() ? std::string() : *first;
}

QRect FitPreview(QSize page, QSize box) {
  if (page.width() <= 0 || page.height() <= 0 || box.width() <= 0 || box.height() <= 0) return {};
  const double rw = static_cast<double>(page.width()) / box.width();
  const double rh = static_cast<double>(page.height()) / box.height();
  const double k = rh > rw ? rh : rw;
  const int width = std::max(1, static_cast<int>(platform::RoundHalfEven(page.width() / k)));
  const int height = std::max(1, static_cast<int>(platform::RoundHalfEven(page.height() / k)));
  return QRect((box.width() - width) / 2, (box.height() - height) / 2, width, height);
}

LibraryPreview ReadLibraryPreview(LibraryResult& r, const ConfigStore& store) {
  LibraryPreview preview;
  const ContainerFormat format = PreviewFormatOf(r.Path);
  if (format == ContainerFormat::SevenZip) {
    preview.seven_zip = true;
    return preview;
  }
  const PreviewPasswordScope password_scope;
  try {
    PageEntries pages;
    std::string info_entry;
    const bool listed = ListPages(format, r.Path, pages, !r.DescriptionRead, info_entry);
    if (!listed) pages.clear();
    const std::optional<std::uint64_t> length = FileLength(r.Path);
    if (!length) return preview;
    preview.count_label = PageCountLabel(pages.size(), *length);
    if (pages.empty()) return preview;

    std::string& folder = GetRunFolders().RunWorkFolder;
    if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL", false);
    if (folder.empty()) return preview;

    if (!r.DescriptionRead && !info_entry.empty()) ReadDescription(format, r, folder, info_entry);
    preview.description = r.DescriptionRead;
    preview.page = ReadFirstPage(format, r, folder, FirstPreviewEntry(pages), store);
  } catch (...) {
    // A preview never reports: what was read so far is shown.
  }
  return preview;
}

}  // namespace folivant
