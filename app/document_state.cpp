#include "app/document_state.h"

namespace folivant {

int DocumentKind = kDocumentNone;
int CurrentPage = 0;
int SecondPage = -1;
std::string OpenPdfPath;

RunUsage& GetRunUsage() {
  static RunUsage usage;
  return usage;
}

long long MinutesBetween(std::chrono::system_clock::time_point start,
                         std::chrono::system_clock::time_point end) {
  const auto minute_index = [](std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::minutes>(t.time_since_epoch()).count();
  };
  return minute_index(end) - minute_index(start);
}

RunFolders& GetRunFolders() {
  static RunFolders folders;
  return folders;
}

}  // namespace folivant
