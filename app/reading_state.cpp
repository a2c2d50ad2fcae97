#include "app/reading_state.h"

namespace folivant {

void UpdateAutomaticRating(const LeftDocument& document, const ReadingStateParts& parts) {
  if (document.document_kind != 2 || !HasComicExtension(document.container_path)) return;
  if (!parts.ratings || !parts.lines || !parts.read_state_stored) return;
  const int count = document.page_count;
  const bool at_end = count >= 3 && (document.current_page >= count || document.second_page >= count);

  if (!at_end) {
    if (document.current_page <= 3) return;
    // Only an unrated container; the check and the write are one locked step.
    parts.ratings->SetFileRating(parts.data_folder, kRatingStarted, document.container_path,
                                 /*show_error=*/false, parts.fingerprint,
                                 [](std::int16_t stored) { return stored == kRatingNotSeen; });
    return;
  }
  if (*parts.read_state_stored) return;
  // A container that has gone since it was opened gets no state and no
  // question.
  const std::optional<std::string> key = parts.fingerprint ? parts.fingerprint(document.container_path) : std::nullopt;
  if (!key || key->empty()) return;
  if ((*parts.lines)[CfgAskRating] == "1") {
    if (parts.ask_rating) parts.ask_rating();
  } else {
    parts.ratings->SetFileRating(parts.data_folder, kRatingFinished, document.container_path,
                                 /*show_error=*/true, parts.fingerprint,
                                 [](std::int16_t stored) { return stored < kRatingFinished; });
  }
  *parts.read_state_stored = true;
}

}  // namespace folivant
