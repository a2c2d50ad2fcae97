#include "library/library_results.h"

#include <sys/stat.h>

#include "app/ratings_store.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetFileNamePart;

FileFacts ExamineFile(const std::string& path) {
  FileFacts facts;
  facts.examined = true;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return facts;
  facts.length = static_cast<std::uint64_t>(st.st_size);
  facts.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return facts;
}

void LibraryState::ClearResults() {
  LibraryResults.clear();
  LibraryResultsLoaded = false;
}

std::size_t LibraryState::AppendResult(const std::string& path, double key, std::int16_t rating) {
  LibraryResult record;
  record.Path = path;
  record.FileName = GetFileNamePart(path);
  record.Key = key;
  record.Rating = rating;
  LibraryResults.push_back(std::move(record));
  LibraryResultsLoaded = true;
  return LibraryResults.size() - 1;
}

void LibraryState::SetRatingOfPath(const std::string& path, std::int16_t rating) {
  for (LibraryResult& r : LibraryResults) {
    if (r.Path == path) {
      r.Rating = rating;
      return;
    }
  }
}

void LibraryState::SetRatingOfKey(double key, std::int16_t rating) {
  for (LibraryResult& r : LibraryResults) {
    if (r.Key == key) r.Rating = rating;
  }
}

void LibraryState::ClearRatings() {
  for (LibraryResult& r : LibraryResults) r.Rating = 0;
}

LibraryState& GetLibraryState() {
  static LibraryState state;
  // Ratings are set from several windows (the end-of-reading question, the
  // automatic rating, the library's own commands); each one the store saves
  // reaches every record of that container, found by its fingerprint, so
  // rows, chart and sort orders show it and a later change compares against
  // it. Subscribed at the first use: until then there are no records.
  static const bool subscribed = [] {
    GetRatingsStore().SetRatingChangeListener(
        [](double key, std::int16_t rating) { state.SetRatingOfKey(key, rating); });
    return true;
  }();
  (void)subscribed;
  return state;
}

}  // namespace folivant
