// A comic replaced, cut short or emptied on disk while it is open (a sync
// client or a finished download does this), read through the real main
// window, opening engine and back-ends: the reader is told once, at the
// first page change after the change, before anything is read of the new
// file or asked for it, and the comic is opened afresh at the page on view,
// or closed when it can no longer be read; no page read from the old file
// is shown after the change; the window still closes at the first request.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/product.h"
#include "imaging/page_cache.h"
#include "imaging/viewing_state.h"
#include "platform/message_box.h"
#include "settings/icons/resource_pictures.h"
#include "tests/mainwindow/password_answers.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::ScopedMessageBoxAnswerer;

constexpr int kPages = 30;

QRgb OldColour(int page) { return qRgb(200, page * 4, 0); }
QRgb NewColour(int page) { return qRgb(0, page * 4, 200); }

// The enabled state of every item of the Actions menu and its submenus, and
// of the page buttons, by object name.
using EnabledStates = std::map<std::string, bool>;
void CollectEnabled(const QMenu& menu, EnabledStates& states) {
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    states[action->objectName().toStdString()] = action->isEnabled();
    if (action->menu() != nullptr) CollectEnabled(*action->menu(), states);
  }
}
EnabledStates PageCommandStates(const frmMain& window) {
  EnabledStates states;
  const auto* actions = window.findChild<QMenu*>("MenuAcciones");
  EXPECT_NE(actions, nullptr);
  if (actions != nullptr) CollectEnabled(*actions, states);
  for (const char* button : {"cmdSig", "cmdAnt"}) states[button] = window.Button(button)->isEnabled();
  return states;
}

// Pages of one colour each, every page a size of its own, so that no entry
// of the replacement lies where the old directory places one.
testing::PageFiles ComicPages(int count, int width, const std::function<QRgb(int)>& colour) {
  return testing::NumberedPages(count, [&](int i) { return testing::PlainPngPage(width + i, 60, colour(i)); });
}

enum class Change { kReplaced, kTruncated, kEmptied };

struct ChangeCase {
  const char* what;
  const char* extension;
  Change change;
  // A replacement's page count, and the page shown once it is opened: the
  // page on view (29) where it has one, else its first page.
  int replacement_pages = 0;
  int page_after = 0;
};

// The real main window with no document yet, reading as a reader does.
class ChangedComicTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    at_start = PageCommandStates(*window);
  }

  // Opens `comic` and waits until it shows, with nothing said.
  void OpenQuietly(const std::string& comic) {
    const ScopedMessageBoxAnswerer quiet;
    Open(comic);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SettleDocumentWork();
    ASSERT_TRUE(quiet.shown().empty()) << Texts(quiet);
    ASSERT_EQ(pages.Tag(), comic);
  }

  // The colour of page `number` as the page cache holds it for the view.
  static std::optional<QRgb> ShownColour(int number) {
    const QImage picture = CachedPicture(number);
    if (picture.isNull()) return std::nullopt;
    return picture.pixel(5, 5);
  }

  // The colour of the first page on the screen, as the view holds it.
  std::optional<QRgb> ColourOnScreen() {
    const QImage& shown = opening->ViewerSide().PageDisplay().FirstPicture();
    if (shown.isNull()) return std::nullopt;
    return shown.pixel(5, 5);
  }

  // Lets the window run until the document's work has settled: no page
  // change runs, no change of the container waits to be handled, and every
  // page asked of the page workers has come back into the cache. Whatever
  // box that work shows has shown by then.
  void SettleDocumentWork() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return !GetViewerGlobals().PageChangeBusy && !opening->DocumentChangeWaiting() &&
                 opening->Viewer().PagesBeingPrepared() == 0;
        },
        10000));
  }

  // Lets the window run until `boxes` has seen a box and `asked` (when
  // given) is true, then until its work has settled, so that any box
  // coming later is seen too.
  void SettleAfterBox(const ScopedMessageBoxAnswerer& boxes, const std::function<bool()>& asked = {}) {
    // No box in time is for the caller's check of the boxes to report.
    static_cast<void>(QTest::qWaitFor([&] { return !boxes.shown().empty() && (!asked || asked()); }, 10000));
    SettleDocumentWork();
  }

  // The texts of the boxes shown, one a line.
  static std::string Texts(const ScopedMessageBoxAnswerer& boxes) {
    std::string texts;
    for (const platform::MessageBoxRequest& box : boxes.shown()) texts += box.text + "\n";
    return texts;
  }

  static std::string Notice(const std::string& name) {
    return name + ": " + LanguageCatalogue().GetString("MSGBOX_DOCUMENTCHANGED");
  }

  // The page commands with no document, as the window started.
  EnabledStates at_start;
};

class ChangedDocumentTest : public ChangedComicTest, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  // The comic on view, made in the documents folder.
  std::string MakeComic(const std::string& extension) {
    const std::string path = docs.File("Comic." + extension);
    if (extension == "cbz") {
      EXPECT_TRUE(testing::MakeZip(path, ComicPages(kPages, 40, OldColour)));
    } else {
      std::vector<testing::Rar5Member> members;
      for (const auto& [name, bytes] : ComicPages(kPages, 40, OldColour))
        members.push_back(testing::Rar5Member::File(name, bytes));
      testing::WriteBytes(path, testing::WriteRar5Archive(members));
    }
    return path;
  }

  // Changes the file under the open comic as a sync client would: a new
  // file renamed over it, or the file itself cut short or emptied.
  void ChangeFile(const std::string& path, const ChangeCase& c) {
    const auto size = static_cast<off_t>(fs::file_size(path));
    switch (c.change) {
      case Change::kReplaced: {
        const std::string fresh = staging.File("fresh.cbz");
        ASSERT_TRUE(testing::MakeZip(fresh, ComicPages(c.replacement_pages, 70, NewColour)));
        ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
        break;
      }
      case Change::kTruncated:
        ASSERT_EQ(::truncate(path.c_str(), size / 2), 0);
        break;
      case Change::kEmptied:
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        break;
    }
  }
};

TEST_P(ChangedDocumentTest, OneMessageThenTheComicIsOpenedAgainOrClosed) {
  const ChangeCase& c = GetParam();
  const std::string comic = MakeComic(c.extension);
  OpenQuietly(comic);
  ASSERT_EQ(pages.ListCount(), kPages);
  // The reader goes to the end and back one page: pages 29 and 30, and
  // their neighbours, are read.
  {
    const ScopedMessageBoxAnswerer quiet;
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_PageUp);
    SettleDocumentWork();
    ASSERT_TRUE(quiet.shown().empty()) << Texts(quiet);
  }
  ASSERT_EQ(CurrentPage, 29);
  ASSERT_TRUE(window->Item("MenuAnterior")->isEnabled());

  ChangeFile(comic, c);
  ScopedMessageBoxAnswerer boxes;
  // The next page change notices the change, page 30 being held already.
  QTest::keyClick(window, Qt::Key_End);
  SettleAfterBox(boxes);

  ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
  const platform::MessageBoxRequest& box = boxes.shown().front();
  if (c.change == Change::kReplaced) {
    // A notice, titled as the program's other notices.
    EXPECT_EQ(box.title, kProductName);
    EXPECT_EQ(box.text, Notice("Comic." + std::string(c.extension)));
    // Opened afresh, read from the new file.
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(pages.Tag(), comic);
    ASSERT_EQ(pages.ListCount(), c.replacement_pages);
    const int page = CurrentPage;
    EXPECT_EQ(page, c.page_after);
    ASSERT_GE(page, 1);
    EXPECT_EQ(ShownColour(page), NewColour(page));
    EXPECT_EQ(ColourOnScreen(), NewColour(page));
    const std::string name = pages.Items().at(static_cast<std::size_t>(page - 1));
    EXPECT_EQ(Caption(), "Comic.cbz \\ " + name + "  " + std::to_string(page) + "/" +
                             std::to_string(c.replacement_pages) + CaptionZoom());
    EXPECT_EQ(PageColour(*engine->Backends()[static_cast<std::size_t>(ContainerFormat::Zip)], page - 1),
              NewColour(page) & 0xFFFFFFu);
  } else {
    EXPECT_EQ(box.title, LanguageCatalogue().GetString("ERROR"));
    EXPECT_EQ(box.text, LanguageCatalogue().GetString("FRMMSGBOX_FILECANNOTBEREAD") + ": " + comic);
    // Closed: nothing on view, nothing to read, the page commands as at
    // the start.
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
    EXPECT_EQ(CurrentPage, 0);
    EXPECT_EQ(Caption(), kProductTitle);
    EXPECT_FALSE(window->Item("MenuAnterior")->isEnabled());
    EXPECT_EQ(PageCommandStates(*window), at_start);
  }

  // The window closes at the first request.
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->IsUnloaded());
  EXPECT_EQ(boxes.shown().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedDocumentTest,
                         ::testing::Values(ChangeCase{"ZipReplaced", "cbz", Change::kReplaced, 40, 29},
                                           ChangeCase{"ZipReplacedShorter", "cbz", Change::kReplaced, 20, 1},
                                           ChangeCase{"ZipTruncated", "cbz", Change::kTruncated},
                                           ChangeCase{"ZipEmptied", "cbz", Change::kEmptied},
                                           ChangeCase{"RarEmptied", "cbr", Change::kEmptied}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.what; });

// A stored comic swapped for a ZIP of the same page names that wants a
// password (zip -0 -P): nothing of the new file is read through the old
// listing and no password is asked for an entry of it. The reader is told
// once, before the comic opened afresh asks for its own password, once;
// what its answers bring is what opening it would bring, and nothing more
// for the change.
struct LockedCase {
  const char* what;
  int pages;
  std::vector<std::optional<std::string>> answers;
  // The boxes after the notice.
  std::vector<std::string> later_boxes;
  // Whether the comic stays on view, and whether its page then reads.
  bool shown;
  bool readable;
};

class ChangedToLockedTest : public ChangedComicTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(ChangedToLockedTest, TheChangeIsToldBeforeThePasswordOfTheNewFileIsAsked) {
  const LockedCase& c = GetParam();
  const std::string comic = docs.File("Comic.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, ComicPages(c.pages, 40, OldColour)));
  OpenQuietly(comic);
  ASSERT_EQ(pages.ListCount(), c.pages);

  const std::string locked = staging.File("locked.cbz");
  const std::string pictures = staging.File("pictures");
  fs::create_directory(pictures);
  ASSERT_TRUE(testing::MakeEncryptedZip(locked, pictures, ComicPages(c.pages, 70, NewColour), "secret", "wrong"));
  ASSERT_EQ(std::rename(locked.c_str(), comic.c_str()), 0);

  ScopedMessageBoxAnswerer boxes;
  std::vector<std::size_t> boxes_before_asking;
  testing::PasswordAnswers answers(c.answers, [&] { boxes_before_asking.push_back(boxes.shown().size()); });
  QTest::keyClick(window, Qt::Key_End);
  SettleAfterBox(boxes, [&] { return answers.asked() >= static_cast<int>(c.answers.size()); });

  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].title, kProductName);
  EXPECT_EQ(boxes.shown()[0].text, Notice("Comic.cbz"));
  std::vector<std::string> later;
  for (std::size_t i = 1; i < boxes.shown().size(); ++i) later.push_back(boxes.shown()[i].text);
  EXPECT_EQ(later, c.later_boxes);
  EXPECT_EQ(answers.asked(), static_cast<int>(c.answers.size()));
  ASSERT_FALSE(boxes_before_asking.empty());
  EXPECT_EQ(boxes_before_asking.front(), 1u) << "the notice comes before the first password question";

  if (!c.shown) {
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
    EXPECT_EQ(Caption(), kProductTitle);
    return;
  }
  // Opened afresh at the page on view.
  EXPECT_EQ(pages.Tag(), comic);
  ASSERT_EQ(pages.ListCount(), c.pages);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_EQ(Caption(), "Comic.cbz \\ " + pages.Items().front() + "  1/" + std::to_string(c.pages) + CaptionZoom());
  if (c.readable) {
    EXPECT_EQ(ShownColour(1), NewColour(1));
  } else {
    EXPECT_EQ(CachedPicture(1), DrawPagePlaceholder(false));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChangedToLockedTest,
    ::testing::Values(LockedCase{"Right", 100, {"secret"}, {}, true, true},
                      LockedCase{"WrongTwice", 700, {"wrong", "wrong"}, {"Comic.cbz: \u00BFWrong Password?"}, true,
                                 false},
                      LockedCase{"Cancelled", 100, {std::nullopt}, {}, false, false}),
    [](const ::testing::TestParamInfo<LockedCase>& info) { return info.param.what; });

// Pages read before the change (decoded into the cache around the page on
// view) are never shown once the file has changed: the page change looks
// at the file first, and the reader is told before any page of the new
// file is shown.
struct HeldPageCase {
  const char* what;
  int start_page;
  Qt::Key key;
  int held_page;
};

class HeldPagesTest : public ChangedComicTest, public ::testing::WithParamInterface<HeldPageCase> {};

TEST_P(HeldPagesTest, NoPageOfTheOldFileIsShownAfterTheChange) {
  const HeldPageCase& c = GetParam();
  constexpr int kComicPages = 60;
  const QRgb red = qRgb(220, 0, 0), blue = qRgb(0, 0, 220), green = qRgb(0, 200, 0);
  const std::string comic = docs.File("Comic.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(kComicPages, [&](int i) {
                                 return testing::PlainPngPage(40 + i, 60, i % 2 == 1 ? red : blue);
                               })));
  OpenQuietly(comic);
  if (c.start_page != 1) {
    ASSERT_TRUE(opening->Viewer().GoToPage(c.start_page));
  }
  // The neighbour is in the cache before the change.
  for (int round = 0; round < 500 && !ShownColour(c.held_page); ++round) QTest::qWait(10);
  ASSERT_TRUE(ShownColour(c.held_page).has_value());
  const QRgb old_colour = *ShownColour(c.held_page);

  const std::string fresh = staging.File("fresh.cbz");
  ASSERT_TRUE(testing::MakeZip(fresh, testing::NumberedPages(kComicPages, [&](int i) {
                                 return testing::PlainPngPage(70 + i, 60, green);
                               })));
  ASSERT_EQ(std::rename(fresh.c_str(), comic.c_str()), 0);

  ScopedMessageBoxAnswerer boxes;
  QTest::keyClick(window, c.key);
  EXPECT_NE(ColourOnScreen(), old_colour) << "the page held from the old file is not shown";
  SettleAfterBox(boxes);

  ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
  EXPECT_EQ(boxes.shown()[0].text, Notice("Comic.cbz"));
  // Opened afresh at the page on view when the change was noticed, read
  // from the new file.
  EXPECT_EQ(CurrentPage, c.start_page);
  EXPECT_EQ(ColourOnScreen(), green);
  EXPECT_EQ(ShownColour(c.start_page), green);
}

INSTANTIATE_TEST_SUITE_P(Turns, HeldPagesTest,
                         ::testing::Values(HeldPageCase{"Next", 1, Qt::Key_PageDown, 2},
                                           HeldPageCase{"Previous", 4, Qt::Key_PageUp, 3}),
                         [](const ::testing::TestParamInfo<HeldPageCase>& info) { return info.param.what; });

}  // namespace
}  // namespace folivant
