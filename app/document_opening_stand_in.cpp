/*
 * Turns a request to open a path into a recorded entry, the program's current document kind and
 * the published window handle. OpenDocument settles the path first, then passes an outside request
 * on if a container or PDF is showing, and only then changes state, so both early exits leave
 * kind, record and handle as they were. The kind it stores decides how the next outside request is
 * treated.
 */
#include "app/document_opening_stand_in.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/manage_files.h"
#include "app/window_helpers.h"
#include "platform/message_box.h"

namespace folivant {
namespace {

constexpr int kKindPictures = 1;
constexpr int kKindContainer = 2;
constexpr int kKindPdf = 3;

// The error_code overload makes a failed lookup count as "not a folder" instead of throwing.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

int DocumentKindOfPath(const std::string& path, bool is_folder) {
  if (is_folder) return kKindPictures;
  std::string extension = GetExtension(path);
  // tolower is undefined for negative values, so bytes of non-ASCII names pass through unsigned
  // char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* container : {"zip", "cbz", "rar", "cbr", "ace", "cba", "7z", "cb7"}) {
    if (extension == container) return kKindContainer;
  }
  if (extension == "pdf") return kKindPdf;
  return kKindPictures;
}

// Quotes go after the blanks, so blanks inside them stay: a quoted " a.pdf" keeps its leading
// blank. A lone quote gives an empty path, hence the second empty test.
std::string TrimPathArgument(std::string_view path) {
  const auto blank = [](char c) { return c == ' '; };
  while (!path.empty() && blank(path.front())) path.remove_prefix(1);
  while (!path.empty() && blank(path.back())) path.remove_suffix(1);
  if (!path.empty() && path.front() == '"') path.remove_prefix(1);
  if (!path.empty() && path.back() == '"') path.remove_suffix(1);
  return std::string(path);
}

// main_window_ reads parts_, not the moved-from argument, which relies on parts_ being declared
// first.
StandInDocumentOpening::StandInDocumentOpening(Parts parts)
    : parts_(std::move(parts)), main_window_(parts_.main_window) {}

void StandInDocumentOpening::SetMainWindow(QWidget* main_window) { main_window_ = main_window; }

void StandInDocumentOpening::OpenDocument(const std::string& path, bool from_this_window,
                                          bool bring_to_front, int image_mode, int page, bool append) {
  std::string target = path;
  // The path as given is tried first, so a name that really holds outer blanks or quotes still
  // opens.
  if (!PathExists(target)) {
    target = TrimPathArgument(path);
    if (!PathExists(target)) {
      const auto text = [this](std::string_view key) {
        return parts_.text ? parts_.text(key) : std::string(key);
      };
      platform::ShowMessageBox(text("ERROR"), text("FRMMSGBOX_FILECANNOTBEREAD") + ": " + target,
                               platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, main_window_);
      return;
    }
  }

  // A reference into the program's own variable: the assignment below is seen outside at once, and
  // document_kind must not be null.
  int& kind = *parts_.document_kind;
  // The container or PDF on screen stays; the reader gets the new document
  // in a viewer of its own.
  if ((kind == kKindContainer || kind == kKindPdf) && !from_this_window) {
    if (parts_.start_new_instance) parts_.start_new_instance(path);
    return;
  }

  kind = DocumentKindOfPath(target, IsFolder(target));
  opened_.push_back({target, page});
  if (kind == kKindPictures) {
    PublishActiveWindowHandleIfNone(parts_.handle);
  } else {
    // Further launches with a path run on their own while this is shown.
    WithdrawActiveWindowHandleIfOwn(parts_.handle);
  }

  // The QPointer turns null when the window is destroyed; the document is recorded even then.
  if (!main_window_) return;
  if (!main_window_->isVisible()) main_window_->show();
  if (bring_to_front) {
    BringMainWindowToFront();
  } else {
    main_window_->setFocus(Qt::OtherFocusReason);
  }
}

int StandInDocumentOpening::GetRememberedPage(const std::string& path) {
  if (!parts_.store || !parts_.lists) return 1;
  return RememberedPage(path, parts_.store->ConfigLines, *parts_.lists, parts_.fingerprint);
}

}  // namespace folivant
