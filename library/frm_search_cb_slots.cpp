// The library dialog's bookmark and favourite-folder menus: opening a
// bookmark, setting, searching in and clearing favourite folders, and
// clearing bookmarks. The slots live in the configuration file, which other
// running viewers share: every change re-reads the slot lines first and
// writes the changed ones at once.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QLineEdit>

#include "app/manage_files.h"
#include "app/shared_document_lists.h"
#include "app/value_helpers.h"
#include "library/frm_delete_slots.h"
#include "library/frm_search_cb.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/path_text_field.h"
#include "platform/shown_text.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;
using platform::RemoveTrailingSeparator;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

// The index goes in brackets right after the name: "menuGetBookmark" and 3 give
// "menuGetBookmark(3)".
std::string ItemName(const char* name, int index) { return std::string(name) + "(" + std::to_string(index) + ")"; }

// Puts `text` directly in front of the catalogue's wording and adds no quotes of its own: the
// bookmark caller passes the bare path, the folder callers pass it already quoted.
void ShowNotFound(QWidget* owner, const std::string& text) {
  platform::ShowMessageBox(Text("ERROR"), text + Text("FRMMSGBOX_NOTFOUND"), platform::MsgIcon::Exclamation,
                           platform::MsgButtons::Ok, owner);
}

}  // namespace

// Creates the slot actions and fills the three arrays that the refresh methods index without a
// null check, so it has to run before either of them. The favourite actions start with no caption;
// RefreshFavoritesMenu gives them their text and visibility.
void frmSearchCb::BuildSlotMenus() {
  for (int i = 0; i < kBookmarkCount; ++i) {
    QAction* item = new QAction(menuGBookmark);
    item->setObjectName(QString::fromStdString(ItemName("menuGetBookmark", i)));
    // Inserting before the clearing item each time keeps the slots in ascending order above it;
    // plain adding would put them below.
    menuGBookmark->insertAction(menuGetBookmarkClean, item);
    menuGetBookmark[static_cast<std::size_t>(i)] = item;
    // The index is captured by value, as the loop variable is gone by the time the action is
    // triggered.
    connect(item, &QAction::triggered, this, [this, i] { menuGetBookmark_Click(i); });
  }
  menuGetBookmarkBarra = menuGBookmark->insertSeparator(menuGetBookmarkClean);
  menuGetBookmarkBarra->setObjectName("menuGetBookmarkBarra");
  connect(menuGetBookmarkClean, &QAction::triggered, this, &frmSearchCb::menuGetBookmarkClean_Click);

  for (int i = 0; i < kFavouriteFolderCount; ++i) {
    QAction* set = mnuFavoritesS->addAction(QString());
    set->setObjectName(QString::fromStdString(ItemName("mnuSetFavorites", i)));
    mnuSetFavorites[static_cast<std::size_t>(i)] = set;
    connect(set, &QAction::triggered, this, [this, i] { mnuSetFavorites_Click(i); });
    QAction* get = mnuFavoritesG->addAction(QString());
    get->setObjectName(QString::fromStdString(ItemName("mnuGetFavorites", i)));
    mnuGetFavorites[static_cast<std::size_t>(i)] = get;
    connect(get, &QAction::triggered, this, [this, i] { mnuGetFavorites_Click(i); });
  }
  mnuGetFavoritesBarra = mnuFavoritesG->addSeparator();
  mnuGetFavoritesBarra->setObjectName("mnuGetFavoritesBarra");
  // The clearing item sits below the favourites it clears.
  mnuFavorites->removeAction(mnuGetFavoritesClean);
  mnuFavoritesG->addAction(mnuGetFavoritesClean);
  connect(mnuGetFavoritesClean, &QAction::triggered, this, &frmSearchCb::mnuGetFavoritesClean_Click);
}

// ---- Bookmarks ------------------------------------------------------------------

void frmSearchCb::RefreshBookmarksMenu() {
  // Hidden first and shown again at the end only if at least one bookmark is visible, so an empty
  // menu offers nothing to clear.
  menuGetBookmarkClean->setVisible(false);
  const std::vector<std::pair<std::string, bool>> items = host_.BookmarkItems();
  bool any = false;
  for (std::size_t i = 0; i < menuGetBookmark.size(); ++i) {
    // The host may return fewer items than there are slots. The surplus actions are emptied and
    // hidden, so no caption of an earlier refresh stays on show.
    const bool shown = i < items.size() && items[i].second;
    menuGetBookmark[i]->setText(i < items.size() ? QString::fromStdString(items[i].first) : QString());
    menuGetBookmark[i]->setVisible(shown);
    any = any || shown;
  }
  if (any) menuGetBookmarkClean->setVisible(true);
}

// Hands AskThere the slot's path with two continuations: one opens the document and closes this
// dialog, the other reports the path as not found. The page line is looked up inside the first
// one, when it runs, not at the click.
void frmSearchCb::menuGetBookmark_Click(int index) {
  if (index < 0 || index >= kBookmarkCount) return;
  // A copy, because the continuations keep it and a re-read of the slots may replace the
  // configuration line meanwhile.
  const std::string path = store_.ConfigLines[static_cast<std::size_t>(CfgBookmarkPath1 + index)];
  AskThere(
      kBookmark, path,
      [this, path, index] {
        // A page line edited into something else while the program ran
        // opens the first page, the value the start-up check would have
        // stored.
        const std::optional<std::int32_t> stored =
            ParseLong(store_.ConfigLines[static_cast<std::size_t>(CfgBookmarkPage1 + index)]);
        // Text that is no number, 0 and 40000 all give page 1; 1 to 32767 are taken as stored.
        const int page = stored && *stored >= 1 && *stored <= 32767 ? *stored : 1;
        // Opening a document may end this dialog's life. The guard is tested before the dialog is
        // touched again, as reject on a destroyed object would be undefined.
        QPointer<frmSearchCb> alive(this);
        host_.OpenDocumentAt(path, page);
        if (alive) QDialog::reject();
      },
      [this, path] { ShowNotFound(this, path); });
}

// Re-reads the slots, offers the filled ones for clearing, then brings the menus up to date. If
// the re-read fails or finds every path empty, no dialog is shown, but the refresh at the end
// still runs.
void frmSearchCb::menuGetBookmarkClean_Click() {
  const CReadWriteFile* file = host_.SettingsFile();
  bool any = false;
  if (ReloadBookmarks(store_, file)) {
    for (int slot = 0; slot < kBookmarkCount; ++slot) {
      any = any || !store_.ConfigLines[static_cast<std::size_t>(CfgBookmarkPath1 + slot)].empty();
    }
  }
  // Runs after the re-read and before BookmarkItems is asked below; it is repeated at the end
  // because the clearing may have emptied slots.
  host_.ActualizarBookmarks();
  QPointer<frmSearchCb> alive(this);
  if (any) {
    DeleteSlotsParts parts;
    parts.kind = SlotKind::Bookmarks;
    parts.items = host_.BookmarkItems();
    parts.always_on_top = host_.AlwaysOnTopChecked();
    parts.clear = [this, file](const std::vector<int>& chosen) {
      std::vector<int> indexes;
      // The dialog's numbers start at 1, the slots at 0: a choice of 1 and 3 clears slots 0 and 2.
      for (const int n : chosen) indexes.push_back(n - 1);
      ClearBookmarkSlots(store_, file, indexes);
      host_.WriteConfigNow();
    };
    ShowDeleteSlots(std::move(parts), this);
  }
  // This window may have been destroyed while the clearing dialog was up; nothing of it may be
  // used then.
  if (!alive) return;
  activateWindow();
  host_.ActualizarBookmarks();
  RefreshBookmarksMenu();
}

// ---- Favourite folders -------------------------------------------------------------

void frmSearchCb::RefreshFavoritesMenu() {
  // Any filled slot found in the loop shows the clearing item again; with no favourites it stays
  // hidden.
  mnuGetFavoritesClean->setVisible(false);
  for (int n = 1; n <= kFavouriteFolderCount; ++n) {
    // Numbers run from 1 as the captions do, so n - 1 is both the offset from the first folder
    // line and the index of the two actions.
    const std::string& folder = store_.ConfigLines[static_cast<std::size_t>(CfgFavouriteFolder1 + n - 1)];
    QAction* get = mnuGetFavorites[static_cast<std::size_t>(n - 1)];
    QAction* set = mnuSetFavorites[static_cast<std::size_t>(n - 1)];
    get->setVisible(false);
    set->setVisible(false);
    if (!folder.empty()) {
      mnuGetFavoritesClean->setVisible(true);
      // A root folder keeps its separator; other folders show without one.
      const QString caption =
          platform::ShownText(std::to_string(n) + ": " + ShortenText(RemoveTrailingSeparator(folder), 130));
      get->setText(caption);
      set->setText(caption);
      get->setVisible(true);
    } else {
      // An empty slot can still be chosen for setting, so it shows its bare number, such as "3: ".
      // The matching search item stays hidden and keeps its old text, so its visibility, not its
      // caption, tells whether the slot is filled.
      set->setText(QString::fromStdString(std::to_string(n) + ": "));
    }
    set->setVisible(true);
  }
}

// The path is taken from the text field at the click and kept by the continuations, so later
// typing does not change which folder is stored.
void frmSearchCb::mnuSetFavorites_Click(int index) {
  if (index < 0 || index >= kFavouriteFolderCount) return;
  const std::string path = platform::ShownPath(txtPath);
  AskThere(
      kSetFavourite, path, [this, path, index] { SetFavourite(index, path); },
      [this, path] { ShowNotFound(this, "\"" + path + "\""); });
}

// Stores `path` in the slot, asking first if it is taken. The index is not checked here: the
// caller has to keep it in range.
void frmSearchCb::SetFavourite(int index, const std::string& path) {
  const CReadWriteFile* file = host_.SettingsFile();
  ReloadFavouriteFolders(store_, file);
  // Read after the reload, so the question names the folder the slot holds now, even if another
  // viewer has just set it.
  const std::string used = store_.ConfigLines[static_cast<std::size_t>(CfgFavouriteFolder1 + index)];
  if (!used.empty()) {
    platform::MessageBoxRequest question;
    question.title = Text("FRMMSGBOX_OVERWRITEFAVORITE") + "?";
    // The last element of the stored folder, also when it was stored with
    // a trailing separator.
    question.text = Text("FRMMSGBOX_OVERWRITEFAVORITE") + GetFileNamePart(RemoveTrailingSeparator(used)) + "?";
    question.icon = platform::MsgIcon::Question;
    question.buttons = platform::MsgButtons::YesNo;
    question.default_button = 1;
    QPointer<frmSearchCb> alive(this);
    // Any answer but Yes leaves the slot as it is. The guard covers this window being destroyed
    // during the question, before its members are used again.
    if (platform::ShowMessageBox(question, this) != platform::MsgResult::Yes || !alive) return;
  }
  // Only this slot's line is written, after another re-read: a favourite
  // another viewer set while the question was up stays.
  StoreFavouriteFolder(store_, file, index, path);
  RefreshFavoritesMenu();
  host_.WriteConfigNow();
}

// Searches in the favourite by driving the dialog's own controls, so the search runs as if the
// folder had been entered by hand.
void frmSearchCb::mnuGetFavorites_Click(int index) {
  if (index < 0 || index >= kFavouriteFolderCount) return;
  const std::string folder = store_.ConfigLines[static_cast<std::size_t>(CfgFavouriteFolder1 + index)];
  AskThere(
      kSearchFolder, folder,
      [this, folder] {
        // The order matters: the folder and the search mode have to be in place before the search
        // starts.
        platform::ShowPath(txtPath, folder);
        optNoGlobal_Click();
        cmdSearch_Click();
      },
      [this, folder] { ShowNotFound(this, "\"" + folder + "\""); });
}

// Works as menuGetBookmarkClean_Click does, but takes the dialog's items from this window's own
// menu actions.
void frmSearchCb::mnuGetFavoritesClean_Click() {
  const CReadWriteFile* file = host_.SettingsFile();
  bool any = false;
  if (ReloadFavouriteFolders(store_, file)) {
    for (int slot = 0; slot < kFavouriteFolderCount; ++slot) {
      any = any || !store_.ConfigLines[static_cast<std::size_t>(CfgFavouriteFolder1 + slot)].empty();
    }
  }
  // Has to come before the items are collected below, as they are read from the captions and
  // visibility this call sets.
  RefreshFavoritesMenu();
  QPointer<frmSearchCb> alive(this);
  if (any) {
    DeleteSlotsParts parts;
    parts.kind = SlotKind::Favourites;
    // Hidden slots are passed too, marked as not visible, so that an item's position still matches
    // its slot number.
    for (const QAction* item : mnuGetFavorites) parts.items.emplace_back(item->text().toStdString(), item->isVisible());
    parts.always_on_top = host_.AlwaysOnTopChecked();
    parts.clear = [this, file](const std::vector<int>& chosen) {
      std::vector<int> indexes;
      for (const int n : chosen) indexes.push_back(n - 1);
      ClearFavouriteFolderSlots(store_, file, indexes);
      host_.WriteConfigNow();
    };
    ShowDeleteSlots(std::move(parts), this);
  }
  if (!alive) return;
  activateWindow();
  RefreshFavoritesMenu();
}

}  // namespace folivant
