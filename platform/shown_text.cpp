#include "platform/shown_text.h"

#include <QAction>
#include <QByteArray>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/kept_bytes.h"
#include "platform/kept_bytes_history.h"
#include "platform/utf8.h"

namespace folivant::platform {
namespace {

// Qt's own decoder drops a leading byte-order mark, so it serves only the
// names it shows as they are.
bool StartsWithByteOrderMark(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF"; }

constexpr char kHexDigits[] = "0123456789ABCDEF";

// What a field filled by ShowBytes keeps: a child of the field, found by
// its name, that follows each change of the field's text.
constexpr const char* kTrackerName = "folivantKeptBytes";

// Beside the text a field puts on the clipboard: the bytes that text stands
// for, where they are not its UTF-8. Another program copies the text alone.
constexpr const char* kBytesFormat = "application/x-folivant-name-bytes";

// The text a field of this program last put on the clipboard (`mode`
// Clipboard) or on X11's primary selection (Selection, what a middle click
// pastes), so that only a change that put in this very text asks for its
// bytes.
QString& CopiedText(QClipboard::Mode mode) {
  static QString copied;
  static QString selected;
  return mode == QClipboard::Selection ? selected : copied;
}

class Tracker final : public QObject {
 public:
  explicit Tracker(QLineEdit* field) : QObject(field), field_(field) {
    setObjectName(QLatin1String(kTrackerName));
    // Every change, the program's as the reader's, is one edit of the text
    // before it, told by the selection before it and the caret after it.
    // The field tells of the change before it tells of its caret and
    // selection, and tells of it also when the text comes out the same (a
    // U+FFFD typed over a U+FFFD).
    connect(field, &QLineEdit::textChanged, this, [this] { CatchUp(); });
    connect(field, &QLineEdit::selectionChanged, this, [this] { Remember(); });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { Remember(); });
    // Where there is a primary selection, the field puts the text the reader
    // selects there itself, as text alone: the bytes go beside it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
      connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Selection) SelectionTaken();
      });
    }
    field->installEventFilter(this);
    Settle();
  }

  // Keeps `kept` for the text the field is about to be given, which starts
  // the field's undo history anew.
  void Keep(KeptBytes kept) {
    history_.Start(std::move(kept));
    before_.reset();
  }

  // What the field stands for now. A slot told of a change before the
  // tracker may ask: the change is caught up on here then, and only once.
  const KeptBytes& Follow() {
    CatchUp();
    return Kept();
  }

  std::size_t HistoryBytes() const { return history_.HeldBytes(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool cut = key->matches(QKeySequence::Cut);
        if ((cut || key->matches(QKeySequence::Copy)) && CopyOut(cut)) {
          key->accept();
          return true;
        }
        input_ = key->matches(QKeySequence::Undo)    ? Input::kUndo
                 : key->matches(QKeySequence::Redo)  ? Input::kRedo
                 : key->matches(QKeySequence::Paste) ? PasteFrom(*key)
                                                     : Input::kOther;
        // The field puts the selection a key leaves on the primary
        // selection after it has acted on the key.
        selecting_ = true;
        return false;
      }
      case QEvent::KeyRelease:
        input_ = Input::kNone;
        selecting_ = false;
        return false;
      case QEvent::MouseButtonPress:
        input_ = Input::kNone;
        selecting_ = false;
        return false;
      case QEvent::MouseButtonRelease: {
        // A left button let go puts the selection it made on the primary
        // selection; the middle one pastes that selection.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        input_ = button == Qt::MiddleButton ? Input::kPasteSelection : Input::kNone;
        selecting_ = button == Qt::LeftButton;
        return false;
      }
      case QEvent::FocusOut:
        selecting_ = false;
        return false;
      case QEvent::InputMethod:
        input_ = Input::kOther;
        return false;
      case QEvent::ContextMenu:
        ShowMenu(static_cast<QContextMenuEvent*>(event));
        return true;
      default:
        return false;
    }
  }

 private:
  // What the key or button in hand asks for; kNone for a change told by
  // neither (the program's, or an item of the field's context menu).
  // kPasteSelection pastes the primary selection (a middle click), kPaste
  // the clipboard.
  enum class Input { kNone, kUndo, kRedo, kPaste, kPasteSelection, kOther };

  // The paste a Paste key makes: Ctrl+Shift+Insert is Paste only in the
  // X11 key scheme, where it pastes the primary selection.
  static Input PasteFrom(const QKeyEvent& key) {
    const bool selection =
        key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return selection ? Input::kPasteSelection : Input::kPaste;
  }

  const KeptBytes& Kept() const { return history_.Now(); }

  KeptBytes::Selection Now() const {
    if (!field_->hasSelectedText()) return {field_->cursorPosition(), field_->cursorPosition()};
    return {field_->selectionStart(), field_->selectionStart() + field_->selectionLength()};
  }

  // Whether the field changed since it was last followed: its text, or,
  // for a change that left the text as it was, the selection replaced or
  // given back.
  bool Pending(const QString& text) const {
    if (text != Kept().Text()) return true;
    if (!before_) return false;
    const KeptBytes::Selection now = Now();
    const bool selected = before_->begin != before_->end || now.begin != now.end;
    return selected && (now.begin != before_->begin || now.end != before_->end);
  }

  void CatchUp() {
    const QString text = field_->text();
    if (!Pending(text)) {
      Settle();
      return;
    }
    const Input input = std::exchange(input_, Input::kNone);
    if (const std::optional<std::size_t> step = StepTo(text, input)) {
      history_.GoTo(*step);
    } else {
      const std::optional<KeptBytes> pasted = Pasted(text, input);
      // A text set whole: the field's undo history starts anew with it.
      const bool anew = !field_->isUndoAvailable() && !field_->isRedoAvailable();
      history_.Edit(text, field_->cursorPosition(), before_, pasted ? &*pasted : nullptr, anew);
    }
    Settle();
  }

  // The step of the history an undo or a redo went back or on to: the
  // nearest one showing the text it gave. The field undoes a run of typing
  // at once, so that may be several steps back; a step inside the run may
  // show the same text as the one before it (a U+FFFD typed over a
  // U+FFFD), so going back, the step whose change started from the
  // selection the undo gives back comes first. Undo is told by the key
  // or, without one, by the redo it leaves; redo by the key or, without
  // one, by the redo there was before.
  std::optional<std::size_t> StepTo(const QString& text, Input input) const {
    const bool back = input == Input::kUndo || (input == Input::kNone && field_->isRedoAvailable());
    const bool on = input == Input::kRedo || (input == Input::kNone && redo_before_);
    if (back) {
      const KeptBytes::Selection now = Now();
      std::optional<std::size_t> same_text;
      const std::optional<std::size_t> found = history_.FindBack([&](std::size_t step, const QString& shown) {
        if (shown != text) return false;
        const std::optional<KeptBytes::Selection> left = history_.Left(step);
        if (left && std::min(left->begin, left->end) == now.begin && std::max(left->begin, left->end) == now.end) {
          return true;
        }
        if (!same_text) same_text = step;
        return false;
      });
      if (found) return found;
      if (same_text) return same_text;
    }
    if (on) return history_.FindOn([&](std::size_t, const QString& shown) { return shown == text; });
    return std::nullopt;
  }

  // What a paste put in, with the bytes it was copied with: only a text this
  // program's field copied, while the clipboard (or, for a middle click,
  // the primary selection) still holds it.
  std::optional<KeptBytes> Pasted(const QString& text, Input input) const {
    if (input != Input::kPaste && input != Input::kPasteSelection && input != Input::kNone) return std::nullopt;
    // A text set whole leaves nothing to undo; a paste leaves itself.
    if (!field_->isUndoAvailable()) return std::nullopt;
    const QClipboard::Mode mode = input == Input::kPasteSelection ? QClipboard::Selection : QClipboard::Clipboard;
    const QString& copied = CopiedText(mode);
    if (copied.isEmpty() || !text.contains(copied)) return std::nullopt;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(mode);
    if (mime == nullptr || !mime->hasFormat(QLatin1String(kBytesFormat)) || mime->text() != copied) {
      return std::nullopt;
    }
    const QByteArray bytes = mime->data(QLatin1String(kBytesFormat));
    KeptBytes pasted(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (pasted.Text() != copied) return std::nullopt;
    return pasted;
  }

  // Copies the selection as the field would, with the bytes it stands for
  // beside it; a cut then takes it out. False where the field copies
  // nothing.
  bool CopyOut(bool cut) {
    if (!field_->hasSelectedText() || field_->echoMode() != QLineEdit::Normal) return false;
    if (cut && field_->isReadOnly()) return false;
    const KeptBytes& kept = Follow();
    const KeptBytes::Selection selected = Now();
    const QString text = field_->selectedText();
    auto* mime = new QMimeData;
    mime->setText(text);
    const std::string bytes = kept.Bytes(selected.begin, selected.end);
    if (bytes != text.toStdString()) {
      mime->setData(QLatin1String(kBytesFormat), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    CopiedText(QClipboard::Clipboard) = text;
    QGuiApplication::clipboard()->setMimeData(mime);
    if (cut) {
      input_ = Input::kOther;
      field_->del();
    }
    return true;
  }

  // On a change of the primary selection: where the field itself just put
  // its selected text there (for the key or the button let go in hand),
  // the bytes that text stands for go beside it, as a copy puts them on the
  // clipboard. The text stays the one the field put there.
  void SelectionTaken() {
    if (!std::exchange(selecting_, false)) return;
    if (!field_->hasSelectedText() || field_->echoMode() != QLineEdit::Normal) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* taken = clipboard->mimeData(QClipboard::Selection);
    const QString text = field_->selectedText();
    if (!clipboard->ownsSelection() || taken == nullptr || taken->hasFormat(QLatin1String(kBytesFormat)) ||
        taken->text() != text) {
      return;
    }
    const KeptBytes::Selection selected = Now();
    const std::string bytes = Follow().Bytes(selected.begin, selected.end);
    CopiedText(QClipboard::Selection) = text;
    if (bytes == text.toStdString()) return;
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(QLatin1String(kBytesFormat), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(mime, QClipboard::Selection);
  }

  // The field's own context menu, as the field shows it, but with its Copy
  // and Cut putting the bytes beside the text as the keys do. Their texts
  // are translated and they carry no names, so each is told by the field's
  // slot it is tied to, and untied from it.
  void ShowMenu(QContextMenuEvent* event) {
    QMenu* menu = field_->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
      const bool cut = Untie(action, SLOT(cut()), &QLineEdit::cut);
      if (!cut && !Untie(action, SLOT(copy()), &QLineEdit::copy)) continue;
      connect(action, &QAction::triggered, this, [this, cut] { CopyOut(cut); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
  }

  // Unties `action` from the field's `slot`; true if they were tied. Qt ties
  // the items of the field's menu by the slot's name or, in some versions,
  // by the member function.
  template <class Slot>
  bool Untie(QAction* action, const char* slot, Slot member) {
    return disconnect(action, SIGNAL(triggered()), field_, slot) ||
           disconnect(action, &QAction::triggered, field_, member);
  }

  // On a move of the caret or the selection: the selection and the redo
  // there are now, as long as no change is under way. A change not yet
  // followed needs those from before it. A change tells of its text
  // first, but an undo or a redo tells of its caret first, which may be
  // all that shows of it (a U+FFFD given back for a U+FFFD). One without
  // its key (the field's menu) shows by the redo it made possible or used
  // up; a text set whole uses up the undo as well.
  void Remember() {
    if (input_ == Input::kUndo || input_ == Input::kRedo) return;
    const bool redo = field_->isRedoAvailable();
    if (redo != redo_before_ && (redo || field_->isUndoAvailable())) return;
    Settle();
  }

  // The selection and the redo there are now, for the next change, once the
  // text is the one followed.
  void Settle() {
    if (field_->text() != Kept().Text()) return;
    before_ = Now();
    redo_before_ = field_->isRedoAvailable();
  }

  QLineEdit* field_;
  // Each step of the field's undo history since its text was last set
  // whole, and the one it is at: an undo or a redo goes back to the bytes
  // of the step it gives back.
  KeptBytesHistory history_;
  std::optional<KeptBytes::Selection> before_;
  bool redo_before_ = false;
  Input input_ = Input::kNone;
  // A key or a left button in hand, after which the field may put its
  // selected text on the primary selection.
  bool selecting_ = false;
};

Tracker* TrackerOf(const QLineEdit* field) {
  return static_cast<Tracker*>(
      field->findChild<QObject*>(QLatin1String(kTrackerName), Qt::FindDirectChildrenOnly));
}

// True when `shown` is `bytes` in ASCII, one character a byte: the text
// of most names, told without encoding it again.
bool SameAscii(std::string_view bytes, const QString& shown) {
  if (static_cast<std::size_t>(shown.size()) != bytes.size()) return false;
  const QChar* text = shown.constData();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 || text[i].unicode() != byte) return false;
  }
  return true;
}

}  // namespace

QString ShownText(std::string_view bytes) {
  if (IsValidUtf8(bytes) && !StartsWithByteOrderMark(bytes)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  return KeptBytes(bytes).Text();
}

QVariant BytesBeside(std::string_view bytes, const QString& shown) {
  if (SameAscii(bytes, shown)) return {};
  const QByteArray back = shown.toUtf8();
  const bool same = static_cast<std::size_t>(back.size()) == bytes.size() &&
                    std::memcmp(back.constData(), bytes.data(), bytes.size()) == 0;
  if (same) return {};
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string BytesOf(const QString& shown, const QVariant& kept) {
  if (!kept.isValid()) return shown.toStdString();
  const QByteArray bytes = kept.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string EditedBytes(std::string_view bytes, const QString& edited) {
  KeptBytes kept(bytes);
  kept.Edit(edited);
  return kept.Bytes();
}

QString EscapedText(std::string_view bytes) {
  const bool escaped = !IsValidUtf8(bytes) || bytes.find("\\x") != std::string_view::npos ||
                       bytes.find("\\\\") != std::string_view::npos;
  if (!escaped) return ShownText(bytes);
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()) + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<char32_t> decoded = DecodeUtf8(bytes, pos);
    if (!decoded) {
      const auto byte = static_cast<unsigned char>(bytes[pos]);
      text += QStringLiteral("\\x");
      text += QLatin1Char(kHexDigits[byte >> 4]);
      text += QLatin1Char(kHexDigits[byte & 0xF]);
      ++pos;
    } else if (*decoded == U'\\') {
      text += QStringLiteral("\\\\");
    } else {
      text += QChar::fromUcs4(*decoded);
    }
  }
  return text;
}

void ShowBytes(QLineEdit* field, std::string_view bytes) {
  Tracker* tracker = TrackerOf(field);
  if (tracker == nullptr) tracker = new Tracker(field);
  KeptBytes kept(bytes);
  const QString text = kept.Text();
  tracker->Keep(std::move(kept));
  field->setText(text);
  tracker->Follow();
}

void ShowTypedText(QLineEdit* field, const QString& text) {
  Tracker* tracker = TrackerOf(field);
  if (tracker == nullptr) tracker = new Tracker(field);
  KeptBytes typed;
  typed.Edit(text);
  tracker->Keep(std::move(typed));
  field->setText(text);
  tracker->Follow();
}

std::string FieldBytes(const QLineEdit* field) {
  Tracker* tracker = TrackerOf(field);
  if (tracker == nullptr) return field->text().toStdString();
  return tracker->Follow().Bytes();
}

std::size_t FollowedHistoryBytes(const QLineEdit* field) {
  const Tracker* tracker = TrackerOf(field);
  return tracker == nullptr ? 0 : tracker->HistoryBytes();
}

}  // namespace folivant::platform
