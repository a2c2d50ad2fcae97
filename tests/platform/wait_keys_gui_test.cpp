// The filter a wait puts on the program's input, for each kind of wait the
// program has (a question asked with Escape, a program looked for, a
// listing read away, a window whose keys are held): where Escape gives the
// wait up, what the rest of the input does while it waits and after, and
// how the keys held go back: in order, once the owner's change has ended,
// and not while a wait that a key given back started still runs. These run
// without a mount of their own, so they hold where FUSE is missing too.
#include "platform/answering/wait_keys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folivant::platform {
namespace {

// What a control was given, as it reached it past the application's
// filters.
class Reached : public QObject {
 public:
  explicit Reached(QWidget* control) { control->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        keys += static_cast<QKeyEvent*>(event)->text().toStdString();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++escapes;
        ++presses;
        break;
      case QEvent::KeyRelease:
        ++releases;
        break;
      case QEvent::MouseButtonPress:
        ++clicks;
        break;
      case QEvent::Wheel:
        ++wheels;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
  std::string keys;
  int escapes = 0;
  int presses = 0;
  int releases = 0;
  int clicks = 0;
  int wheels = 0;
};

// A window with a field and a button, whose Ctrl+K runs an action.
struct Window {
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  QPushButton* button = new QPushButton("Button", &window);
  QAction* action = new QAction(&window);
  int shortcuts = 0;

  Window() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(button);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [this] { ++shortcuts; });
    window.resize(200, 100);
  }
};

enum class Target {
  kOwn,
  kOther,
  // A modal box shown over the waiting window.
  kBox,
  // The waiting window's own field while a modal box is over it.
  kOwnUnderBox,
};
enum class Input { kEscape, kLetter, kShortcut, kClick, kWheel };

struct Case {
  const char* name;
  EscapeFrom from;
  OtherInput others;
  Target target;
  Input input;
  // Escapes taken for the wait, and whether the input reached its
  // control (or ran its shortcut) while the wait ran and once it ended.
  int escapes;
  bool during;
  bool after;
};

constexpr EscapeFrom kAny = EscapeFrom::kAnyWindow;
constexpr EscapeFrom kIts = EscapeFrom::kItsWindow;
constexpr OtherInput kPasses = OtherInput::kPasses;
constexpr OtherInput kRefused = OtherInput::kRefused;
constexpr OtherInput kHeld = OtherInput::kHeld;

// clang-format off
const Case kCases[] = {
    // A question asked with Escape: Escape from anywhere, the rest passes.
    {"asked: own Escape", kAny, kPasses, Target::kOwn, Input::kEscape, 1, false, false},
    {"asked: other Escape", kAny, kPasses, Target::kOther, Input::kEscape, 1, false, false},
    {"asked: letter", kAny, kPasses, Target::kOwn, Input::kLetter, 0, true, true},
    {"asked: shortcut", kAny, kPasses, Target::kOwn, Input::kShortcut, 0, true, true},
    {"asked: click", kAny, kPasses, Target::kOwn, Input::kClick, 0, true, true},
    // A program looked for from a window: its Escape only.
    {"search: own Escape", kIts, kPasses, Target::kOwn, Input::kEscape, 1, false, false},
    {"search: other Escape", kIts, kPasses, Target::kOther, Input::kEscape, 0, true, true},
    {"search: box Escape", kIts, kPasses, Target::kBox, Input::kEscape, 0, true, true},
    {"search: letter", kIts, kPasses, Target::kOwn, Input::kLetter, 0, true, true},
    // A listing read away: Escape from anywhere, the rest refused.
    {"away: own Escape", kAny, kRefused, Target::kOwn, Input::kEscape, 1, false, false},
    {"away: other Escape", kAny, kRefused, Target::kOther, Input::kEscape, 1, false, false},
    {"away: letter", kAny, kRefused, Target::kOwn, Input::kLetter, 0, false, false},
    {"away: other letter", kAny, kRefused, Target::kOther, Input::kLetter, 0, false, false},
    {"away: shortcut", kAny, kRefused, Target::kOwn, Input::kShortcut, 0, false, false},
    {"away: click", kAny, kRefused, Target::kOwn, Input::kClick, 0, false, false},
    {"away: wheel", kAny, kRefused, Target::kOwn, Input::kWheel, 0, false, false},
    // A window whose keys are held: its keys go back after the wait; its
    // shortcuts, its clicks and the other windows' keys act at once.
    {"held: own Escape", kIts, kHeld, Target::kOwn, Input::kEscape, 1, false, false},
    {"held: other Escape", kIts, kHeld, Target::kOther, Input::kEscape, 0, true, true},
    {"held: letter", kIts, kHeld, Target::kOwn, Input::kLetter, 0, false, true},
    {"held: other letter", kIts, kHeld, Target::kOther, Input::kLetter, 0, true, true},
    {"held: box letter", kIts, kHeld, Target::kBox, Input::kLetter, 0, true, true},
    {"held: letter under a box", kIts, kHeld, Target::kOwnUnderBox, Input::kLetter, 0, true, true},
    {"held: shortcut", kIts, kHeld, Target::kOwn, Input::kShortcut, 0, true, true},
    {"held: click", kIts, kHeld, Target::kOwn, Input::kClick, 0, true, true},
};
// clang-format on

TEST(WaitKeys, EachKindOfWaitTakesEscapeAndTheRestOfTheInputAsItSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Window own;
    Window other;
    own.window.show();
    other.window.show();
    own.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
    QDialog box(&own.window);
    auto* box_field = new QLineEdit(&box);
    const bool boxed = c.target == Target::kBox || c.target == Target::kOwnUnderBox;
    if (boxed) {
      box.setModal(true);
      box.show();
      ASSERT_EQ(QApplication::activeModalWidget(), &box);
    }
    QWidget* control = c.target == Target::kOther ? static_cast<QWidget*>(other.field)
                       : c.target == Target::kBox ? static_cast<QWidget*>(box_field)
                                                  : own.field;
    // The field takes Ctrl+K as its own key; the button leaves it to the
    // window's shortcut.
    if (c.input == Input::kShortcut || c.input == Input::kClick || c.input == Input::kWheel) control = own.button;
    const Reached reached(control);
    const auto seen = [&] {
      switch (c.input) {
        case Input::kEscape:
          return reached.escapes > 0;
        case Input::kLetter:
          return reached.keys == "a";
        case Input::kShortcut:
          return own.shortcuts > 0;
        case Input::kClick:
          return reached.clicks > 0;
        case Input::kWheel:
          return reached.wheels > 0;
      }
      return false;
    };

    int escapes = 0;
    WaitKeys keys(&own.window, [&escapes] { ++escapes; }, c.from, c.others);
    keys.Waiting(true);
    switch (c.input) {
      case Input::kEscape:
        QTest::keyClick(control, Qt::Key_Escape);
        break;
      case Input::kLetter:
        QTest::keyClick(control, Qt::Key_A);
        break;
      case Input::kShortcut:
        QTest::keyClick(control, Qt::Key_K, Qt::ControlModifier);
        break;
      case Input::kClick:
        QTest::mouseClick(control, Qt::LeftButton);
        break;
      case Input::kWheel: {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
        break;
      }
    }
    EXPECT_EQ(escapes, c.escapes);
    EXPECT_EQ(seen(), c.during) << "while the wait ran";
    keys.Waiting(false);
    keys.GiveBackSoon();
    QCoreApplication::sendPostedEvents(&keys);
    EXPECT_EQ(seen(), c.after) << "once the wait ended";
    EXPECT_FALSE(keys.Holding());
    EXPECT_EQ(escapes, c.escapes);
    if (boxed) box.hide();
  }
}

// The keys held go back in the order they came once the owner's change
// has ended, each to the control it was given to; a key given back that
// starts another wait keeps the keys after it held, behind the keys given
// during that wait, until that wait has ended too.
TEST(WaitKeys, HeldKeysGoBackInOrderOnceTheChangeEndsAndNotDuringAWaitTheyStart) {
  Window own;
  own.window.show();
  own.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
  auto* second = new QLineEdit(&own.window);
  int escapes = 0;
  bool busy = true;
  int looks = 0;
  const auto changing = [&busy, &looks] {
    ++looks;
    return busy;
  };
  WaitKeys keys(&own.window, [&escapes] { ++escapes; }, EscapeFrom::kItsWindow, OtherInput::kHeld, changing);
  // A "w" given back starts a wait of its own, which its test ends.
  bool waiting_again = false;
  QObject::connect(own.field, &QLineEdit::textChanged, [&](const QString& text) {
    if (!text.endsWith('w')) return;
    waiting_again = true;
    keys.Waiting(true);
  });

  keys.Waiting(true);
  QTest::keyClicks(own.field, "ab");
  QTest::keyClicks(second, "c");
  QTest::keyClicks(own.field, "wd");
  EXPECT_EQ(own.field->text(), "");
  EXPECT_EQ(second->text(), "");
  keys.Waiting(false);
  keys.GiveBackSoon();
  // While the change runs, nothing goes back: the give-back looks again
  // and again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return looks >= 3; }, 5000));
  EXPECT_EQ(own.field->text(), "");
  busy = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return waiting_again; }, 5000));
  EXPECT_EQ(own.field->text(), "abw");
  EXPECT_EQ(second->text(), "c");
  // Given during the second wait: behind the "d" still held.
  QTest::keyClicks(own.field, "e");
  QCoreApplication::processEvents();
  EXPECT_EQ(own.field->text(), "abw");
  keys.Waiting(false);
  keys.GiveBackSoon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.Holding(); }, 5000));
  EXPECT_EQ(own.field->text(), "abwde");
  EXPECT_EQ(escapes, 0);
}

// A change may wait twice (a page change looks at its container, then
// waits for its page), each wait holding the window's keys by a filter of
// its own. The keys the first wait held do not go back between the waits,
// nor during the second, nor while the change still runs, though only the
// second wait knows of the change: they act once it has ended, before the
// keys the second wait held.
TEST(WaitKeys, KeysHeldByOneWaitWaitForTheNextWaitOfTheWindowAndGoBackFirst) {
  Window own;
  own.window.show();
  own.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
  bool changing = true;
  WaitKeys look(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld);
  WaitKeys page(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld, [&changing] { return changing; });

  look.Waiting(true);
  QTest::keyClicks(own.field, "ab");
  look.Waiting(false);
  look.GiveBackSoon();
  // Between the two waits the change runs on: the keys stay held.
  QTest::qWait(50);
  EXPECT_EQ(own.field->text(), "");
  page.Waiting(true);
  QTest::qWait(50);
  QTest::keyClicks(own.field, "c");
  EXPECT_EQ(own.field->text(), "");
  page.Waiting(false);
  page.GiveBackSoon();
  QTest::qWait(50);
  EXPECT_EQ(own.field->text(), "") << "keys went back while the change ran";
  EXPECT_TRUE(look.Holding());
  EXPECT_TRUE(page.Holding());
  changing = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !look.Holding() && !page.Holding(); }, 5000));
  EXPECT_EQ(own.field->text(), "abc");
}

// A key event of a letter key as the window system gives it, a repeat of
// a key held down when `repeat`.
void Send(QWidget* control, QEvent::Type type, char letter, bool repeat) {
  const auto key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'));
  QKeyEvent event(type, key, Qt::NoModifier, QString(QChar(letter)), repeat);
  QApplication::sendEvent(control, &event);
}

// `letter` held down for `repeats` repeats: its press, then a repeated
// release and press for each repeat.
void HeldDown(QWidget* control, char letter, int repeats) {
  Send(control, QEvent::KeyPress, letter, false);
  for (int i = 0; i < repeats; ++i) {
    Send(control, QEvent::KeyRelease, letter, true);
    Send(control, QEvent::KeyPress, letter, true);
  }
}

void Up(QWidget* control, char letter) { Send(control, QEvent::KeyRelease, letter, false); }

void Click(QWidget* control, char letter) {
  Send(control, QEvent::KeyPress, letter, false);
  Up(control, letter);
}

// Ends the wait and gives back what it held.
void EndAndGiveBack(WaitKeys& keys) {
  keys.Waiting(false);
  keys.GiveBackSoon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.Holding(); }, 10000));
}

// A key held down during a wait repeats (a release and a press marked as
// repeats, some thirty a second); the repeats of one run ask for one more
// act of the key, not one each, and the key's real presses each count, so
// that a key held down stops soon after it comes up. The keys act in the
// order they came: a key given in between breaks the run.
TEST(WaitKeys, RepeatsOfAKeyHeldDownFoldIntoOneAndItsRealPressesEachCount) {
  struct Sequence {
    const char* name;
    std::function<void(QWidget*)> give;
    std::string acted;
  };
  const Sequence sequences[] = {
      {"held down",
       [](QWidget* c) {
         HeldDown(c, 'a', 300);
         Up(c, 'a');
       },
       "aa"},
      {"down before the wait: the repeats only",
       [](QWidget* c) {
         for (int i = 0; i < 300; ++i) {
           Send(c, QEvent::KeyRelease, 'a', true);
           Send(c, QEvent::KeyPress, 'a', true);
         }
         Up(c, 'a');
       },
       "a"},
      {"held, up, held again",
       [](QWidget* c) {
         HeldDown(c, 'a', 300);
         Up(c, 'a');
         HeldDown(c, 'a', 300);
         Up(c, 'a');
       },
       "aaaa"},
      {"pressed again and again", [](QWidget* c) { for (int i = 0; i < 5; ++i) Click(c, 'a'); }, "aaaaa"},
      {"another key given while one is held",
       [](QWidget* c) {
         HeldDown(c, 'x', 100);
         Click(c, 'y');
         for (int i = 0; i < 100; ++i) {
           Send(c, QEvent::KeyRelease, 'x', true);
           Send(c, QEvent::KeyPress, 'x', true);
         }
         Up(c, 'x');
         Click(c, 'z');
       },
       "xxyxz"},
  };
  Window own;
  own.window.show();
  own.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    own.field->clear();
    const Reached reached(own.field);
    WaitKeys keys(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld);
    keys.Waiting(true);
    sequence.give(own.field);
    EXPECT_EQ(reached.presses, 0) << "a key acted during the wait";
    EndAndGiveBack(keys);
    EXPECT_EQ(reached.keys, sequence.acted);
    EXPECT_EQ(own.field->text().toStdString(), sequence.acted);
  }
}

// What is held for a window is bounded: a key held down through a long
// wait holds one press however many repeats came, and acts once; past
// kMostHeld, the repeats go first, so the keys given one by one are kept,
// in order; with no repeat to give way, the first keys are kept, each
// press with its release.
TEST(WaitKeys, WhatIsHeldIsBoundedAndTheRepeatsGiveWayFirst) {
  Window own;
  own.window.show();
  own.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
  constexpr int kMost = WaitKeys::kMostHeld;
  ASSERT_GE(kMost, 64);
  {
    SCOPED_TRACE("200,000 repeats in one wait");
    const Reached reached(own.button);
    WaitKeys keys(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld);
    keys.Waiting(true);
    HeldDown(own.button, 'a', 200000);
    Up(own.button, 'a');
    EndAndGiveBack(keys);
    // The real press and one for the run.
    EXPECT_EQ(reached.keys, "aa");
  }
  // The letters given one by one, a to w over and over: x and y repeat.
  const auto letters = [](int count) {
    std::string given;
    for (int i = 0; i < count; ++i) given.push_back(static_cast<char>('a' + i % 23));
    return given;
  };
  {
    SCOPED_TRACE("repeats of two keys in turn, then keys one by one");
    const Reached reached(own.button);
    WaitKeys keys(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld);
    keys.Waiting(true);
    // Each repeat breaks the other key's run: none folds.
    for (int i = 0; i < 5 * kMost; ++i) Send(own.button, QEvent::KeyPress, i % 2 == 0 ? 'x' : 'y', true);
    const std::string given = letters(kMost / 4);
    for (const char letter : given) Click(own.button, letter);
    EndAndGiveBack(keys);
    EXPECT_LE(reached.presses, kMost);
    std::string own_keys = reached.keys;
    std::erase_if(own_keys, [](char c) { return c == 'x' || c == 'y'; });
    EXPECT_EQ(own_keys, given) << "a key given one by one was lost";
    EXPECT_EQ(reached.releases, kMost / 4);
    EXPECT_EQ(reached.presses, kMost - kMost / 4) << "the repeats did not give way one for each key event";
  }
  {
    SCOPED_TRACE("keys one by one past the bound");
    const Reached reached(own.button);
    WaitKeys keys(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld);
    keys.Waiting(true);
    const std::string given = letters(2 * kMost);
    for (const char letter : given) Click(own.button, letter);
    EndAndGiveBack(keys);
    EXPECT_EQ(reached.keys, given.substr(0, kMost / 2));
    EXPECT_EQ(reached.releases, kMost / 2);
  }
}

// A key given while the owner's change runs outside any wait (before its
// first wait, between its waits, as it ends with the window's events run)
// would be refused by that change: it is held as during a wait, and goes
// back once the change has ended, in order with the keys the waits held.
TEST(WaitKeys, KeysGivenWhileTheChangeRunsOutsideAWaitAreHeldUntilItEnds) {
  Window own;
  own.window.show();
  own.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&own.window));
  bool changing = true;
  int looks = 0;
  WaitKeys keys(&own.window, nullptr, EscapeFrom::kItsWindow, OtherInput::kHeld, [&] {
    ++looks;
    return changing;
  });
  // The give-back looks at the change again and again while it runs.
  const auto looked_again = [&] {
    const int before = looks;
    return QTest::qWaitFor([&] { return looks >= before + 3; }, 5000);
  };

  // Before the wait's first wait.
  QTest::keyClicks(own.field, "a");
  EXPECT_EQ(own.field->text(), "");
  keys.Waiting(true);
  QTest::keyClicks(own.field, "b");
  keys.Waiting(false);
  keys.GiveBackSoon();
  QTest::keyClicks(own.field, "c");
  ASSERT_TRUE(looked_again());
  EXPECT_EQ(own.field->text(), "") << "keys went back while the change ran";
  changing = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.Holding(); }, 5000));
  EXPECT_EQ(own.field->text(), "abc");
  // With nothing held, a key given while the next change runs waits for
  // it too; Escape reaches its control at once.
  changing = true;
  const Reached reached(own.field);
  QTest::keyClicks(own.field, "d");
  QTest::keyClick(own.field, Qt::Key_Escape);
  EXPECT_EQ(reached.escapes, 1);
  ASSERT_TRUE(looked_again());
  EXPECT_EQ(own.field->text(), "abc");
  EXPECT_TRUE(keys.Holding());
  changing = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.Holding(); }, 5000));
  EXPECT_EQ(own.field->text(), "abcd");
}

}  // namespace
}  // namespace folivant::platform
