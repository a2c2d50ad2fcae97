#include "mainwindow/dialog_launchers.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>

#include "app/text_scrambler.h"
#include "mainwindow/frm_main.h"
#include "viewer/page_view.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "settings/new_version_reminder.h"
#include "app/manage_files.h"
#include "app/read_write_file.h"
#include "text/language.h"

namespace folivant {
namespace {

// Kept in the program's scrambled form (variant A) like its other stored
// addresses.
constexpr char kScrambledSpanishDownload[] = "423240561393346285153236363507290327567232504459100516417310438348358360312296354522132477456102513360346408303370366465304";
constexpr char kScrambledDownload[] = "423240561393346285153236363507290327567232504459100516417310438348358360312296354522132474444246543381338402312";

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

std::string NewVersionDownloadAddress(int language) {
  return UnscrambleTextAOrError(language == 1 ? kScrambledSpanishDownload : kScrambledDownload);
}

DialogLaunchers::DialogLaunchers(frmMain& window, ModalDialogProtocol& dialogs, DialogLauncherHooks hooks)
    : window_(&window), dialogs_(dialogs), hooks_(std::move(hooks)) {}

void DialogLaunchers::menuSearch_Click() {
  if (!window_) return;
  window_->m_sOpenFileSearched.clear();
  dialogs_.RunFull("LibraryDialog", RepublishRule::Loose, false, [this] {
    // The dialog's own closing finishes before the comic it chose opens.
    QCoreApplication::processEvents();
    if (!window_ || window_->m_sOpenFileSearched.empty()) return;
    const std::string path = window_->m_sOpenFileSearched;
    const int page = hooks_.remembered_page ? hooks_.remembered_page(path) : 1;
    if (hooks_.open_document) hooks_.open_document(path, page);
  });
}

void DialogLaunchers::mnuPreviews_Click() {
  HideAfterPreviews = false;
  if (!dialogs_.RunFull("ThumbnailsDialog", RepublishRule::Strict, true)) return;
  if (HideAfterPreviews && window_) window_->ActivateBossKey();
  HideAfterPreviews = false;
}

void DialogLaunchers::mnuSaltoDeLinea_Click() { dialogs_.RunLight("LineJumpDialog"); }
void DialogLaunchers::menuRelatedPackages_Click() { dialogs_.RunLight("RelatedToolsDialog"); }
void DialogLaunchers::menuStatistics_Click() { dialogs_.RunLight("StatisticsDialog"); }
void DialogLaunchers::MenuMouseConfig_Click() { dialogs_.RunLight("MouseSettingsDialog"); }
void DialogLaunchers::MenuAcerca_Click() { dialogs_.RunLight("AboutDialog"); }

void DialogLaunchers::MenuTeclasRapidas_Click() {
  dialogs_.RunLight("KeyboardSettingsDialog", [this] {
    // The keyboard window takes a while to load; it puts both pointers back
    // at the end of its loading.
    if (!window_) return;
    if (window_->ImageVisible != nullptr) window_->ImageVisible->setCursor(Qt::WaitCursor);
    if (!window_->testAttribute(Qt::WA_SetCursor)) window_->setCursor(Qt::WaitCursor);
  });
}

void DialogLaunchers::mnuNewVersion_Click() {
  if (!window_) return;
  const platform::MsgResult answer =
      platform::ShowMessageBox(Text("NEW_FOLIVANT_VERSION_TITLE"), Text("NEW_FOLIVANT_VERSION_CLOSEDOWN"),
                               platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo, window_);
  if (answer != platform::MsgResult::Yes || !window_) return;
  platform::OpenWebPage(NewVersionDownloadAddress(LanguageCatalogue().GetLanguageSelected()));
  if (window_) window_->close();
}

void DialogLaunchers::RemindNewVersion() {
  if (!window_) return;
  QPointer<frmMain> window = window_;
  NewVersionReminderHooks hooks;
  hooks.store = window->Context().store;
  hooks.owner = window;
  hooks.show_menu_item = [window] {
    if (!window) return;
    if (QAction* item = window->Item("mnuNewVersion")) {
      item->setEnabled(true);
      item->setVisible(true);
    }
  };
  hooks.settings_file_read_only = [window] {
    const CReadWriteFile* file = window ? window->Context().settings_file : nullptr;
    return file != nullptr && !file->GetPath().empty() && IsReadOnlyFile(file->GetPath());
  };
  hooks.close_main_window = [window] {
    if (window) window->close();
  };
  folivant::RemindNewVersion(hooks);
}

}  // namespace folivant
