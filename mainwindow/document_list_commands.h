#pragma once
// The commands of the File and Configuration menus that work on the shared
// document lists and on where reading resumes: the recent documents
// (MenuReciente(0..9), menuBorrarRecientes, mnuDoNotSaveRecent), the
// bookmarks (MenuSetBookmark(0..8), menuGetBookmark(0..8),
// menuBorrarBookmarks) and the three check items mnuGuardarPosicion,
// mnuContinuarUltVisionado and mnuShowFileInfo.
//
// The delete-bookmarks window is the command table's step
// DeleteBookmarkDialog.
#include <QPointer>
#include <functional>
#include <string>

#include "app/instance_handoff.h"

namespace folivant {

class frmMain;

struct DocumentListHooks {
  // Opens `path` from this window at `page`.
  std::function<void(const std::string& path, int page)> open_document;
  // The page at which a container was left (1 when none is remembered).
  std::function<int(const std::string& path)> remembered_page;
  // Asks whether something is at `path` off the interface thread and runs
  // `then` with the answer in the order of the window's opens (the
  // window's opening gate); unset, the question is asked here.
  std::function<void(const std::string& path, std::function<void(bool there)> then)> ask_first;
  // DocumentKind, CurrentPage, the page list's tag and OpenPdfPath now.
  std::function<int()> document_kind;
  std::function<int()> current_page;
  std::function<std::string()> container_path;
  std::function<std::string()> pdf_path;
};

class DocumentListCommands {
 public:
  // `handle` is the one this window publishes for hand-offs.
  DocumentListCommands(frmMain& window, WindowHandle handle, DocumentListHooks hooks);

  void MenuReciente_Click(int index);
  void menuBorrarRecientes_Click();
  void mnuDoNotSaveRecent_Click();

  void MenuSetBookmark_Click(int slot);
  void menuGetBookmark_Click(int slot);
  void menuBorrarBookmarks_Click();

  // The item's mark has turned already (as choosing it does); each stores
  // it in its line for the deferred writer.
  void mnuGuardarPosicion_Click();
  void mnuContinuarUltVisionado_Click();
  void mnuShowFileInfo_Click();

 private:
  // Opens `path` at `page`, or, when it no longer exists, says so with
  // `not_found_text` and changes nothing. Either way a container or PDF
  // now shown takes this window's published hand-off handle back.
  // `page` is asked once the path has answered (a remembered page reads
  // the file).
  void OpenListedDocument(const std::string& path, std::function<int()> page, const std::string& not_found_text);
  // Runs `then` with whether something is at `path`, asked through
  // ask_first.
  void AskFirst(const std::string& path, std::function<void(bool there)> then);
  void WithdrawHandoffForContainer();
  // Stores the item's mark in `line` as "1" or "0".
  void StoreMark(const char* item, int line);

  QPointer<frmMain> window_;
  WindowHandle handle_;
  DocumentListHooks hooks_;
};

}  // namespace folivant
