/*
 * Sorts the entries of an archive by name alone and gathers the pages of one listing.
 * PageListing::Add passes each name to ContainerMemberChoice::Add, which remembers the
 * description, slide-show and nested-container findings, and keeps only the names classed as
 * pages. Neither checks the page cap, so the caller tests full() between members. Finish reads the
 * remembered choices and moves the pages out, so it comes once, after the last Add.
 */
#include "containers/container_members.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/value_helpers.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

template <std::size_t N>
bool IsOneOf(std::string_view extension, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

constexpr std::array<std::string_view, 7> kPageExtensions = {"jpeg", "gif", "jpe", "jpg", "png", "tif", "bmp"};
constexpr std::array<std::string_view, 8> kContainerExtensions = {"zip", "rar", "ace", "7z",
                                                                  "cbr", "cbz", "cba", "cb7"};

// The resource file a Mac writes beside each file it copies to a volume or
// packs outside its own archiver ("._" and the file's name): binary
// metadata named like the picture it belongs to, never a picture itself.
bool IsMacResourceFile(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  const std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  return last.starts_with("._");
}

}  // namespace

MemberKind ContainerMemberChoice::Add(std::string_view name, bool is_folder) {
  // This test comes before any look at the extension, or "__MACOSX/._01.jpg" would count as a
  // page. Both separators are tried because names arrive as the archive spells them.
  if (is_folder || name.find("__MACOSX/") != std::string_view::npos ||
      name.find("__MACOSX\\") != std::string_view::npos || IsMacResourceFile(name)) {
    return MemberKind::kSkipped;
  }
  const std::string lower = AsciiLower(name);
  const std::size_t dot = lower.rfind('.');
  // A view into `lower`, which must outlive it. "Scans/01.JPG" gives "jpg"; a dot in a folder
  // counts too, so "v1.2/cover" gives "2/cover" and matches no list.
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(lower).substr(dot + 1);

  if (extension == "txt" || extension == "nfo") {
    if (lower == "configpresentation.txt") {
      slideshow_entry_ = std::string(name);
      return MemberKind::kSlideshow;
    }
    // With "a.nfo", "FileInfo.txt", "b.txt" in that order, the first is chosen, the second
    // replaces it and the third changes nothing.
    if (want_info_ && (lower == "fileinfo.txt" || !description_entry_)) description_entry_ = std::string(name);
    return MemberKind::kDescriptionCandidate;
  }
  if (lower == "comicinfo.xml") {
    if (want_info_ && !description_entry_) description_entry_ = std::string(name);
    return MemberKind::kDescriptionCandidate;
  }
  if (IsOneOf(extension, kPageExtensions)) return MemberKind::kPage;
  if (IsOneOf(extension, kContainerExtensions)) {
    nested_container_seen_ = true;
    return MemberKind::kNestedContainer;
  }
  return MemberKind::kOther;
}

void ShowNoPagesMessage(const std::string& archive, bool nested_container_seen) {
  const char* key = nested_container_seen ? "FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED"
                                          : "FRMMSGBOX_NOPAGESINCOMPRFILE";
  platform::ShowMessageBox(GetFileNamePart(archive), LanguageCatalogue().GetString(key),
                           platform::MsgIcon::None);
}

bool PageListing::Add(const std::string& name, bool not_a_file, bool encrypted) {
  if (choice_.Add(name, not_a_file) != MemberKind::kPage) return true;
  pages_.push_back(name);
  // Only pages get this far, so an encrypted text never raises the question. The flag is set
  // before asking, so later encrypted pages do not ask again.
  if (allow_prompt_ && !prompted_ && encrypted) {
    prompted_ = true;
    return AskArchivePassword(archive_, prompt_);
  }
  return true;
}

bool PageListing::Finish(bool report_errors, PageEntries& list, std::string& info_entry,
                         std::string& presentation_entry) {
  // Done before the test for pages, so a container without any still hands over its texts. An
  // entry not found leaves the caller's string as it was.
  if (choice_.description_entry()) info_entry = *choice_.description_entry();
  if (choice_.slideshow_entry()) presentation_entry = *choice_.slideshow_entry();
  if (pages_.empty() && report_errors) {
    ShowNoPagesMessage(archive_, choice_.nested_container_seen());
    return false;
  }
  list = std::move(pages_);
  return true;
}

}  // namespace folivant
