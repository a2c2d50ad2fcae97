/*
 * Passes requests to open a document on to the opening engine, at a given page or at the one
 * remembered for the file. Without an engine, the open requests do nothing.
 */
#include "containers/engine_document_opening.h"

#include "containers/background_extraction.h"

namespace folivant {

void EngineDocumentOpening::OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                                         int image_mode, int page, bool append) {
  if (parts_.engine) parts_.engine->OpenDocument(path, from_this_window, bring_to_front, image_mode, page, append);
}

void EngineDocumentOpening::OpenDocumentAtRememberedPage(const std::string& path, bool from_this_window,
                                                         bool bring_to_front, int image_mode, bool append) {
  if (!parts_.engine) return;
  // The page goes in as a callable, looked up when the engine calls it. It copies `path` but holds
  // `this`, so this object must still exist then.
  parts_.engine->OpenDocument(
      path, from_this_window, bring_to_front, image_mode, [this, path] { return GetRememberedPage(path); }, append);
}

int EngineDocumentOpening::GetRememberedPage(const std::string& path) {
  // Without the store or the lists, the document starts at page 1.
  if (!parts_.store || !parts_.lists) return 1;
  return RememberedPage(path, parts_.store->ConfigLines, *parts_.lists, parts_.fingerprint);
}

int EngineDocumentOpening::RunPreExtraction(const PreExtractArguments& arguments) {
  return RunBackgroundExtraction(arguments);
}

}  // namespace folivant
