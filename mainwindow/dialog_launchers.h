#pragma once
// The menu commands whose whole work is to open one window or box: the
// library search, the thumbnails, the line-jump, related-tools, statistics,
// mouse, keyboard and about windows, and the new-version notice. Each
// window is a step of the command table (LibraryDialog, ThumbnailsDialog,
// LineJumpDialog, RelatedToolsDialog, StatisticsDialog,
// MouseSettingsDialog, KeyboardSettingsDialog, AboutDialog), run inside the
// window's modal-dialog protocol in the form each command uses.
#include <QPointer>
#include <functional>
#include <string>

#include "mainwindow/modal_dialog_protocol.h"

namespace folivant {

class frmMain;

struct DialogLauncherHooks {
  // Opens `path` from this window at `page`.
  std::function<void(const std::string& path, int page)> open_document;
  // The page at which a container was left (1 when none is remembered).
  std::function<int(const std::string& path)> remembered_page;
};

class DialogLaunchers {
 public:
  DialogLaunchers(frmMain& window, ModalDialogProtocol& dialogs, DialogLauncherHooks hooks);

  void menuSearch_Click();
  void mnuPreviews_Click();
  void mnuSaltoDeLinea_Click();
  void menuRelatedPackages_Click();
  void menuStatistics_Click();
  void MenuMouseConfig_Click();
  void MenuTeclasRapidas_Click();
  void MenuAcerca_Click();
  void mnuNewVersion_Click();
  // The new-version reminder at the end of start-up: from its date on it
  // shows mnuNewVersion and, while line 208 allows, asks whether to open
  // the product's page (Yes also closes the window).
  void RemindNewVersion();

  // Set by the thumbnail window when the reader pressed the hide-program
  // shortcut there: the program hides once that window has closed.
  bool HideAfterPreviews = false;

 private:
  QPointer<frmMain> window_;
  ModalDialogProtocol& dialogs_;
  DialogLauncherHooks hooks_;
};

// The page from which the new version is downloaded: one for Spanish
// (language 1), one for every other language.
std::string NewVersionDownloadAddress(int language);

}  // namespace folivant
