#pragma once
// The reading state of comic containers: "Started" once the reader has gone
// past the first three pages, "Finished" at the last page, kept as ratings 1
// and 2 in the ratings store. At the last page the reader may instead be
// asked for a rating (configuration line 98 "1").
//
// Runs when a document is left and when the reader asks for the next page at
// the end of a container, after the last-page memory has saved.
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/last_page_memory.h"
#include "app/ratings_store.h"

namespace folivant {

struct ReadingStateParts {
  const ConfigLineArray* lines = nullptr;
  // The configuration file's folder, where the ratings store lives.
  std::string data_folder;
  RatingsStore* ratings = nullptr;
  FingerprintFunction fingerprint;
  // True once the end step has run for the document being viewed; the start
  // of viewing clears it.
  bool* read_state_stored = nullptr;
  // Shows the end-of-reading rating dialog modally; it stores the rating
  // itself.
  std::function<void()> ask_rating;
};

// Only containers with a comic extension (cbz, cb7, cba, cbr in any case)
// get a reading state. The end is reached when the container has 3 pages or
// more and the last one is shown, alone or in the pair. Before the end, from
// page 4 on, an unrated container becomes "Started". At the end, once per
// viewing: with line 98 "1" the dialog asks; otherwise a container rated
// below "Finished" becomes "Finished" (a failed write is reported), and a
// higher rating stays. A container that has vanished stores nothing, asks
// nothing and reports nothing.
void UpdateAutomaticRating(const LeftDocument& document, const ReadingStateParts& parts);

}  // namespace folivant
