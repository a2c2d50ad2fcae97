/*
 * Holds the viewer's shared state; the two structs are built on first call, then reused.
 */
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

RunFolders& GetRunFolders() {
  static RunFolders folders;
  return folders;
}

}  // namespace folivant
