// The password window, on its own and as the ZIP back-end's prompt while
// the real main window opens a container made with `zip -P`.
#include "mainwindow/frm_password_input.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/remembered_passwords.h"
#include "app/text_scrambler.h"
#include "app/window_helpers.h"
#include "containers/container_kind.h"
#include "platform/keyboard_state.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/freed_bytes_watch.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::PageBytes;
using testing::PageFiles;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kPassword = "secret";
constexpr const char* kWrongPassword = "wrong";

// Records the attention requests of FlashMainWindow.
class FlashRecorder : public DesktopWindows {
 public:
  void Alert(QWidget* window, int) override { alerted.push_back(window); }
  std::vector<QWidget*> alerted;
};

// What the test saw of the password window while it was open.
struct SeenWindow {
  bool shown = false;
  QWidget* parent = nullptr;
  bool modal = false;
  std::string caption;
  std::string asked_about;  // PasswordArchivePath while the window is open
  int flashes = 0;
  std::string label1, label2, ok, cancel;
  std::string echoed;  // what the box shows of the typed text
  std::string offered;  // the password in the box as the window opened
  bool remember_checked = false;
  std::string focus;  // the object name of the control with the focus
  int windows = 0;    // how many windows were answered
};

class PasswordInputTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    // Shown and active, so that the focus can be seen coming back to it.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    comic = docs.File("Locked Saga.cbz");
    ASSERT_TRUE(testing::MakeEncryptedZip(comic, staging.path(), kPages, kPassword, kWrongPassword));
    plain = docs.File("Plain.cbz");
    ASSERT_TRUE(testing::MakeZip(plain, {{"a1.jpg", PageBytes(11)}, {"a2.jpg", PageBytes(12)}}));
  }

  // Answers the next `windows` password windows, each once it is the active
  // modal window, with `answer` applied to it; what the last one looked
  // like goes to `seen`, and seen.windows counts them.
  void AnswerPasswordWindow(std::function<void(frmPasswordInput&)> answer, int windows = 1) {
    answerer = std::make_unique<QTimer>();
    answerer->setInterval(5);
    answered = nullptr;
    QObject::connect(answerer.get(), &QTimer::timeout, [this, answer = std::move(answer), windows] {
      auto* dialog = qobject_cast<frmPasswordInput*>(QApplication::activeModalWidget());
      // Modal as soon as it is shown, active (with its focus) a little later.
      if (dialog == nullptr || QApplication::activeWindow() != dialog || dialog == answered) return;
      answered = dialog;
      if (++seen.windows == windows) answerer->stop();
      seen.shown = true;
      seen.parent = dialog->parentWidget();
      seen.modal = dialog->isModal();
      seen.caption = dialog->windowTitle().toStdString();
      seen.asked_about = GetArchivePasswordState().PasswordArchivePath;
      seen.flashes = static_cast<int>(flashes.alerted.size());
      seen.label1 = dialog->findChild<QLabel*>("Label1")->text().toStdString();
      seen.label2 = dialog->findChild<QLabel*>("Label2")->text().toStdString();
      seen.ok = dialog->findChild<QPushButton*>("cmdAceptar")->text().toStdString();
      seen.cancel = dialog->findChild<QPushButton*>("cmdCancelar")->text().toStdString();
      seen.offered = dialog->findChild<QLineEdit*>("txtPassword")->text().toStdString();
      seen.remember_checked = dialog->findChild<QCheckBox*>("chkRemPassw")->isChecked();
      if (QWidget* focused = QApplication::focusWidget()) seen.focus = focused->objectName().toStdString();
      answer(*dialog);
      seen.echoed = dialog->txtPassword->displayText().toStdString();
    });
    answerer->start();
  }

  static void Type(frmPasswordInput& dialog, const std::string& text) {
    QTest::keyClicks(dialog.findChild<QLineEdit*>("txtPassword"), QString::fromStdString(text));
  }
  static void Click(frmPasswordInput& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }

  // The content key of a container, as the remembered passwords know it.
  static std::string Key(const std::string& path) { return FingerprintText(*GetFileFingerprint(path)); }
  std::string ListFile() const { return password_folder.File("cbps.flp"); }
  static std::string ListLine(const std::string& key, const std::string& password) {
    return key + " " + ScrambleTextB(password) + "\r\n";
  }

  const PageFiles kPages = {{"p1.png", PageBytes(1)}, {"p2.png", PageBytes(2)}, {"p3.png", PageBytes(3)}};
  std::string comic;
  std::string plain;
  FlashRecorder flashes;
  ScopedDesktopWindowsOverride desktop{&flashes};
  SeenWindow seen;
  std::unique_ptr<QTimer> answerer;
  QPointer<frmPasswordInput> answered;
};

TEST_F(PasswordInputTest, TypedPasswordOpensTheContainerAndReadsItsPages) {
  AnswerPasswordWindow([](frmPasswordInput& dialog) {
    Type(dialog, kPassword);
    Click(dialog, "cmdAceptar");
  });
  ScopedMessageBoxAnswerer boxes;
  Open(comic);

  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.parent, window) << "owned by the main window";
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.caption, "Locked Saga.cbz");
  EXPECT_EQ(seen.asked_about, comic);
  EXPECT_EQ(seen.flashes, 1) << "the main window flashes before the window shows";
  ASSERT_FALSE(flashes.alerted.empty());
  EXPECT_EQ(flashes.alerted[0], window);
  EXPECT_EQ(seen.label1, "This file seems to need a password to open its images");
  EXPECT_EQ(seen.label2, "Password:");
  EXPECT_EQ(seen.ok, "OK");
  EXPECT_EQ(seen.cancel, "Cancel");
  EXPECT_EQ(seen.echoed, "******") << "the password never shows";

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(window->findChildren<frmPasswordInput*>().size(), 0) << "the window is gone once answered";
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{"p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(Caption(), "Locked Saga.cbz \\ p1.png  1/3 (100%)");
  EXPECT_EQ(GetArchivePasswordState().ArchivePassword, kPassword);
  EXPECT_TRUE(GetArchivePasswordState().PasswordEntered);
  EXPECT_EQ(Extract(comic, "p2.png"), PageBytes(2));
  EXPECT_EQ(Extract(comic, "p3.png"), PageBytes(3));
  EXPECT_TRUE(boxes.shown().empty());
}

// Every way of leaving the window without a password leaves the document
// on view as it was, and nothing is reported; Enter in the box is OK.
TEST_F(PasswordInputTest, AnswersOtherThanOkLeaveTheDocumentOnView) {
  struct Case {
    const char* what;
    std::function<void(frmPasswordInput&)> answer;
    bool opens;
  };
  const Case cases[] = {
      {"Cancel after typing the password",
       [](frmPasswordInput& dialog) {
         Type(dialog, kPassword);
         Click(dialog, "cmdCancelar");
       },
       false},
      {"Escape in the box",
       [](frmPasswordInput& dialog) {
         Type(dialog, kPassword);
         QTest::keyClick(dialog.txtPassword, Qt::Key_Escape);
       },
       false},
      {"OK and Enter with an empty box do nothing; then Cancel",
       [](frmPasswordInput& dialog) {
         Click(dialog, "cmdAceptar");
         QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
         EXPECT_TRUE(dialog.isVisible()) << "an empty box keeps the window open";
         Click(dialog, "cmdCancelar");
       },
       false},
      {"Enter in the box",
       [](frmPasswordInput& dialog) {
         Type(dialog, kPassword);
         QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSharedState();
    Open(plain, 2);
    ASSERT_EQ(Caption(), "Plain.cbz \\ a2.jpg  2/2 (100%)");
    GetArchivePasswordState().ArchivePassword = "kept";
    seen = {};

    AnswerPasswordWindow(c.answer);
    ScopedMessageBoxAnswerer boxes;
    Open(comic);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (c.opens) {
      EXPECT_EQ(pages.Tag(), comic);
      EXPECT_EQ(GetArchivePasswordState().ArchivePassword, kPassword);
      EXPECT_EQ(Extract(comic, "p1.png"), PageBytes(1));
      continue;
    }
    EXPECT_FALSE(GetArchivePasswordState().PasswordEntered);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000)) << "the focus is back on the main window";
    EXPECT_EQ(pages.Items(), (std::vector<std::string>{"a1.jpg", "a2.jpg"}));
    EXPECT_EQ(pages.Tag(), plain);
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(Caption(), "Plain.cbz \\ a2.jpg  2/2 (100%)");
    EXPECT_EQ(GetArchivePasswordState().ArchivePassword, "kept");
    // The pages on view still come from their own container.
    EXPECT_EQ(Extract(plain, "a2.jpg"), PageBytes(12));
  }
}

// The listing does not check the password; the first page read does, says
// so once and asks once more. The pages stay, and the document tells no
// more.
TEST_F(PasswordInputTest, WrongPasswordListsThePagesAndFailsAtTheFirstPageRead) {
  AnswerPasswordWindow(
      [](frmPasswordInput& dialog) {
        Type(dialog, kWrongPassword);
        Click(dialog, "cmdAceptar");
      },
      2);
  ScopedMessageBoxAnswerer boxes;
  Open(comic);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.windows, 2) << "asked once more after the first page read failed";
  EXPECT_EQ(seen.offered, "") << "a password that opened nothing is not remembered";
  EXPECT_EQ(GetArchivePasswordState().ArchivePassword, kWrongPassword);
  ASSERT_EQ(boxes.shown().size(), 1u) << "told once";
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].text, "Locked Saga.cbz: \u00BFWrong Password?");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{"p1.png", "p2.png", "p3.png"}));

  EXPECT_TRUE(opening->Viewer().GoToPage(3));
  EXPECT_EQ(pages.Items().size(), 3u);
  EXPECT_EQ(boxes.shown().size(), 1u) << "told once per document";
  EXPECT_EQ(seen.windows, 2);
  EXPECT_EQ(Extract(comic, "p1.png"), std::nullopt);
  EXPECT_FALSE(testing::Exists(out.File("extracted1")));
  EXPECT_FALSE(testing::Exists(ListFile()));
}

TEST_F(PasswordInputTest, BoxTakesTwentyFiveCharactersAndTheFocusDecidesWhatEnterDoes) {
  GetArchivePasswordState() = {};
  frmPasswordInput dialog(window);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(dialog.txtPassword->hasFocus()) << "the box takes the focus";
  Type(dialog, std::string(30, 'x'));
  EXPECT_EQ(dialog.txtPassword->text(), QString(25, 'x'));

  // Enter on Cancel is Cancel, not OK.
  GetArchivePasswordState().PasswordEntered = true;
  dialog.cmdCancelar->setFocus();
  QTest::keyClick(dialog.cmdCancelar, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(GetArchivePasswordState().PasswordEntered);
  EXPECT_EQ(GetArchivePasswordState().ArchivePassword, "");
}

// From the box to ArchivePassword nothing of the program's is freed with the
// password in it, in UTF-8 or UTF-16: not on the way, not when a longer
// password takes the place of the one before, and the next document's start
// wipes it.
TEST_F(PasswordInputTest, OkFreesNoCopyOfThePasswordAndTheNextOneWipesIt) {
  if (!testing::FreedBytesWatch::Available()) GTEST_SKIP() << "no watch of freed blocks under the sanitizer";
  GetArchivePasswordState() = {};
  GetArchivePasswordState().PasswordArchivePath = comic;
  const QString first = QStringLiteral("Marmot-quill-42x-earlier");
  const QString longer = QString::fromUtf8("Ünïcødé€€€€€€€€€€-longer");
  const std::string first_utf8 = first.toUtf8().toStdString();
  const auto utf16 = [](const QString& text) {
    return std::string_view(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
  };
  for (const QString& typed : {first, longer}) {
    SCOPED_TRACE(typed.toStdString());
    frmPasswordInput dialog(window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Key by key; keyClicks takes ASCII alone.
    for (const QChar c : typed) {
      QTest::sendKeyEvent(QTest::Click, dialog.txtPassword, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ASSERT_EQ(dialog.txtPassword->text(), typed);
    if (typed == longer) {
      ASSERT_GT(static_cast<std::size_t>(longer.toUtf8().size()), GetArchivePasswordState().ArchivePassword.capacity())
          << "no larger buffer needed";
    }
    {
      const std::string typed_utf8 = typed.toUtf8().toStdString();
      const testing::FreedBytesWatch watch({typed_utf8, utf16(typed), first_utf8});
      Click(dialog, "cmdAceptar");
      EXPECT_EQ(watch.Found(), 0);
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetArchivePasswordState().ArchivePassword, typed.toUtf8().toStdString());
  }
  const std::string& password = GetArchivePasswordState().ArchivePassword;
  const char* buffer = password.data();
  const std::size_t capacity = password.capacity();
  GetArchivePasswordState().StartDocument();
  ASSERT_EQ(password.data(), buffer);
  EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));
}

TEST_F(PasswordInputTest, ARememberedPasswordFillsTheBoxAndOkHasTheFocus) {
  ASSERT_TRUE(passwords.Remember(Key(comic), kPassword));
  AnswerPasswordWindow([](frmPasswordInput& dialog) {
    // Enter on the focused control: OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  ScopedMessageBoxAnswerer boxes;
  Open(comic);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.offered, kPassword);
  EXPECT_EQ(seen.echoed, "******");
  EXPECT_EQ(seen.focus, "cmdAceptar");
  EXPECT_TRUE(seen.remember_checked);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(Extract(comic, "p3.png"), PageBytes(3));
  EXPECT_EQ(ReadBytes(ListFile()), ListLine(Key(comic), kPassword)) << "still one line for the container";
}

// OK with the remember box cleared forgets every line of the container and
// the cleared box carries over to the next prompt through line 218.
TEST_F(PasswordInputTest, OkWithRememberOffForgetsEveryLineOfTheContainer) {
  const std::string other = ListLine("123450000", "another container");
  WriteBytes(ListFile(), ListLine(Key(comic), kPassword) + other + ListLine(Key(comic), "older"));
  AnswerPasswordWindow([](frmPasswordInput& dialog) {
    // On the box itself: the control is wider than its caption.
    auto* remember = dialog.findChild<QCheckBox*>("chkRemPassw");
    QTest::mouseClick(remember, Qt::LeftButton, {}, QPoint(6, remember->height() / 2));
    Click(dialog, "cmdAceptar");
  });
  ScopedMessageBoxAnswerer boxes;
  Open(comic);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.offered, kPassword) << "the first line of the container";
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(ReadBytes(ListFile()), other);
  EXPECT_EQ(GetConfigStore().Line(CfgRememberPasswords), "0");
  EXPECT_TRUE(GetConfigStore().ConfigLineChanged[CfgRememberPasswords]);
  EXPECT_TRUE(GetConfigStore().ConfigDirty);

  seen = {};
  AnswerPasswordWindow([](frmPasswordInput& dialog) { Click(dialog, "cmdCancelar"); });
  Open(comic);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.offered, "");
  EXPECT_FALSE(seen.remember_checked);
  EXPECT_EQ(seen.focus, "txtPassword");
  EXPECT_TRUE(boxes.shown().empty());
}

// The password follows the container's content, not its name.
TEST_F(PasswordInputTest, ARenamedContainerKeepsItsPassword) {
  AnswerPasswordWindow([](frmPasswordInput& dialog) {
    Type(dialog, kPassword);
    Click(dialog, "cmdAceptar");
  });
  ScopedMessageBoxAnswerer boxes;
  Open(comic);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(GetConfigStore().Line(CfgRememberPasswords), "1");
  ASSERT_TRUE(testing::Exists(ListFile()));

  Open(plain);
  const std::string renamed = docs.File("Saga, renamed.cbz");
  std::filesystem::rename(comic, renamed);
  seen = {};
  AnswerPasswordWindow([](frmPasswordInput& dialog) { Click(dialog, "cmdAceptar"); });
  Open(renamed);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.caption, "Saga, renamed.cbz");
  EXPECT_EQ(seen.offered, kPassword);
  EXPECT_EQ(pages.Tag(), renamed);
  EXPECT_EQ(Extract(renamed, "p1.png"), PageBytes(1));
  EXPECT_TRUE(boxes.shown().empty());
}

// A remembered password that turns out wrong is asked for again, and the
// right one typed then takes its place.
TEST_F(PasswordInputTest, AWrongRememberedPasswordIsAskedForAgain) {
  ASSERT_TRUE(passwords.Remember(Key(comic), kWrongPassword));
  std::vector<std::string> offered;
  AnswerPasswordWindow(
      [&offered](frmPasswordInput& dialog) {
        offered.push_back(dialog.txtPassword->text().toStdString());
        if (offered.size() == 1) {
          // Enter on OK: the remembered password.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
          return;
        }
        dialog.txtPassword->setFocus();
        QTest::keyClick(dialog.txtPassword, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.txtPassword, Qt::Key_Backspace);
        Type(dialog, kPassword);
        QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
      },
      2);
  ScopedMessageBoxAnswerer boxes;
  Open(comic);
  ASSERT_EQ(seen.windows, 2) << "the window asks again";
  EXPECT_EQ(offered, (std::vector<std::string>{kWrongPassword, kWrongPassword}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Locked Saga.cbz: \u00BFWrong Password?");
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{"p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(Extract(comic, "p2.png"), PageBytes(2));
  EXPECT_EQ(passwords.Lookup(Key(comic)), kPassword);
  EXPECT_EQ(ReadBytes(ListFile()), ListLine(Key(comic), kPassword));
}

// A container that went away while the window was open stores nothing and
// says nothing; its password is still used.
TEST_F(PasswordInputTest, AVanishedContainerStoresNothing) {
  GetArchivePasswordState() = {};
  GetArchivePasswordState().PasswordArchivePath = comic;
  frmPasswordInput dialog(window);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  std::filesystem::remove(comic);
  ScopedMessageBoxAnswerer boxes;
  Type(dialog, kPassword);
  Click(dialog, "cmdAceptar");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(GetArchivePasswordState().PasswordEntered);
  EXPECT_EQ(GetArchivePasswordState().ArchivePassword, kPassword);
  EXPECT_FALSE(testing::Exists(ListFile()));
  EXPECT_FALSE(GetConfigStore().ConfigDirty);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PasswordInputTest, CapsLockShowsItsHintWhileOnAndAlwaysOnTopCarriesOver) {
  GetArchivePasswordState() = {};
  window->Item("mnuSiempreEncima")->setChecked(true);
  platform::SetCapsLockStateForTesting(false);
  frmPasswordInput dialog(window);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* hint = dialog.findChild<QLabel*>("lblBloqMay");
  EXPECT_EQ(hint->text(), "(Caps Lock activated)");
  EXPECT_FALSE(hint->isVisible());
  platform::SetCapsLockStateForTesting(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 1500));
  platform::SetCapsLockStateForTesting(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hint->isVisible(); }, 1500));
  platform::SetCapsLockStateForTesting(std::nullopt);
  window->Item("mnuSiempreEncima")->setChecked(false);
  dialog.reject();
}

}  // namespace
}  // namespace folivant
