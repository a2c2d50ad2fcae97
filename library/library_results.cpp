#include "library/library_results.h"

#include "app/manage_files.h"

namespace folivant {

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
  return state;
}

}  // namespace folivant
