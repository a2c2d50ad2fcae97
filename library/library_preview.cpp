#include "library/library_preview.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <utility>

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
#include "containers/container_members.h"
#include "containers/container_description.h"
#include "containers/container_kind.h"
#include "containers/member_file_name.h"
#include "containers/member_text.h"
#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "imaging/filter_library.h"
#include "imaging/page_loading.h"
#include "platform/path_parts.h"
#include "platform/read_failure.h"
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

// The container a preview reads, with readers of this preview's own and
// the password it is given, quietly and without a prompt, so that previews
// on workers share no reader, no password and nothing of the open
// document's state.
class PreviewSource {
 public:
  PreviewSource(ContainerFormat format, std::string path) : format_(format), path_(std::move(path)) {}

  bool List(PageEntries& pages, bool want_info, std::string& info_entry) {
    std::string presentation_entry;
    switch (format_) {
      case ContainerFormat::Zip: {
        // The reader's own messages are kept back as well: a preview never
        // reports.
        const zip::ScopedZipThreadSilence quiet;
        if (!zip_.IsZipFile(path_) || zip_.FileCount() <= 0) return false;
        PageListing listing(path_, want_info, static_cast<std::size_t>(kZipListedEntryLimit), false, nullptr);
        if (!AddZipMembers(zip_, listing)) return false;
        return listing.Finish(false, pages, info_entry, presentation_entry);
      }
      case ContainerFormat::Ace:
        return ListAcePages(path_, pages, false, false, want_info, info_entry, presentation_entry);
      default:
        return ListRarPages(path_, pages, false, false, want_info, info_entry, presentation_entry);
    }
  }

  // A ZIP entry larger than max_bytes is decoded and written only that far;
  // the other formats extract the whole entry within their own size caps.
  bool Extract(const std::string& entry, const std::string& folder, const std::string& name,
               const PreviewPassword& password, std::uint64_t max_bytes = zip::kZipNoByteCap) {
    switch (format_) {
      case ContainerFormat::Zip: {
        const zip::ScopedZipThreadSilence quiet;
        return zip_.UnPackOneFile(path_, entry, folder, name, password.text(), max_bytes) == zip::kZipDone;
      }
      case ContainerFormat::Ace:
        return ExtractAceEntryQuietly(path_, entry, folder, name, std::min(max_bytes, ace::kAceMemberSizeLimit));
      default:
        return ExtractRarEntryQuietly(path_, entry, folder, name, password.text(),
                                      std::min(max_bytes, rar::kRarEntrySizeLimit));
    }
  }

  ContainerFormat format() const { return format_; }
  const std::string& path() const { return path_; }

 private:
  ContainerFormat format_;
  std::string path_;
  zip::CZip zip_;
};

// Reads the description member `entry` into `preview`, once it could be
// extracted and read.
void ReadDescription(PreviewSource& source, const PreviewPassword& password, const std::string& folder,
                     const std::string& entry, LibraryPreview& preview) {
  // Names of ZIP and RAR members may be in the old OEM code page; the
  // local copy gets a plain name that is one path component, cut to fit.
  const std::string name = MemberCopyName(entry, source.format());
  if (name.empty() || name == "." || name == "..") return;
  WorkFile copy;
  copy.Name(AddTrailingBackslash(folder) + name);
  // The member is read only as far as its readers use: it comes from an
  // archive made by anyone.
  if (!source.Extract(entry, folder, name, password, kMemberByteCap)) return;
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
  preview.author = fields[kInfoAuthor];
  preview.date = fields[kInfoDate];
  preview.type = fields[kInfoType];
  preview.description_read_now = true;
}

// Extracts `entry`, the first page, with `password` and loads it; a null
// picture when either fails.
QImage ReadFirstPage(PreviewSource& source, const PreviewPassword& password, const std::string& folder,
                     const std::string& entry, bool exif_orientation) {
  const std::string name = WorkFileName(entry, source.format());
  WorkFile copy;
  copy.Name(AddTrailingBackslash(folder) + name);
  if (!source.Extract(entry, folder, name, password)) return {};
  QImage page;
  if (LoadPictureFile(page, copy.path(), GetExtension(entry)) != kPictureLoaded) return {};
  if (exif_orientation) ApplyExifOrientation(page, copy.path(), ProgramFilterLibrary());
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

PreviewRequest MakePreviewRequest(const LibraryResult& r, const ConfigStore& store) {
  PreviewRequest request;
  request.path = r.Path;
  const std::string& shared = GetArchivePasswordState().ArchivePassword;
  request.description_password = PreviewPassword(shared);
  const std::string stored = FindRememberedPassword(FingerprintText(r.Key));
  request.page_password = PreviewPassword(stored.empty() ? shared : UnscrambleTextB(stored));
  request.description_read = r.DescriptionRead;
  request.exif_orientation = store.Line(CfgUseExifOrientation) == "1";
  std::string& folder = GetRunFolders().RunWorkFolder;
  if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL", false);
  request.work_folder = folder;
  return request;
}

namespace {

// The preview of `request`.
LibraryPreview ReadPreview(PreviewRequest& request) {
  LibraryPreview preview;
  try {
    // A read of the file that fails while its kind is looked at or its
    // pages are listed leaves the count unknown, not 0.
    const platform::ReadFailureWatch reads;
    PreviewSource source(PreviewFormatOf(request.path), request.path);
    if (source.format() == ContainerFormat::SevenZip) {
      preview.seven_zip = true;
    } else {
      PageEntries pages;
      std::string info_entry;
      if (!source.List(pages, !request.description_read, info_entry)) {
        pages.clear();
        preview.read_error = reads.error();
      }
      const std::optional<std::uint64_t> length = FileLength(request.path);
      if (length && preview.read_error == 0) {
        preview.count_label = PageCountLabel(pages.size(), *length);
        if (!pages.empty() && !request.work_folder.empty()) {
          if (!request.description_read && !info_entry.empty()) {
            ReadDescription(source, request.description_password, request.work_folder, info_entry, preview);
          }
          preview.description = request.description_read || preview.description_read_now;
          preview.page = ReadFirstPage(source, request.page_password, request.work_folder,
                                       FirstPreviewEntry(pages), request.exif_orientation);
        }
      }
    }
  } catch (...) {
    // A preview never reports: what was read so far is shown.
  }
  request.description_password.Wipe();
  request.page_password.Wipe();
  return preview;
}

}  // namespace

LibraryPreview ReadLibraryPreview(PreviewRequest& request) { return ReadPreview(request); }

void KeepPreviewDescription(const LibraryPreview& preview, LibraryResult& r) {
  if (!preview.description_read_now) return;
  r.Author = preview.author;
  r.Date = preview.date;
  r.Type = preview.type;
  r.DescriptionRead = true;
}

LibraryPreview ReadLibraryPreview(LibraryResult& r, const ConfigStore& store) {
  PreviewRequest request = MakePreviewRequest(r, store);
  LibraryPreview preview = ReadLibraryPreview(request);
  KeepPreviewDescription(preview, r);
  return preview;
}

}  // namespace folivant
