#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// Installs a frame hook for the life of the object: a failed ASSERT leaves
// no hook behind, pointing at a finished test's variables.
class ScopedFrameHook {
 public:
  explicit ScopedFrameHook(std::function<void(bool before)> hook) { SetMessageBoxFrameHook(std::move(hook)); }
  ~ScopedFrameHook() { SetMessageBoxFrameHook(nullptr); }
  ScopedFrameHook(const ScopedFrameHook&) = delete;
  ScopedFrameHook& operator=(const ScopedFrameHook&) = delete;
};

TEST(MessageBox, AnswererRecordsAndAnswersInOrder) {
  std::vector<bool> frames;
  {
    const ScopedFrameHook hook([&](bool before) { frames.push_back(before); });
    ScopedMessageBoxAnswerer answers({MsgResult::No, MsgResult::Yes});
    EXPECT_EQ(ShowMessageBox("Title", "Sure?", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(ShowMessageBox("T2", "Again?", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(ShowMessageBox("T3", "Repeat", MsgIcon::Critical), MsgResult::Yes);
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].title, "Title");
    EXPECT_EQ(answers.shown()[0].text, "Sure?");
    EXPECT_EQ(answers.shown()[2].icon, MsgIcon::Critical);
  }
  EXPECT_EQ(frames, (std::vector<bool>{true, false, true, false, true, false}));
}

// Without an answerer a real box is shown; a key press on it decides. A text
// too tall for the screen brings a details button, which changes nothing.
TEST(MessageBox, RealBoxReturnsTheButtonPressed) {
  std::string tall;
  for (int i = 0; i < 300; ++i) tall += "line " + std::to_string(i) + "\n";
  const struct {
    MsgButtons buttons;
    int key;
    MsgResult expected;
    std::string text = "text";
  } cases[] = {
      {MsgButtons::YesNo, Qt::Key_Return, MsgResult::Yes},
      {MsgButtons::YesNo, Qt::Key_Escape, MsgResult::No},
      {MsgButtons::OkCancel, Qt::Key_Escape, MsgResult::Cancel},
      {MsgButtons::Ok, Qt::Key_Return, MsgResult::Ok},
      {MsgButtons::YesNo, Qt::Key_Return, MsgResult::Yes, tall},
      {MsgButtons::YesNo, Qt::Key_Escape, MsgResult::No, tall},
      {MsgButtons::Ok, Qt::Key_Escape, MsgResult::Ok, tall},
  };
  for (const auto& c : cases) {
    QTimer::singleShot(50, [key = c.key] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    EXPECT_EQ(ShowMessageBox("T", c.text, MsgIcon::Information, c.buttons), c.expected);
  }
}

// What a shown box looked like, taken while it was on screen.
struct ShownBox {
  QRect frame;
  QSize size;
  QRect label_rect;
  int label_height_needed = 0;
  int label_width = 0;
  int widest_wrapped_line = 0;
  QString label_text;
  Qt::TextFormat label_format = Qt::AutoText;
  QString detailed_text;
};

// The width of the widest line when `text` is word-wrapped to `width` the way
// a label wraps it: a run that cannot be broken sticks out past `width`.
int WidestWrappedLine(const QString& text, const QFont& font, int width) {
  qreal widest = 0;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
  }
  return qCeil(widest);
}

// Starts `show_box` and records the message box it shows once that box is on
// screen, `act` has been done on it and it is laid out; then closes the box.
ShownBox RecordShownBox(const std::function<void()>& show_box,
                        const std::function<void(QMessageBox&)>& act = {}) {
  ShownBox seen;
  bool recorded = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    if (!QTest::qWaitForWindowExposed(box)) {
      ADD_FAILURE() << "the message box was not exposed";
      box->done(QMessageBox::Ok);
      return;
    }
    if (act) act(*box);
    QCoreApplication::sendPostedEvents();
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    seen.frame = box->frameGeometry();
    seen.size = box->size();
    seen.label_rect = label->geometry();
    seen.label_height_needed = label->heightForWidth(label->width());
      seen.label_text = label->text();
    seen.label_format = label->textFormat();
    seen.label_width = label->contentsRect().width();
    seen.widest_wrapped_line = WidestWrappedLine(label->text(), label->font(), seen.label_width);
    seen.detailed_text = box->detailedText();
    recorded = true;
    box->done(QMessageBox::Ok);
  });
  poll.start();
  show_box();
  EXPECT_TRUE(recorded);
  return seen;
}

// The label's text without the invisible break opportunities that let long
// unbroken runs wrap.
QString WithoutBreakOpportunities(QString text) { return text.remove(QChar(0x200B)); }

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  out.resize(bytes);
  return out;
}

// Texts far wider or taller than the screen give a box that fits on the
// screen and still holds the whole text, line breaks included.
TEST(MessageBox, LongTextsFitOnTheScreenAndStayReadable) {
  const std::string path = Repeat("/B\xc3\xa4nde_Sammlung-042", 4000);  // 20 bytes, no spaces
  std::string many_lines;
  for (int i = 0; many_lines.size() < 4000; ++i) many_lines += "line " + std::to_string(i) + " of the list\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"path without spaces", path},
      {"one unbroken character", std::string(4000, 'a')},
      {"words", Repeat("a long sentence of words ", 4000)},
      {"path between lines", "Cannot open\n" + path + "\nThe file is missing."},
      {"many short lines", many_lines},
      {"many lines of long paths", Repeat(path.substr(0, 300) + "\n", 8000)},
  };
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString original = QString::fromStdString(c.text);
    const ShownBox box = RecordShownBox([&] { ShowMessageBox("Error", c.text, MsgIcon::Critical); });
    EXPECT_LE(box.frame.width(), available.width());
    EXPECT_LE(box.frame.height(), available.height());
    EXPECT_TRUE(available.contains(box.frame)) << box.frame.x() << "," << box.frame.y();
    // The label is inside the box, wide enough for every wrapped line and
    // tall enough for all of them.
    EXPECT_TRUE(QRect(QPoint(0, 0), box.size).contains(box.label_rect));
    EXPECT_LE(box.widest_wrapped_line, box.label_width);
    EXPECT_LE(box.label_height_needed, box.label_rect.height());
    const QString shown = WithoutBreakOpportunities(box.label_text);
    if (box.detailed_text.isEmpty()) {
      EXPECT_EQ(shown, original);
    } else {
      // Too tall even at full width: the label shows the beginning and the
      // details hold the whole text, unchanged.
      EXPECT_EQ(box.detailed_text, original);
      ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
      EXPECT_TRUE(original.startsWith(shown.chopped(1)));
      EXPECT_GT(shown.size(), 100);
    }
  }
}

// Showing the details of a box cut short keeps it on the screen: the label
// gives up more of the text; hiding them again gives it back.
TEST(MessageBox, TallTextFitsWithItsDetailsShown) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + " of the list\n";
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const auto toggle_details = [](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
      if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
    }
  };
  const ShownBox collapsed = RecordShownBox([&] { ShowMessageBox("Error", lines, MsgIcon::Critical); });
  const ShownBox expanded =
      RecordShownBox([&] { ShowMessageBox("Error", lines, MsgIcon::Critical); }, toggle_details);
  const ShownBox again = RecordShownBox([&] { ShowMessageBox("Error", lines, MsgIcon::Critical); },
                                        [&](QMessageBox& box) {
                                          toggle_details(box);
                                          toggle_details(box);
                                        });
  EXPECT_TRUE(available.contains(expanded.frame));
  EXPECT_LE(expanded.label_height_needed, expanded.label_rect.height());
  EXPECT_EQ(expanded.detailed_text, QString::fromStdString(lines));
  EXPECT_LT(expanded.label_text.size(), collapsed.label_text.size());
  EXPECT_EQ(again.label_text, collapsed.label_text);
  EXPECT_EQ(again.frame, collapsed.frame);
}

// What is selected in the label and copied is the text itself, without the
// break opportunities that let it wrap.
TEST(MessageBox, CopyFromTheLabelGivesTheOriginalText) {
  const std::string path = Repeat("/B\xc3\xa4nde_Sammlung-042", 4000);
  QGuiApplication::clipboard()->clear();
  RecordShownBox([&] { ShowMessageBox("Error", path, MsgIcon::Critical); },
                 [](QMessageBox& box) {
                   auto* label = box.findChild<QLabel*>("qt_msgbox_label");
                   QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, 1));
                   QTest::mouseMove(label, QPoint(label->width() - 1, label->height() - 1));
                   QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
                   ASSERT_TRUE(label->hasSelectedText());
                   QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                 });
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_GT(copied.size(), 1000);
  EXPECT_FALSE(copied.contains(QChar(0x200B)));
  EXPECT_TRUE(QString::fromStdString(path).contains(copied));
}

// A short message gets exactly the box Qt would give it.
TEST(MessageBox, ShortTextLooksAsAPlainBox) {
  const char* texts[] = {"File not found.", "Cannot open\n/home/reader/comics/book.cbz\nThe file is missing."};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const ShownBox plain = RecordShownBox([&] {
      QMessageBox box(QMessageBox::Information, "Title", QString::fromUtf8(text), QMessageBox::Ok);
      box.exec();
    });
    const ShownBox ours = RecordShownBox([&] { ShowMessageBox("Title", text, MsgIcon::Information); });
    EXPECT_EQ(ours.frame, plain.frame);
    EXPECT_EQ(ours.size, plain.size);
    EXPECT_EQ(ours.label_rect, plain.label_rect);
    EXPECT_EQ(ours.label_text, QString::fromUtf8(text));
    EXPECT_TRUE(ours.detailed_text.isEmpty());
  }
}

// The answerer sees the caller's text, not the one prepared for the screen.
// A file name that looks like markup is shown as the characters it is.
TEST(MessageBox, TextThatLooksLikeMarkupIsShownAsItIs) {
  const std::string text = "File cannot be read: /home/reader/<b>bold</b> &amp; <i>x</i>.cbz";
  const ShownBox ours = RecordShownBox([&] { ShowMessageBox("Error", text, MsgIcon::Exclamation); });
  EXPECT_EQ(ours.label_format, Qt::PlainText);
  EXPECT_EQ(ours.label_text, QString::fromStdString(text));
}

// Titles and texts are often file names and paths, the file system's bytes:
// the box shows them as every name is shown (platform/shown_text.h), a
// leading byte-order mark and bytes that start no character included. The
// answerer records the bytes the caller gave.
TEST(MessageBox, NamesShowAsTheirShownText) {
  const struct {
    const char* name;
    std::string title;
    std::string text;
  } cases[] = {
      {"UTF-8", "B\xc3\xa4nde.cbz", "Cannot open\n/home/reader/B\xc3\xa4nde.cbz"},
      {"not UTF-8", "caf\xE9 \xC0\xAF.cbz", "Cannot open\n/home/reader/caf\xE9 \xE2\x82.cbz"},
      {"byte-order mark first", "\xEF\xBB\xBF" "caf\xE9.cbz", "\xEF\xBB\xBF" "notes\xFF.cbz cannot be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString title;
    const ShownBox box = RecordShownBox([&] { ShowMessageBox(c.title, c.text, MsgIcon::Critical); },
                                        [&](QMessageBox& shown) { title = shown.windowTitle(); });
    EXPECT_EQ(title, ShownText(c.title));
    EXPECT_EQ(WithoutBreakOpportunities(box.label_text), ShownText(c.text));
    ScopedMessageBoxAnswerer answers;
    ShowMessageBox(c.title, c.text, MsgIcon::Critical);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, c.title);
    EXPECT_EQ(answers.shown()[0].text, c.text);
  }
}

TEST(MessageBox, AnswererRecordsTheOriginalLongText) {
  const std::string path = Repeat("/folder_0123456789", 4000);
  ScopedMessageBoxAnswerer answers;
  ShowMessageBox("Error", path, MsgIcon::Critical);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.shown()[0].text, path);
}

}  // namespace
}  // namespace folivant::platform
