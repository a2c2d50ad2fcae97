#pragma once
// The member choice shared by every archive back-end (ZIP, RAR, ACE, 7z):
// fed with the entries in archive order, it tells what each one is and
// remembers which entry holds the container's description and which its
// slide-show times. What to do with the pages (how many to keep, when to ask
// for a password) is the back-end's business.
//
// Rules, on the whole entry name as the archive lists it:
// - folders, names containing "__MACOSX/" or "__MACOSX\" (exact case) and
//   names whose last part (after the last "/" or "\") starts with "._" (the
//   resource files a Mac packs beside each file) are skipped; other names
//   starting with "." are taken as any other;
// - the extension is the text after the last "." of the whole name, in
//   lower case (ASCII letters), "" without a dot;
// - "txt"/"nfo": a name equal to "configpresentation.txt" in lower case is
//   the slide-show member (a later one replaces an earlier one), whether or
//   not a description is wanted; any other is a description candidate, and
//   when a description is wanted it is chosen if it is "fileinfo.txt" in
//   lower case (a later one always replaces the choice) or if nothing was
//   chosen yet;
// - "comicinfo.xml" in lower case is a description candidate, chosen when a
//   description is wanted and nothing was chosen yet;
// - "jpeg", "gif", "jpe", "jpg", "png", "tif", "bmp": a page;
// - "zip", "rar", "ace", "7z", "cbr", "cbz", "cba", "cb7": a nested
//   container (remembered, so that the no-pages message can say so).
// The comparisons take the whole name, folders included, so the three fixed
// names count only at the archive's root, while other texts count at any
// depth.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "containers/archive_password.h"
#include "containers/container_backend.h"

namespace folivant {

enum class MemberKind {
  kSkipped,
  kPage,
  kDescriptionCandidate,
  kSlideshow,
  kNestedContainer,
  kOther,
};

class ContainerMemberChoice {
 public:
  // `want_info`: look for a description member.
  explicit ContainerMemberChoice(bool want_info) : want_info_(want_info) {}

  // Classifies the next entry in archive order and updates the choices.
  MemberKind Add(std::string_view name, bool is_folder);

  // The chosen entries, names exactly as given to Add; nullopt while none.
  const std::optional<std::string>& description_entry() const { return description_entry_; }
  const std::optional<std::string>& slideshow_entry() const { return slideshow_entry_; }
  bool nested_container_seen() const { return nested_container_seen_; }

 private:
  bool want_info_;
  std::optional<std::string> description_entry_;
  std::optional<std::string> slideshow_entry_;
  bool nested_container_seen_ = false;
};

// The message of a container whose listing found no page, titled with its
// file name; it names the other containers inside when the choice saw one
// (ContainerMemberChoice::nested_container_seen).
void ShowNoPagesMessage(const std::string& archive, bool nested_container_seen);

// One listing of a container's pages as every archive back-end runs it:
// the members in archive order through the member choice, the pages kept up
// to a cap, the password asked once at the first encrypted page, and at the
// end the chosen entries handed out or the no-pages message shown.
class PageListing {
 public:
  // `prompt` null: a password question counts as cancelled.
  PageListing(const std::string& archive, bool want_info, std::size_t page_limit, bool allow_prompt,
              PasswordPrompt* prompt)
      : archive_(archive), choice_(want_info), page_limit_(page_limit), allow_prompt_(allow_prompt),
        prompt_(prompt) {}

  // The cap is reached: later members are not looked at.
  bool full() const { return pages_.size() >= page_limit_; }
  bool has_pages() const { return !pages_.empty(); }
  void Reserve(std::size_t members) { pages_.reserve(members); }

  // Takes the next member (`not_a_file`: a folder or a link, never a page).
  // False when the reader cancelled the password question: the listing
  // ends with false and no message.
  bool Add(const std::string& name, bool not_a_file, bool encrypted);

  // Ends the listing: writes the chosen description and slide-show entries
  // (only those found) and, with pages or with errors not reported, moves
  // the pages into `list` and gives true; no pages with errors reported
  // shows the no-pages message and gives false.
  bool Finish(bool report_errors, PageEntries& list, std::string& info_entry, std::string& presentation_entry);

 private:
  const std::string& archive_;
  ContainerMemberChoice choice_;
  std::size_t page_limit_;
  bool allow_prompt_;
  PasswordPrompt* prompt_;
  bool prompted_ = false;
  PageEntries pages_;
};

}  // namespace folivant
