#pragma once
// The member choice shared by every archive back-end (ZIP, RAR, ACE, 7z):
// fed with the entries in archive order, it tells what each one is and
// remembers which entry holds the container's description and which its
// slide-show times. What to do with the pages (how many to keep, when to ask
// for a password) is the back-end's business.
//
// Rules, on the whole entry name as the archive lists it:
// - folders and names containing "__MACOSX/" or "__MACOSX\" (exact case)
//   are skipped;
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
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace folivant
