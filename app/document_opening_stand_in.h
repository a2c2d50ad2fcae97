#pragma once
// The document calls of the program until the opening engine, the page
// imaging and the library are in place. They keep the promises the rest of
// the program relies on, and no more:
//
// - OpenDocument shows the main window with the document recorded as open,
//   its kind taken from the path: a folder or a picture counts as loose
//   pictures, a .cbz/.cbr/.cba/.cb7/.zip/.rar/.ace/.7z file as a container,
//   a .pdf file as a PDF. While loose pictures show, the main window is
//   published for hand-offs (unless a window already is); while a container
//   or PDF shows, its own publication is withdrawn. A path that exists
//   neither as given nor cleaned of surrounding blanks and double quotes is
//   reported ("FRMMSGBOX_FILECANNOTBEREAD" + ": " + path, titled "ERROR")
//   and nothing changes. A request from outside while a container or PDF
//   shows goes to a new instance of the program instead.
// - GetRememberedPage reads the position list loaded at start.
// - StartGdiPlus and RemindNewVersion do nothing: picture loading needs no
//   start, and there is no version service.
// - A pre-extraction child ends at once, successfully, having done nothing.
#include <QPointer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "app/document_opening.h"
#include "app/instance_handoff.h"
#include "app/remembered_lists.h"

class QWidget;

namespace folivant {

class StandInDocumentOpening final : public DocumentOpening {
 public:
  struct Parts {
    // Shown when a document opens; may be set later (SetMainWindow).
    QWidget* main_window = nullptr;
    // The program's DocumentKind (-1 nothing, 1 pictures, 2 container, 3 PDF).
    int* document_kind = nullptr;
    // The number under which the main window takes hand-offs.
    WindowHandle handle = 0;
    // Interface texts by key.
    std::function<std::string(std::string_view key)> text;
    // Starts another instance of the program with `path` as its document.
    std::function<void(const std::string& path)> start_new_instance;
    const ConfigStore* store = nullptr;
    const RememberedLists* lists = nullptr;
    FingerprintFunction fingerprint;
  };

  explicit StandInDocumentOpening(Parts parts);

  void SetMainWindow(QWidget* main_window);

  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override;
  int GetRememberedPage(const std::string& path) override;
  void StartGdiPlus() override {}
  void RemindNewVersion() override {}
  int RunPreExtraction(const PreExtractArguments&) override { return 0; }

  // Every document opened, in order, with the page it was opened at.
  struct Opened {
    std::string path;
    int page = 1;
    friend bool operator==(const Opened&, const Opened&) = default;
  };
  const std::vector<Opened>& OpenedDocuments() const { return opened_; }

 private:
  Parts parts_;
  QPointer<QWidget> main_window_;
  std::vector<Opened> opened_;
};

// The kind of document a path names, for the stand-in: 2 for a container
// extension, 3 for "pdf", otherwise 1 (a folder or a picture). Extensions
// are compared without regard to case.
int DocumentKindOfPath(const std::string& path, bool is_folder);

// The path with surrounding blanks removed, then one double quote at its
// start and one at its end.
std::string TrimPathArgument(std::string_view path);

}  // namespace folivant
