// The rating commands of the library dialog: the rating box and the
// context-menu items for the selected result, deleting all ratings, export
// and import of ratings files, and the ratings chart.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cerrno>
#include <optional>

#include "app/manage_files.h"
#include "app/ratings_store.h"
#include "app/read_write_file.h"
#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "authoring/overwrite_question.h"
#include "containers/container_kind.h"
#include "containers/fingerprint_text.h"
#include "library/frm_ranking_stats.h"
#include "library/frm_search_cb.h"
#include "library/rating_chart.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/shown_text.h"
#include "text/language.h"

namespace folivant {
using platform::GetExtension;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

constexpr char kRatingsFilePattern[] = "*.flr";

}  // namespace

void frmSearchCb::ConnectRatingCommands() {
  connect(cmbRating, &QComboBox::currentIndexChanged, this, [this](int) { cmbRating_Click(); });
  connect(cmdClearRatings, &QAction::triggered, this, &frmSearchCb::cmdClearRatings_Click);
  connect(cmdExport, &QAction::triggered, this, &frmSearchCb::cmdExport_Click);
  connect(cmdImport, &QAction::triggered, this, &frmSearchCb::cmdImport_Click);
  connect(cmdRatingStats, &QPushButton::clicked, this, &frmSearchCb::cmdRatingStats_Click);
  // The context menu's rating items; the list's digit keys trigger them too.
  for (int rating = 0; rating <= kHighestRating; ++rating) {
    connect(mnuChangeRating1[static_cast<std::size_t>(rating)], &QAction::triggered, this,
            [this, rating] { mnuChangeRating1_Click(rating); });
  }
}

bool frmSearchCb::ChangeSelectedRating(std::int16_t rating) {
  const std::optional<std::size_t> index = SelectedIndex();
  if (!index) return false;
  const LibraryResult& r = state_.LibraryResults[*index];
  if (r.Rating == rating) return false;
  // The store re-reads its file, changes the one key and writes it back as
  // one step, so another viewer's ratings stay.
  if (!GetRatingsStore().SetFileRating(host_.DataFolder(), rating, r.Path, /*show_error=*/true, FingerprintTextOf)) {
    // Nothing was stored: the record and its row keep the rating the file
    // holds.
    return false;
  }
  state_.SetRatingOfPath(r.Path, rating);
  const int row = listVisible->currentRow();
  listVisible->item(row)->setText(platform::ShownText(RowText(state_.LibraryResults[*index], state_, FullPath())));
  return true;
}

void frmSearchCb::cmbRating_Click() {
  if (ComboUpdating) return;
  if (!ChangeSelectedRating(static_cast<std::int16_t>(cmbRating->currentIndex()))) {
    // A change that was not stored leaves the box on the stored rating.
    const std::optional<std::size_t> index = SelectedIndex();
    if (!index) return;
    const int stored = state_.LibraryResults[*index].Rating;
    ComboUpdating = true;
    cmbRating->setCurrentIndex(stored >= 0 && stored <= kHighestRating ? stored : kRatingNotSeen);
    ComboUpdating = false;
  }
}

void frmSearchCb::mnuChangeRating1_Click(int index) {
  if (index < 0 || index > kHighestRating) return;
  ChangeSelectedRating(static_cast<std::int16_t>(index));
  const std::optional<std::size_t> selected = SelectedIndex();
  if (!selected) return;
  const int stored = state_.LibraryResults[*selected].Rating;
  cmbRating->setCurrentIndex(stored >= 0 && stored <= kHighestRating ? stored : kRatingNotSeen);
}

void frmSearchCb::cmdClearRatings_Click() {
  const platform::MsgResult answer =
      platform::ShowMessageBox(Text("FRMSEARCH_CLEARRATINGS"), Text("FRMSEARCH_CLEARRATINGSASK"),
                               platform::MsgIcon::Question, platform::MsgButtons::YesNo, this);
  if (answer != platform::MsgResult::Yes) return;
  if (!GetRatingsStore().ClearRatings(host_.DataFolder())) {
    // The file still holds the ratings: the list keeps showing them.
    platform::ShowMessageBox(Text("FRMSEARCH_CLEARRATINGS"), Text("ERROR"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, this);
    return;
  }
  if (state_.LibraryResultsLoaded) state_.ClearRatings();
  if (SelectedIndex()) cmbRating->setCurrentIndex(kRatingNotSeen);
  cmbOrdenar_Click();
}

void frmSearchCb::cmdExport_Click() {
  platform::SaveFileDialogRequest request;
  request.title = Text("FRMSEARCH_EXPORT");
  request.filters = {{kRatingsFilePattern, kRatingsFilePattern}};
  // The dialog asks nothing about an existing file; the question comes
  // once the name is complete.
  std::string path = platform::ShowSaveFileDialog(request, this).path;
  QPointer<frmSearchCb> alive(this);
  setEnabled(false);
  QCoreApplication::processEvents();
  if (!alive) return;
  setEnabled(true);
  if (path.empty()) return;
  if (AsciiLower(GetExtension(path)) != "flr") {
    while (!path.empty() && path.back() == ' ') path.pop_back();
    path += ".flr";
  }
  // The target may lie on a mount that does not answer: whether a file is
  // there, and the write, are asked off the interface thread. The write
  // replaces the file without asking: ask here, and only about a file that
  // was there.
  const std::optional<platform::PathExamined> there = AskBusy<platform::PathExamined>(
      kExport, path, [path] { return platform::ExaminePath(path, platform::LinksAt::kTaken); });
  if (!there) return;
  if (there->kind != platform::PathKind::kMissing && !AskOverwriteFile(path, this)) return;
  // The store file as it is on disk now, in the data folder (local).
  RatingsStore& ratings = GetRatingsStore();
  ratings.LoadRatings(host_.DataFolder());
  std::string bytes;
  int error = 0;
  if (!platform::ReadWholeFile(ratings.Path(), bytes)) {
    error = errno != 0 ? errno : EIO;
  } else {
    // A link at the name is replaced itself; nothing is written where it
    // points. The file is never left half-written.
    const std::optional<int> written = AskBusy<int>(kExport, path, [path, bytes] {
      errno = 0;
      if (platform::WriteFileAtomically(path, bytes, platform::LinkAtPath::kReplaceLink)) return 0;
      return errno != 0 ? errno : EIO;
    });
    if (!written) return;  // given up, or said not to answer
    error = *written;
  }
  if (error != 0) {
    // The copy's own words first, then the export's box.
    ShowFileError(this, "MSGBOX_ERRORCOPYINGFILE", "MSGBOX_CANNOTCOPY", ratings.Path(), error);
    platform::ShowMessageBox(Text("FRMSEARCH_EXPORT"), Text("ERROR"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, this);
  }
}

void frmSearchCb::cmdImport_Click() {
  platform::OpenFileDialogRequest request;
  request.title = Text("FRMSEARCH_IMPORT");
  request.filter_description = kRatingsFilePattern;
  request.filter_pattern = kRatingsFilePattern;
  const std::string path = platform::ShowOpenFileDialog(request, this);
  QPointer<frmSearchCb> alive(this);
  setEnabled(false);
  QCoreApplication::processEvents();
  if (!alive) return;
  setEnabled(true);
  if (path.empty()) return;

  CReadWriteFile source;
  source.b_SetPath(path, /*has_to_exist=*/true, /*create_file=*/false);
  LineArray lines;
  // A file that is missing or cannot be read, or anything but a regular
  // file (a folder; a named pipe, which the read refuses rather than wait
  // on), imports nothing: that is an error, not "0 ratings imported", and
  // the store is left as it is.
  if (!source.b_ReadAllLinesFile(lines)) {
    platform::ShowMessageBox(Text("FRMSEARCH_IMPORT"), Text("ERROR"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, this);
    return;
  }
  const RatingsStore::ImportResult result = GetRatingsStore().ImportRatings(host_.DataFolder(), lines);
  if (!result.saved) {
    // The store file could not take them: nothing was imported.
    platform::ShowMessageBox(Text("FRMSEARCH_IMPORT"), Text("ERROR"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, this);
    return;
  }
  if (result.count > 0) {
    if (state_.LibraryResultsLoaded) {
      for (const auto& [key, rating] : result.taken) state_.SetRatingOfKey(key, rating);
    }
    cmbOrdenar_Click();
    if (const std::optional<std::size_t> index = SelectedIndex()) {
      const int stored = state_.LibraryResults[*index].Rating;
      cmbRating->setCurrentIndex(stored >= 0 && stored <= kHighestRating ? stored : kRatingNotSeen);
    }
  }
  platform::ShowMessageBox(Text("FRMSEARCH_IMPORT"), std::to_string(result.count) + " ratings imported",
                           platform::MsgIcon::None, platform::MsgButtons::Ok, this);
}

void frmSearchCb::cmdRatingStats_Click() {
  if (!state_.LibraryResultsLoaded) return;
  QPointer<frmSearchCb> alive(this);
  {
    frmRankingStats chart(CountRatingStatistics(state_.LibraryResults), host_.AlwaysOnTopChecked(), this);
    chart.exec();
  }
  if (!alive) return;
  activateWindow();
  listVisible->setFocus();
}

}  // namespace folivant
