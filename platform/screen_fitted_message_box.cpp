#include "platform/screen_fitted_message_box.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QString>
#include <QTextBoundaryFinder>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/whole_title.h"

namespace folivant::platform {
namespace {

// An invisible character after which a line may break.
constexpr QChar kBreakOpportunity(0x200B);
constexpr QChar kEllipsis(0x2026);

// The frame the window manager puts around a window before it is framed:
// generous, so a box measured with it is not too big once it is.
constexpr QMargins kTypicalFrame(10, 40, 10, 10);

bool EndsRun(QChar c) { return c.isSpace() || c == kBreakOpportunity; }

// Puts a break opportunity between the characters of every run without
// white space that is wider than `width`, so such a run (a long path, say)
// wraps at the label's edge instead of sticking out of the box. Runs that
// fit and all line breaks stay as they are.
QString BreakRunsWiderThan(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (EndsRun(text[i])) {
      out += text[i++];
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && !EndsRun(text[end])) ++end;
    const QString run = text.mid(i, end - i);
    if (metrics.horizontalAdvance(run) <= width) {
      out += run;
    } else {
      QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
      qsizetype from = 0;
      for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
        if (from > 0) out += kBreakOpportunity;
        out += run.mid(from, to - from);
        from = to;
      }
    }
    i = end;
  }
  return out;
}

// The first `length` characters of `text` with an ellipsis, cut between
// whole characters.
QString CutShort(const QString& text, qsizetype length) {
  QString head = text.left(length);
  if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
  while (!head.isEmpty() && EndsRun(head.back())) head.chop(1);
  return head + kEllipsis;
}

// A message box that stays on the screen it is shown on. QMessageBox sizes
// itself when shown and on every layout request, without regard to the
// window frame, to text that cannot be wrapped or to the screen's height;
// this box corrects that size right after. A text that fits is left exactly
// as QMessageBox shows it.
//  - A box narrower than its title is widened to show the title whole, by
//    its layout, so that it is that wide from its first show on.
//  - Runs too wide for the label get break opportunities, so they wrap.
//  - A box too tall is widened, up to the screen's width, as far as needed.
//  - A text too tall even then is cut short in the label; the details of
//    the box (scrollable and selectable) hold the whole text.
class ScreenFittedMessageBox : public QMessageBox {
 public:
  ScreenFittedMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
      : QMessageBox(icon, title, text, NoButton, parent), text_(text) {
    // Messages carry file names, which may look like markup ("<b>.cbz"):
    // they are always shown as the characters they are.
    setTextFormat(Qt::PlainText);
  }

 protected:
  bool event(QEvent* e) override {
    // Before QMessageBox sizes itself for the show.
    if (e->type() == QEvent::Show) KeepTitleRoom();
    const bool handled = QMessageBox::event(e);
    if (e->type() == QEvent::Show) {
      const QSize placed_for = size();  // QDialog has placed the box for this size
      BreakLongRuns();
      shown_ = true;
      FitToScreen();
      if (size() != placed_for) {
        adjustPosition(parentWidget());
        setAttribute(Qt::WA_Moved, false);
        KeepOnScreen();
      }
    } else if (e->type() == QEvent::Resize && shown_ && !e->spontaneous()) {
      // QMessageBox has sized itself anew (for a layout request, or its
      // details shown or hidden). A resize the window system reports is
      // no such thing: while the window manager frames the box it reports
      // sizes and places the window had on its way (the native window's
      // first size, a place inside the frame), and fitting the box to one
      // of those would shrink it below its text and move it to the screen's
      // corner.
      FitToScreen();
    }
    return handled;
  }

 private:
  QLabel* Label() const { return findChild<QLabel*>("qt_msgbox_label"); }

  // Puts the width the title needs into the box's layout, so that the size
  // QMessageBox gives itself, whenever it does (when shown, and again on
  // each layout request, which may come after the window manager has
  // placed the box), is already wide enough for it. Widened only after
  // QMessageBox had sized it, the box would go back and forth between the
  // two widths while shown, and the window manager could place it, or leave
  // it, at the narrower one. QMessageBox makes its layout anew for details
  // shown: done again then.
  void KeepTitleRoom() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const QRect room = Room();
    if (grid == nullptr || grid == title_room_layout_ || room.isEmpty()) return;
    const QMargins inside = grid->contentsMargins() + contentsMargins();
    const int title_width = std::min(WholeTitleWidth(windowTitle()), room.width());
    const int width = title_width - inside.left() - inside.right();
    if (width <= 0) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  std::max(1, grid->columnCount()));
    title_room_layout_ = grid;
  }

  QScreen* Screen() const { return screen() != nullptr ? screen() : QGuiApplication::primaryScreen(); }

  // This window's frame once the window system has framed it; before that,
  // the frame of another window of the program, or a typical one.
  QMargins Frame() const {
    if (windowFlags() & Qt::FramelessWindowHint) return {};
    if (const QWindow* own = windowHandle(); own != nullptr && !own->frameMargins().isNull()) {
      return own->frameMargins();
    }
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
      if (other->isVisible() && !other->frameMargins().isNull()) return other->frameMargins();
    }
    return kTypicalFrame;
  }

  // The room for the box itself (without its frame) on its screen.
  QRect Room() const {
    const QScreen* s = Screen();
    return s != nullptr ? s->availableGeometry().marginsRemoved(Frame()) : QRect();
  }

  int HeightFor(int width) const {
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalMinimumSize().height();
  }

  void BreakLongRuns() {
    QLabel* label = Label();
    const QRect room = Room();
    if (label == nullptr || room.isEmpty()) return;
    // The label's width once the box is no wider than the room.
    const int label_width = label->contentsRect().width() - std::max(0, width() - room.width());
    shown_text_ = BreakRunsWiderThan(text_, label->fontMetrics(), label_width);
    if (shown_text_ == text_) return;
    setText(shown_text_);  // lays the box out again
    KeepBreakOpportunitiesOutOfCopies();
  }

  // A copy from the label carries its break opportunities; a copied path
  // must be the real path.
  void KeepBreakOpportunitiesOutOfCopies() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto clean = [this, clipboard](QClipboard::Mode mode) {
      QString copied = clipboard->text(mode);
      if (!copied.contains(kBreakOpportunity)) return;
      copied.remove(kBreakOpportunity);
      if (text_.contains(copied)) clipboard->setText(copied, mode);
    };
    connect(clipboard, &QClipboard::dataChanged, this, [clean] { clean(QClipboard::Clipboard); });
    connect(clipboard, &QClipboard::selectionChanged, this, [clean] { clean(QClipboard::Selection); });
  }

  // `size` made no wider than `room`, and widened (up to the room's width)
  // as little as lets the whole text fit the room's height.
  QSize FittedSize(QSize size, const QRect& room) const {
    if (size.width() > room.width()) size = QSize(room.width(), HeightFor(room.width()));
    if (size.height() <= room.height() || HeightFor(room.width()) > room.height()) return size;
    int narrow = size.width(), wide = room.width();
    while (narrow < wide) {
      const int middle = narrow + (wide - narrow) / 2;
      if (HeightFor(middle) <= room.height()) {
        wide = middle;
      } else {
        narrow = middle + 1;
      }
    }
    return QSize(wide, HeightFor(wide));
  }

  void FitToScreen() {
    QLabel* label = Label();
    const QRect room = Room();
    if (label == nullptr || layout() == nullptr || room.isEmpty() || fitting_) return;
    fitting_ = true;
    // No narrower than its title needs, which QMessageBox does not measure.
    QSize start = size();
    const int title_width = std::min(WholeTitleWidth(windowTitle()), room.width());
    if (start.width() < title_width) start = QSize(title_width, HeightFor(title_width));
    QSize target = FittedSize(start, room);
    if (target.height() > room.height() && detailedText().isEmpty()) {
      // Too tall at any width: the details take the whole text. QMessageBox
      // lays itself out anew with their button.
      setDetailedText(text_);
      KeepTitleRoom();
      target = FittedSize(size(), room);
    }
    const QString label_text = label->text();
    if (!detailedText().isEmpty()) target.setHeight(CutLabelToFit(target.width(), room.height()));
    if (target != size() || label->text() != label_text) {
      setFixedSize(target);
      layout()->invalidate();
      layout()->activate();
      QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
    KeepOnScreen();
    fitting_ = false;
  }

  // Shows as much of the text in the label as lets a box `width` wide be at
  // most `height` high; returns the box's height.
  int CutLabelToFit(int width, int height) {
    QLabel* label = Label();
    // Laying out a long text many times is slow: keep the cut while the box
    // it was made for is unchanged.
    const Cut current{width, height, HeightFor(width), label->text()};
    if (current == last_cut_) return current.box_height;
    const QString& full = shown_text_.isEmpty() ? text_ : shown_text_;
    qsizetype fits = 0, too_long = full.size() + 1;
    while (too_long - fits > 1) {
      const qsizetype middle = fits + (too_long - fits) / 2;
      label->setText(middle > full.size() ? full : CutShort(full, middle));
      layout()->invalidate();
      if (HeightFor(width) <= height) {
        fits = middle;
      } else {
        too_long = middle;
      }
    }
    label->setText(fits > full.size() ? full : CutShort(full, fits));
    layout()->invalidate();
    last_cut_ = Cut{width, height, HeightFor(width), label->text()};
    return last_cut_.box_height;
  }

  // Moves the box the least that puts it, frame and all, inside the
  // screen's available area (as far as it fits).
  void KeepOnScreen() {
    const QScreen* s = Screen();
    if (s == nullptr) return;
    const QRect available = s->availableGeometry();
    const QMargins frame = Frame();
    const QRect outer = geometry().marginsAdded(frame);
    if (available.contains(outer)) return;
    const int right_most = std::max(available.left(), available.right() + 1 - outer.width());
    const int lowest = std::max(available.top(), available.bottom() + 1 - outer.height());
    move(std::clamp(outer.x(), available.left(), right_most), std::clamp(outer.y(), available.top(), lowest));
  }

  struct Cut {
    int width = 0;
    int room_height = 0;
    int box_height = 0;
    QString label_text;
    bool operator==(const Cut&) const = default;
  };

  QString text_;        // as the caller gave it
  QString shown_text_;  // with break opportunities in runs too wide to show
  Cut last_cut_;
  // The layout given the title's width (KeepTitleRoom).
  QPointer<QLayout> title_room_layout_;
  bool shown_ = false;
  bool fitting_ = false;
};

}  // namespace

std::unique_ptr<QMessageBox> MakeScreenFittedMessageBox(QMessageBox::Icon icon, const QString& title,
                                                        const QString& text, QWidget* parent) {
  return std::make_unique<ScreenFittedMessageBox>(icon, title, text, parent);
}

}  // namespace folivant::platform
