// The menus of the shared document lists: clearing the recent documents and
// the captions of the bookmark arrays.
#include <QAction>
#include <string>

#include "app/config_writer.h"
#include "app/value_helpers.h"
#include "app/shared_document_lists.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_start.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant {
using platform::GetFileNamePart;


void frmMain::RunConfigWriterNow() {
  if (ConfigWriter* writer = Writer()) writer->tmrReWriteCfg_Timer();
}

void frmMain::ClearRecentFiles() {
  ClearRecentDocuments(*context_.store, context_.settings_file);
  BuildRecentMenu();
  RunConfigWriterNow();
}

std::string BookmarkItemCaption(int slot, const std::string& path, const std::string& page) {
  std::string caption = std::to_string(slot + 1) + ": ";
  if (path.empty()) return caption;
  return caption + ShortenText(GetFileNamePart(path), 70) + " (" + page + ")";
}

void frmMain::ActualizarBookmarks() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  bool any = false;
  for (int slot = 0; slot < kBookmarkCount; ++slot) {
    const std::string& path = lines[CfgBookmarkPath1 + slot];
    const QString caption = platform::ShownText(BookmarkItemCaption(slot, path, lines[CfgBookmarkPage1 + slot]));
    QAction* set = Item("MenuSetBookmark", slot);
    QAction* get = Item("menuGetBookmark", slot);
    set->setVisible(false);
    set->setText(caption);
    set->setVisible(true);
    get->setVisible(false);
    if (path.empty()) continue;
    any = true;
    get->setText(caption);
    get->setVisible(true);
  }
  Item("menuBorrarBookmarks")->setVisible(any);
}

}  // namespace folivant
