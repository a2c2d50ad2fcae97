// Form_Unload: what the next start needs is saved, the configuration is
// written at once, and this run's temporary files go.
#include <QListWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/manage_files.h"
#include "app/one_line_text.h"
#include "app/window_helpers.h"
#include "app/work_folders.h"
#include "authoring/desktop_file_associations.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/run_state.h"
#include "mainwindow/usage_counters.h"
#include "mainwindow/window_geometry.h"
#include "platform/clock.h"
#include "platform/folder_entries.h"
#include "platform/path_parts.h"
#include "settings/resources_window.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::RemoveTrailingSeparator;

namespace {

// True when `folder` is a work folder inside the program's private
// cache root. Anything else (an empty path, which would mean the
// current directory, or a folder elsewhere) is never cleaned.
bool IsOwnWorkFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string root = GetTempFolder();
  return !root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
         folder.find("/../") == std::string::npos;
}

}  // namespace

void frmMain::SaveWindowGeometry() {
  if (isMinimized() || m_bPasandoAFullScreen || !isVisible() || m_bFullScreen) return;
  ConfigStore& store = *context_.store;
  const std::string maximised = isMaximized() ? "1" : "0";
  if (store.ConfigLines[CfgWindowMaximised] != maximised) {
    store.ChangeLine(CfgWindowMaximised, maximised);
  }
  if (store.ConfigLines[CfgWindowMaximised] != "0") return;
  const double tpx = TwipsPerPixelX();
  const double tpy = TwipsPerPixelY();
  // Every layout comes here: only a line that differs is marked, so an
  // unchanged window leaves nothing for the writer (and an idle instance
  // does not overwrite another's geometry).
  const auto store_line = [&store](int line, std::int64_t twips) {
    std::string text = std::to_string(twips);
    if (store.ConfigLines[line] != text) store.ChangeLine(line, std::move(text));
  };
  store_line(CfgWindowLeft, TwipsFromPixels(x(), tpx));
  store_line(CfgWindowTop, TwipsFromPixels(y(), tpy));
  store_line(CfgWindowWidth, TwipsFromPixels(width(), tpx));
  store_line(CfgWindowHeight, TwipsFromPixels(height(), tpy));
}

void frmMain::SaveDocumentToResume() {
  ConfigStore& store = *context_.store;
  const int pages = context_.resources ? context_.resources->ListFilesToLoad().count() : 0;
  const bool unfinished = CurrentPage < pages && SecondPage < pages;
  if (unfinished && DocumentKind == kDocumentNone) return;
  std::string path;
  std::string page;
  if (unfinished && DocumentKind == kDocumentContainer) {
    path = PageListTag();
    page = std::to_string(CurrentPage);
  } else if (unfinished && DocumentKind == kDocumentPdf) {
    path = OpenPdfPath;
    page = std::to_string(CurrentPage);
  }
  // A document whose path cannot be one line of the file is not remembered:
  // the path and page lines keep what they held, as a pair.
  if (!FitsOneLine(path)) return;
  store.ChangeLine(CfgLastDocumentPath, path);
  store.ChangeLine(CfgLastDocumentPage, page);
}

void frmMain::MergeCountersWithFile() {
  if (!context_.settings_file) return;
  ConfigLineArray file_lines;
  // A file that cannot be read leaves the counters alone: this run's counts
  // are lost rather than added to stale values.
  if (!ReadConfigLines(*context_.settings_file, file_lines)) return;
  MergeUsageCounters(file_lines, *context_.usage, platform::GetClock().Now(), *context_.store);
}

void frmMain::WriteConfigurationNow() {
  ConfigStore& store = *context_.store;
  store.ConfigDirty = true;
  ConfigWriter* writer = Writer();
  std::unique_ptr<DesktopFileAssociations> associations;
  std::unique_ptr<ConfigWriter> own_writer;
  if (!writer && context_.settings_file) {
    associations = std::make_unique<DesktopFileAssociations>(XdgFoldersFromEnvironment());
    own_writer = std::make_unique<ConfigWriter>(store, *context_.settings_file, *associations,
                                                CurrentProgramLocation());
    writer = own_writer.get();
  }
  if (!writer) return;
  // The writer's first tick after start only sets its pace; at exit the
  // write must happen whenever the window closes, so the pace is set first.
  writer->tmrReWriteCfg().setInterval(kConfigWriterIntervalMs);
  writer->tmrReWriteCfg_Timer();
}

void frmMain::RemoveTemporaryFiles() {
  RunFolders& folders = *context_.folders;
  const std::string& work = folders.RunWorkFolder;
  if (IsOwnWorkFolder(work)) {
    // A link is taken as itself, never as what it leads to: one named like
    // a temporary goes, its target stays.
    std::vector<platform::FolderEntry> entries;
    platform::ReadFolderEntries(work, entries);
    for (const platform::FolderEntry& entry : entries) {
      if (entry.name.find(".fltmp.") != std::string::npos && !entry.is_folder) {
        DeleteFileIfExists(AddTrailingBackslash(work) + entry.name);
      }
    }
    std::error_code error;
    DeleteFileIfExists(AddTrailingBackslash(work) + "ConfigPresentation.txt");
    DeleteFileIfExists(AddTrailingBackslash(work) + "FileInfo.txt");
    // Fails, as it should, while the folder still holds other files: a
    // page job may still be writing there. The folder goes whole, with
    // whatever else it holds, once the page jobs have ended (RunProgram).
    std::filesystem::remove(RemoveTrailingSeparator(work), error);
  }
  context_.services->StopBackgroundExtraction();
  // The PDF's pictures and an unpacked 7z container may be many thousands
  // of files: their folders are taken away at once and deleted in the
  // background, so the window closes without waiting for them.
  if (IsOwnWorkFolder(folders.PdfPageFolder)) DiscardFolderTree(folders.PdfPageFolder);
  if (finish_container_work) finish_container_work();
  if (IsOwnWorkFolder(folders.SevenZipWorkFolder)) DiscardFolderTree(folders.SevenZipWorkFolder);
}

void frmMain::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  SaveWindowGeometry();
  SaveDocumentToResume();
  context_.services->SaveRememberedPage();
  context_.services->UpdateAutomaticRating();
  context_.services->UnhookWindows(*this);
  context_.services->WithdrawHandoffIfOurs(*this);
  // From here on nothing may stop the exit.
  try {
    MergeCountersWithFile();
  } catch (...) {
  }
  try {
    WriteConfigurationNow();
  } catch (...) {
  }
  try {
    RemoveTemporaryFiles();
  } catch (...) {
  }
  DestroyWindowIcons(m_hIconBig, m_hIconSmall);
  context_.services->EndProgram();
}

}  // namespace folivant
