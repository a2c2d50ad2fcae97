#include "mainwindow/document_list_commands.h"

#include <QAction>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/shared_document_lists.h"
#include "app/value_helpers.h"
#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

DocumentListCommands::DocumentListCommands(frmMain& window, WindowHandle handle, DocumentListHooks hooks)
    : window_(&window), handle_(handle), hooks_(std::move(hooks)) {}

void DocumentListCommands::WithdrawHandoffForContainer() {
  const int kind = hooks_.document_kind ? hooks_.document_kind() : kDocumentNone;
  if (kind == kDocumentContainer || kind == kDocumentPdf) WithdrawActiveWindowHandleIfOwn(handle_);
}

void DocumentListCommands::AskFirst(const std::string& path, std::function<void(bool there)> then) {
  if (hooks_.ask_first) {
    hooks_.ask_first(path, std::move(then));
  } else {
    then(PathExists(path));
  }
}

void DocumentListCommands::OpenListedDocument(const std::string& path, std::function<int()> page,
                                              const std::string& not_found_text) {
  if (!window_) return;
  // A path that is gone is never handed to the opening, which would leave
  // the document on view for a message of its own.
  const auto open = [this, path, page = std::move(page), not_found_text](bool there) {
    if (!window_) return;
    if (there) {
      if (hooks_.open_document) hooks_.open_document(path, page());
    } else {
      platform::ShowMessageBox(Text("ERROR"), not_found_text, platform::MsgIcon::Exclamation,
                               platform::MsgButtons::Ok, window_);
    }
    if (window_) WithdrawHandoffForContainer();
  };
  if (path.empty()) {
    open(false);
  } else {
    AskFirst(path, open);
  }
}

// ---- Recent documents ---------------------------------------------------------

void DocumentListCommands::MenuReciente_Click(int index) {
  if (!window_ || index < 0 || index >= kRecentDocumentCount) return;
  const std::string path = window_->Context().store->ConfigLines[CfgRecentFile1 + index];
  const auto page = [this, path] { return hooks_.remembered_page ? hooks_.remembered_page(path) : 1; };
  OpenListedDocument(path, page, "\"" + path + "\"" + Text("FRMMSGBOX_NOTFOUND"));
}

void DocumentListCommands::menuBorrarRecientes_Click() {
  if (window_) window_->ClearRecentFiles();
}

void DocumentListCommands::mnuDoNotSaveRecent_Click() {
  if (!window_) return;
  StoreMark("mnuDoNotSaveRecent", CfgDoNotSaveRecent);
  window_->ClearRecentFiles();
}

// ---- Bookmarks ------------------------------------------------------------------

void DocumentListCommands::MenuSetBookmark_Click(int slot) {
  if (!window_ || slot < 0 || slot >= kBookmarkCount) return;
  ConfigStore& store = *window_->Context().store;
  const CReadWriteFile* file = window_->Context().settings_file;
  ReloadBookmarks(store, file);
  const std::string used = store.ConfigLines[CfgBookmarkPath1 + slot];
  if (!used.empty()) {
    platform::MessageBoxRequest question;
    question.title = Text("FRMMSGBOX_OVERWRITEBOOKMARK") + "?";
    question.text = Text("FRMMSGBOX_OVERWRITEBOOKMARK") + GetFileNamePart(used) + "?";
    question.icon = platform::MsgIcon::Question;
    question.buttons = platform::MsgButtons::YesNo;
    question.default_button = 1;
    if (platform::ShowMessageBox(question, window_) != platform::MsgResult::Yes || !window_) return;
  }
  const bool pdf = hooks_.document_kind && hooks_.document_kind() == kDocumentPdf;
  const std::string path = pdf ? hooks_.pdf_path() : hooks_.container_path();
  // Only this slot's lines are written, after another re-read: a slot
  // another viewer set while the question was up stays.
  StoreBookmark(store, file, slot, path, hooks_.current_page ? hooks_.current_page() : 1);
  window_->ActualizarBookmarks();
  window_->RunConfigWriterNow();
}

void DocumentListCommands::menuGetBookmark_Click(int slot) {
  if (!window_ || slot < 0 || slot >= kBookmarkCount) return;
  const ConfigLineArray& lines = window_->Context().store->ConfigLines;
  const std::string path = lines[CfgBookmarkPath1 + slot];
  // The stored page as it is: the last-page memory is not asked.
  const int page = static_cast<int>(ParseLong(lines[CfgBookmarkPage1 + slot]).value_or(1));
  OpenListedDocument(path, [page] { return page; }, path + Text("FRMMSGBOX_NOTFOUND"));
}

void DocumentListCommands::menuBorrarBookmarks_Click() {
  if (!window_) return;
  ConfigStore& store = *window_->Context().store;
  bool any = false;
  if (ReloadBookmarks(store, window_->Context().settings_file)) {
    for (int slot = 0; slot < kBookmarkCount; ++slot) any = any || !store.ConfigLines[CfgBookmarkPath1 + slot].empty();
  }
  window_->ActualizarBookmarks();
  if (any) window_->Table().Run("DeleteBookmarkDialog");
  if (!window_) return;
  window_->activateWindow();
  window_->ActualizarBookmarks();
}

// ---- Reading-position toggles -----------------------------------------------------

void DocumentListCommands::StoreMark(const char* item, int line) {
  if (!window_) return;
  window_->Context().store->ChangeLine(line, window_->Table().Checked(item) ? "1" : "0");
}

void DocumentListCommands::mnuGuardarPosicion_Click() { StoreMark("mnuGuardarPosicion", CfgRememberReadingPosition); }

void DocumentListCommands::mnuShowFileInfo_Click() { StoreMark("mnuShowFileInfo", CfgShowFileInfo); }

void DocumentListCommands::mnuContinuarUltVisionado_Click() {
  if (!window_) return;
  StoreMark("mnuContinuarUltVisionado", CfgResumeLastDocument);
  const ConfigLineArray& lines = window_->Context().store->ConfigLines;
  const std::string last = lines[CfgLastDocumentPath];
  const int kind = hooks_.document_kind ? hooks_.document_kind() : kDocumentNone;
  if (!window_->Table().Checked("mnuContinuarUltVisionado") || last.empty() || kind != kDocumentNone) return;
  const int page = static_cast<int>(ParseLong(lines[CfgLastDocumentPage]).value_or(1));
  AskFirst(last, [this, last, page](bool there) {
    if (!window_ || !there) return;
    if (hooks_.open_document) hooks_.open_document(last, page);
    if (window_) WithdrawHandoffForContainer();
  });
}

}  // namespace folivant
