// Ratings set while reading reach the library's records: the program's
// ratings store and result list, a comic made here opened through the real
// engine on the real main window and rated there (leaving it, the end of
// the comic, the end-of-reading question), then the library window over the
// same records.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/ratings_store.h"
#include "containers/container_kind.h"
#include "library/frm_search_cb.h"
#include "library/library_results.h"
#include "mainwindow/frm_ask_rating.h"
#include "mainwindow/reading_memory.h"
#include "tests/library/library_tools_fixture.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

std::optional<std::string> RealFingerprint(const std::string& path) {
  const std::optional<double> key = GetFileFingerprint(path);
  if (!key) return std::nullopt;
  return FingerprintText(*key);
}

class LibrarySeesReadingRatingsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Saga 01.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        20, [&](int i) { return testing::PlainPngPage(60, 80, qRgb(10 * i, 120, 200 - 5 * i)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    other = docs.File("Other.cbz");
    ASSERT_TRUE(testing::MakeZip(other, {{"a.png", testing::PlainPngPage(60, 80, qRgb(1, 2, 3))}}));

    // The program's own store and result list, as the running program has
    // them.
    ReadingMemoryParts parts;
    parts.pages = &pages;
    parts.state = ProgramViewingState();
    parts.state.store = &harness.store;
    parts.data_folder = [this] { return data.path(); };
    parts.lists = &lists;
    parts.ratings = &GetRatingsStore();
    parts.fingerprint = RealFingerprint;
    memory = std::make_unique<ReadingMemory>(parts);
    memory->SetWindow(window);
    harness.services.save_remembered_page = [this] { memory->SaveRememberedPage(); };
    harness.services.update_automatic_rating = [this] { memory->UpdateAutomaticRating(); };
    host.data_folder = data.path();
  }

  void TearDown() override {
    harness.services.save_remembered_page = nullptr;
    harness.services.update_automatic_rating = nullptr;
    GetLibraryState().ClearResults();
    RealOpeningTest::TearDown();
  }

  void GoTo(int page) {
    opening->Viewer().GoToPage(page, 0, true, false, false, false, false, false, false);
    QApplication::processEvents();
  }

  // The library window over the program's result list, its row for the
  // comic selected.
  std::unique_ptr<frmSearchCb> OpenLibrary() {
    auto dialog = std::make_unique<frmSearchCb>(host, library_store, GetLibraryState());
    dialog->Form_Load();
    dialog->show();
    EXPECT_EQ(dialog->listVisible->count(), 1);
    dialog->listVisible->setCurrentRow(0);
    return dialog;
  }

  std::int16_t StoredRating(const std::string& path) {
    RatingsStore fresh;
    fresh.LoadRatings(data.path());
    return fresh.GetRating(*GetFileFingerprint(path));
  }

  // Answers the next end-of-reading question with `rating`.
  void AnswerRatingDialog(int rating) {
    answerer = std::make_unique<QTimer>();
    answerer->setInterval(5);
    QObject::connect(answerer.get(), &QTimer::timeout, [this, rating] {
      auto* dialog = qobject_cast<frmAskRating*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answerer->stop();
      dialog->cmbRating->setCurrentIndex(rating);
      dialog->cmdAceptar->click();
    });
    answerer->start();
  }

  testing::TempDir data;
  RememberedLists lists;
  std::unique_ptr<ReadingMemory> memory;
  testing::ToolsHost host;
  ConfigStore library_store;
  std::string comic;
  std::string other;
  std::unique_ptr<QTimer> answerer;
};

// The comic is listed unrated; it is then rated by reading it, in each of
// the main window's ways. The library's row shows the new rating, the
// rating box selects it, and choosing "Not seen" on the row removes it from
// the store.
TEST_F(LibrarySeesReadingRatingsTest, ARatingSetWhileReadingShowsInTheLibraryAndCanBeTakenBack) {
  struct Case {
    const char* how;
    bool ask;        // the end-of-reading question is on
    int last_page;   // the page the comic is left at or ended on
    bool next;       // "next" pressed there (the end of the comic)
    int answer;      // the question's answer
    int expected;
  };
  const Case cases[] = {
      {"left at page 7", false, 7, false, 0, kRatingStarted},
      {"next at the end", false, 20, true, 0, kRatingFinished},
      {"the question answered Very good", true, 20, true, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testing::WriteBytes(data.File(kRatingsStoreFileName), "0*0\r\n");
    GetLibraryState().ClearResults();
    GetLibraryState().AppendResult(comic, *GetFileFingerprint(comic), kRatingNotSeen);
    GetLibraryState().ResultCacheRead = true;
    {
      auto library = OpenLibrary();
      EXPECT_EQ(library->listVisible->item(0)->text().toStdString(), RatingGlyph(kRatingNotSeen, false) + "Saga 01.cbz");
    }

    harness.store.ConfigLines[CfgAskRating] = c.ask ? "1" : "0";
    Open(comic);
    GoTo(c.last_page);
    if (c.ask) AnswerRatingDialog(c.answer);
    if (c.next) {
      window->Item("MenuSiguiente")->trigger();
      QApplication::processEvents();
    }
    Open(other);
    ASSERT_EQ(StoredRating(comic), c.expected);

    auto library = OpenLibrary();
    EXPECT_EQ(GetLibraryState().LibraryResults[0].Rating, c.expected);
    EXPECT_EQ(library->listVisible->item(0)->text().toStdString(), RatingGlyph(c.expected, false) + "Saga 01.cbz");
    EXPECT_EQ(library->cmbRating->currentIndex(), c.expected);

    library->mnuChangeRating1[kRatingNotSeen]->trigger();
    EXPECT_EQ(StoredRating(comic), kRatingNotSeen);
    EXPECT_EQ(library->listVisible->item(0)->text().toStdString(), RatingGlyph(kRatingNotSeen, false) + "Saga 01.cbz");
    EXPECT_EQ(library->cmbRating->currentIndex(), kRatingNotSeen);
  }
}

}  // namespace
}  // namespace folivant
