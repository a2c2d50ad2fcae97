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

LibraryState& GetLibraryState() {
  static LibraryState state;
  return state;
}

}  // namespace folivant
