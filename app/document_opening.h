#pragma once
// What the start-up procedure and the main window's hand-off receiver ask of
// the subsystems that open and show documents: opening a path, the
// remembered page of a container, the picture machinery's start, the
// new-version reminder and the work of the background pre-extraction child.
//
// The program installs one implementation, over the opening engine
// (containers/engine_document_opening.h).
#include <string>

namespace folivant {

// The arguments of a pre-extraction child, as the viewer passes them:
//   -ext <container> -fol <cache folder> -pag <page>
// each as its own argument.
struct PreExtractArguments {
  std::string archive;
  std::string folder;
  std::string page;
  friend bool operator==(const PreExtractArguments&, const PreExtractArguments&) = default;
};

// OpenDocument's image modes for a single picture.
inline constexpr int kImageModeQueue = 1;    // queued, shown by the main window's timer
inline constexpr int kImageModeShowNow = 2;  // shown at once

class DocumentOpening {
 public:
  virtual ~DocumentOpening() = default;

  // Opens `path` (a folder, a picture, a container or a PDF file) as the
  // document shown, at `page` (1 = the first). `from_this_window` is false
  // for the command line and for paths handed over by another launch;
  // `bring_to_front` raises the main window once the document shows;
  // `append` adds a folder's pictures to those shown. A path that cannot be
  // opened is reported to the user; nothing is returned.
  virtual void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                            int image_mode, int page, bool append) = 0;

  // The page at which `path` was left, or 1.
  virtual int GetRememberedPage(const std::string& path) = 0;

  // Opens `path` as OpenDocument does, at the page at which it was left.
  // That page is looked up once the path has been asked about, off the
  // interface thread where the opening asks so: the lookup reads the file.
  virtual void OpenDocumentAtRememberedPage(const std::string& path, bool from_this_window, bool bring_to_front,
                                            int image_mode, bool append) {
    OpenDocument(path, from_this_window, bring_to_front, image_mode, GetRememberedPage(path), append);
  }

  // Prepares picture loading; called once, after the work folder is made and
  // before the first window shows. Failures only switch features off.
  virtual void StartGdiPlus() = 0;

  // Tells the reader about a newer version when there is one; called once
  // the main window shows.
  virtual void RemindNewVersion() = 0;

  // The whole work of a pre-extraction child; its result is the process's
  // exit status.
  virtual int RunPreExtraction(const PreExtractArguments& arguments) = 0;
};

}  // namespace folivant
