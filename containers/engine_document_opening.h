#pragma once
// The program's document calls (app/document_opening.h) over the opening
// engine. Opening goes to the engine; the remembered page comes from the
// position list loaded at start. Picture loading needs no start and there
// is no version service, so StartGdiPlus and RemindNewVersion do nothing.
// A pre-extraction child runs RunBackgroundExtraction over the program's
// back-ends.
#include "app/config_lines.h"
#include "app/document_opening.h"
#include "app/remembered_lists.h"
#include "containers/opening_engine.h"

namespace folivant {

class EngineDocumentOpening final : public DocumentOpening {
 public:
  struct Parts {
    OpeningEngine* engine = nullptr;
    const ConfigStore* store = nullptr;
    const RememberedLists* lists = nullptr;
    FingerprintFunction fingerprint;
  };

  explicit EngineDocumentOpening(Parts parts) : parts_(std::move(parts)) {}

  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override;
  int GetRememberedPage(const std::string& path) override;
  void OpenDocumentAtRememberedPage(const std::string& path, bool from_this_window, bool bring_to_front,
                                    int image_mode, bool append) override;
  void StartGdiPlus() override {}
  void RemindNewVersion() override {}
  int RunPreExtraction(const PreExtractArguments& arguments) override;

 private:
  Parts parts_;
};

}  // namespace folivant
