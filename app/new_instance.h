#pragma once
// Starting another viewer for a document that this one will not take, with
// the document's path passed on byte for byte.
#include <string>

namespace folivant {

// Another instance of this program, started detached
// (platform::StartDetachedProgram), with `path` as its one argument, which
// it opens as its start document.
bool StartNewInstance(const std::string& path);

}  // namespace folivant
