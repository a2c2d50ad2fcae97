// Completion of typed names and paths, offscreen: what the popup offers for
// a text once the folder's rows arrive, taking an entry by key or click with
// its exact bytes, and the keys the popup answers while the field keeps the
// focus.
#include "platform/file_dialog/path_completer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_model.h"
#include "platform/fs_fault.h"
#include "platform/shown_text.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
using Entries = PathCompleter::Entries;

// Types `text` as the reader would, also the characters the test keyboard
// has no key for.
void Type(QLineEdit* field, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(field, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
    }
  }
}

// A dialog with the field, an Open button that Return presses, and the
// completer, over a folder tree:
//   top/base: pages/ Pictures/ "caf\xE9 dir"/ page1.jpg Page2.png notes.txt "caf\xE9.cbz"
//   top/base/"caf\xE9 dir": x1.jpg y.jpg
//   top: home/ (comics/ letter.txt) sibling/ parcel.zip
class PathCompleterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"base/pages", "base/Pictures", "base/caf\xE9 dir", "home/comics", "sibling"}) {
      std::filesystem::create_directories(dir.File(folder));
    }
    for (const char* file : {"base/page1.jpg", "base/Page2.png", "base/notes.txt", "base/caf\xE9.cbz",
                             "base/caf\xE9 dir/x1.jpg", "base/caf\xE9 dir/y.jpg", "home/letter.txt", "parcel.zip"}) {
      WriteBytes(dir.File(file), "");
    }
    field = new QLineEdit(&dialog);
    field->setObjectName("fileNameEdit");
    auto* open = new QPushButton("Open", &dialog);
    open->setDefault(true);
    QObject::connect(open, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(open);
    dialog.resize(400, 120);
  }

  void Start(Entries entries = Entries::FoldersAndFiles) {
    completer = std::make_unique<PathCompleter>(field, [this] { return Base(); }, entries);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
  }

  std::string Base() const { return dir.File("base"); }

  std::vector<std::string> Offered() const {
    std::vector<std::string> names;
    const QAbstractItemView* popup = completer->Popup();
    if (!popup->isVisible()) return names;
    const QModelIndex root = popup->rootIndex();
    for (int row = 0; row < popup->model()->rowCount(root); ++row) {
      names.push_back(popup->model()->index(row, 0, root).data().toString().toStdString());
    }
    return names;
  }

  // Types `text` into the empty field and waits for the popup to offer
  // `expected` (the rows arrive from another thread).
  ::testing::AssertionResult Offers(const QString& text, const std::vector<std::string>& expected) {
    field->clear();
    Type(field, text);
    if (QTest::qWaitFor([&] { return Offered() == expected; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "offered " << ::testing::PrintToString(Offered());
  }

  TempDir dir;
  ScopedEnv home{"HOME", dir.File("home")};
  QDialog dialog;
  QLineEdit* field = nullptr;
  std::unique_ptr<PathCompleter> completer;
};

const std::string kCafe = "caf\xEF\xBF\xBD";  // "caf\xE9" as shown

// The entries whose shown names start with the last part typed, without
// regard to case, folders first with their "/"; the folder part may be
// relative to the dialog's folder, start at home or at the root.
TEST_F(PathCompleterTest, OffersTheEntriesStartingWithTheLastPart) {
  Start();
  EXPECT_EQ(completer->Popup()->objectName(), "completionPopup");
  const struct {
    QString typed;
    std::vector<std::string> offered;
  } cases[] = {
      {"p", {"pages/", "Pictures/", "page1.jpg", "Page2.png"}},
      {"PAG", {"pages/", "page1.jpg", "Page2.png"}},
      {"ca", {kCafe + " dir/", kCafe + ".cbz"}},
      {"~/", {"comics/", "letter.txt"}},
      {"~/l", {"letter.txt"}},
      {"../", {"base/", "home/", "sibling/", "parcel.zip"}},
      {"../s", {"sibling/"}},
      {QString::fromStdString(dir.File("par")), {"parcel.zip"}},
      {"pages/../n", {"notes.txt"}},
      // U+FFFD typed is that character, not the byte a name shows by it.
      {QString::fromUtf8(kCafe) + " dir/", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_TRUE(Offers(c.typed, c.offered));
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
}

TEST_F(PathCompleterTest, FoldersOnlyAndTheNameFilterLeaveFilesOut) {
  Start(Entries::FoldersOnly);
  EXPECT_TRUE(Offers("p", {"pages/", "Pictures/"}));
  EXPECT_TRUE(Offers("../", {"base/", "home/", "sibling/"}));

  completer = std::make_unique<PathCompleter>(field, [this] { return Base(); }, Entries::FoldersAndFiles);
  completer->SetNameFilter("*.png;*.txt");
  EXPECT_TRUE(Offers("p", {"pages/", "Pictures/", "Page2.png"}));
  EXPECT_TRUE(Offers("", {}));
  EXPECT_TRUE(Offers("n", {"notes.txt"}));
  completer->SetNameFilter("");
  EXPECT_TRUE(Offers("p", {"pages/", "Pictures/", "page1.jpg", "Page2.png"}));
}

// Nothing offered: no popup, no message, and the field as typed, once the
// read of the folder typed has ended.
TEST_F(PathCompleterTest, AMissingFolderOffersNothingAndSaysNothing) {
  Start();
  FolderModel* model = completer->findChild<FolderModel*>();
  ASSERT_NE(model, nullptr);
  const struct {
    QString typed;
    std::string folder;  // below the base folder
  } cases[] = {{"missing/", "/missing"}, {"missing/a", "/missing"}, {"zzz", ""}, {"notes.txt/", "/notes.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QSignalSpy loaded(model, &FolderModel::FolderLoaded);
    field->clear();
    Type(field, c.typed);
    const QByteArray folder = QByteArray::fromStdString(Base() + c.folder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return std::any_of(loaded.begin(), loaded.end(),
                             [&](const QList<QVariant>& signal) { return signal[0].toByteArray() == folder; });
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(completer->Popup()->isVisible());
    EXPECT_EQ(field->text(), c.typed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible());
    }
  }
}

// The popup comes with the rows: typing goes on while the folder is read.
TEST_F(PathCompleterTest, ThePopupFillsWhenTheRowsArrive) {
  Start();
  testing::HeldFolderReads hold;
  hold.Hold(dir.File("sibling"));
  WriteBytes(dir.File("sibling/one.cbz"), "");
  WriteBytes(dir.File("sibling/two.cbz"), "");
  Type(field, "../sibling/");
  // The read of the folder has begun and waits: no rows, no popup.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold.Holding() == 1; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(completer->Popup()->isVisible());
  Type(field, "t");
  EXPECT_EQ(field->text(), "../sibling/t");
  hold.Release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Offered() == std::vector<std::string>{"two.cbz"}; }, 5000))
      << ::testing::PrintToString(Offered());
  // A file made meanwhile comes into the popup as the folder follows it.
  WriteBytes(dir.File("sibling/three.cbz"), "");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Offered() == std::vector<std::string>{"three.cbz", "two.cbz"}; }, 5000))
      << ::testing::PrintToString(Offered());
}

// Taking an entry puts what was typed before the last part and the entry's
// own bytes into the field: a name that is not UTF-8 keeps its bytes, in
// the folder typed as in the entry taken.
TEST_F(PathCompleterTest, TakingAnEntryGivesItsExactBytes) {
  Start();
  QSignalSpy completed(completer.get(), &PathCompleter::Completed);

  // Down marks the first entry, Return takes it and only that.
  ASSERT_TRUE(Offers("../base/ca", {kCafe + " dir/", kCafe + ".cbz"}));
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(completed.size(), 1);
  EXPECT_EQ(completed[0][1].toByteArray().toStdString(), "../base/caf\xE9.cbz");
  EXPECT_EQ(completed[0][0].toString(), field->text());
  EXPECT_EQ(field->text(), QString::fromUtf8("../base/" + kCafe + ".cbz"));
  EXPECT_EQ(FieldBytes(field), "../base/caf\xE9.cbz");
  EXPECT_FALSE(completer->Popup()->isVisible());
  EXPECT_TRUE(dialog.isVisible()) << "Return also pressed the dialog's button";

  // Tab takes the first entry; a folder ends in "/".
  ASSERT_TRUE(Offers("c", {kCafe + " dir/", kCafe + ".cbz"}));
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_EQ(completed.size(), 2);
  EXPECT_EQ(completed[1][1].toByteArray().toStdString(), "caf\xE9 dir/");
  EXPECT_EQ(QApplication::focusWidget(), field);

  // The field's kept bytes stand for the folder part typed on: a click on
  // an entry there keeps them.
  Type(field, "y");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Offered() == std::vector<std::string>{"y.jpg"}; }, 5000));
  QAbstractItemView* popup = completer->Popup();
  const QModelIndex row = popup->model()->index(0, 0, popup->rootIndex());
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(row).center());
  ASSERT_EQ(completed.size(), 3);
  EXPECT_EQ(completed[2][1].toByteArray().toStdString(), "caf\xE9 dir/y.jpg");
  EXPECT_EQ(FieldBytes(field), "caf\xE9 dir/y.jpg");
}

// Escape closes the popup and nothing else; Return with no entry marked
// closes it and is the dialog's.
TEST_F(PathCompleterTest, EscapeClosesThePopupOnly) {
  Start();
  QSignalSpy completed(completer.get(), &PathCompleter::Completed);
  ASSERT_TRUE(Offers("p", {"pages/", "Pictures/", "page1.jpg", "Page2.png"}));
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(completer->Popup()->isVisible());
  EXPECT_EQ(field->text(), "p");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(completed.size(), 0);
  // With the popup gone Escape is the dialog's again.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());

  dialog.show();
  ASSERT_TRUE(Offers("p", {"pages/", "Pictures/", "page1.jpg", "Page2.png"}));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(completed.size(), 0);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(field->text(), "p");
}

}  // namespace
}  // namespace folivant::platform
