#include "platform/file_dialog/path_completer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "platform/file_dialog/completion_rows.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/typed_path.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "platform/xdg_folders.h"

namespace folivant::platform {
namespace {

constexpr int kShownRows = 10;

// The keys the popup answers while it is up.
bool IsPopupKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
      return true;
    default:
      return false;
  }
}

}  // namespace

PathCompleter::PathCompleter(QLineEdit* field, std::function<std::string()> base_folder, Entries entries,
                             QObject* parent)
    : QObject(parent),
      field_(field),
      field_object_(field),
      base_folder_(std::move(base_folder)),
      model_(new FolderModel(this)),
      rows_(new CompletionRows(*model_, this)) {
  if (entries == Entries::FoldersOnly) model_->SetShowFiles(false);
  // Its reads offer names; the dialog's folder on view goes before them.
  model_->SetRootOnView(false);

  // A window of its own that never takes the focus: the reader goes on
  // typing into the field while it is up, and the field answers its keys.
  popup_ = new QListView(field);
  popup_->setObjectName(QStringLiteral("completionPopup"));
  popup_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->setFocusPolicy(Qt::NoFocus);
  popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  popup_->setSelectionMode(QAbstractItemView::SingleSelection);
  popup_->setSelectionBehavior(QAbstractItemView::SelectRows);
  popup_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  popup_->setUniformItemSizes(true);
  popup_->setModel(rows_);
  connect(popup_, &QListView::clicked, this, &PathCompleter::Choose);

  // The rows change in steps as the folder arrives and as it changes on
  // disk; the popup follows once each change is done.
  fit_timer_.setSingleShot(true);
  fit_timer_.setInterval(0);
  connect(&fit_timer_, &QTimer::timeout, this, &PathCompleter::Fit);
  const auto refit = [this] { fit_timer_.start(); };
  connect(rows_, &QAbstractItemModel::rowsInserted, this, refit);
  connect(rows_, &QAbstractItemModel::rowsRemoved, this, refit);
  connect(rows_, &QAbstractItemModel::modelReset, this, refit);
  connect(rows_, &QAbstractItemModel::layoutChanged, this, refit);

  if (field_ == nullptr) return;
  field_->installEventFilter(this);
  QWidget* taker = field_;
  while (taker->focusProxy() != nullptr) taker = taker->focusProxy();
  if (taker != field_) {
    focus_taker_ = taker;
    focus_taker_object_ = taker;
    taker->installEventFilter(this);
  }
  connect(field_, &QLineEdit::textEdited, this, &PathCompleter::Typed);
  // A text set by the program (a row picked in the dialog's list) ends the
  // completion of what was typed. Asked once the edit is over, whatever
  // order the field's two signals come in.
  connect(field_, &QLineEdit::textChanged, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (field_ != nullptr && field_->text() != typed_text_) Hide();
    });
  });
}

PathCompleter::~PathCompleter() {
  if (field_ != nullptr) field_->removeEventFilter(this);
  if (focus_taker_ != nullptr) focus_taker_->removeEventFilter(this);
  if (window_ != nullptr) window_->removeEventFilter(this);
  delete popup_.data();
}

void PathCompleter::SetNameFilter(const std::string& patterns) { model_->SetNameFilter(patterns); }

QAbstractItemView* PathCompleter::Popup() const { return popup_.data(); }

void PathCompleter::KeepClearOf(QWidget* widget) { kept_clear_.emplace_back(widget); }

void PathCompleter::Typed() {
  if (field_ == nullptr || popup_ == nullptr) return;
  const QString text = field_->text();
  if (text.isEmpty()) {
    Hide();
    return;
  }
  // The folder part ends at the last "/", in the bytes as in the text: no
  // name holds that byte, and every other byte of a name shows as something
  // other than "/".
  const std::string bytes = FieldBytes(field_);
  std::string folder_part = GetFolderPart(bytes);
  const QString start = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);

  // A relative text needs the dialog's folder; the program's working folder
  // is not what the reader sees.
  const std::string base = base_folder_ ? base_folder_() : std::string();
  const bool from_home = folder_part.starts_with("~/") && !HomeFolderFromEnvironment().empty();
  if (!folder_part.starts_with('/') && !from_home && !base.starts_with('/')) {
    Hide();
    return;
  }
  const std::string folder = TypedPath(folder_part, base);
  if (!folder.starts_with('/')) {
    Hide();
    return;
  }

  typed_folder_ = std::move(folder_part);
  typed_text_ = text;
  wanted_ = true;
  const QModelIndex root = folder == model_->RootPath() ? model_->Index(folder) : model_->SetRootPath(folder);
  rows_->Offer(root, start);
  popup_->setRootIndex(rows_->Folder());
  popup_->setCurrentIndex({});
  popup_->clearSelection();
  popup_->scrollToTop();

  if (window_ != field_->window()) {
    if (window_ != nullptr) window_->removeEventFilter(this);
    window_ = field_->window();
    window_->installEventFilter(this);
  }
  Fit();
}

void PathCompleter::Fit() {
  if (popup_ == nullptr) return;
  const int count = popup_->rootIndex().isValid() ? rows_->rowCount(popup_->rootIndex()) : 0;
  // Rows that come for a text the field no longer holds (the program put
  // another there, without a signal the completer saw) are not offered.
  if (!wanted_ || field_ == nullptr || !field_->isVisible() || field_->text() != typed_text_ || count == 0) {
    popup_->hide();
    return;
  }
  const int row_height = std::max(popup_->sizeHintForRow(0), 1);
  const int frame = 2 * popup_->frameWidth();
  popup_->setGeometry(Place(std::min(count, kShownRows) * row_height + frame));
  if (!popup_->isVisible()) popup_->show();
}

QRect PathCompleter::Place(int height) const {
  const QRect under(field_->mapToGlobal(QPoint(0, field_->height())), QSize(field_->width(), height));
  const bool covers = std::any_of(kept_clear_.begin(), kept_clear_.end(), [&under](const QPointer<QWidget>& kept) {
    return kept != nullptr && kept->isVisible() && under.intersects(QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size()));
  });
  if (!covers) return under;
  // Above the field, as far up as its screen lets it; the rows that do not
  // fit scroll.
  const QPoint top = field_->mapToGlobal(QPoint(0, 0));
  const QScreen* screen = field_->screen();
  const int room = screen != nullptr ? top.y() - screen->availableGeometry().top() : height;
  const int shown = std::min(height, room);
  if (shown < std::min(height, popup_->sizeHintForRow(0) + 2 * popup_->frameWidth())) return under;
  return QRect(QPoint(top.x(), top.y() - shown), QSize(field_->width(), shown));
}

void PathCompleter::Hide() {
  wanted_ = false;
  if (popup_ != nullptr) popup_->hide();
}

void PathCompleter::Choose(const QModelIndex& row) {
  if (field_ == nullptr || !row.isValid()) return;
  const QModelIndex entry = rows_->mapToSource(row);
  std::string bytes = AddTrailingBackslash(typed_folder_) + GetFileNamePart(model_->Path(entry));
  if (model_->IsFolder(entry)) bytes += '/';
  Hide();
  ShowBytes(field_, bytes);
  typed_text_ = field_->text();
  emit Completed(field_->text(), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void PathCompleter::MoveCurrent(int by) {
  const QModelIndex root = popup_->rootIndex();
  const int count = rows_->rowCount(root);
  if (count == 0) return;
  const QModelIndex current = popup_->currentIndex();
  int row = current.isValid() ? current.row() + by : (by > 0 ? 0 : count - 1);
  row = std::clamp(row, 0, count - 1);
  popup_->setCurrentIndex(rows_->index(row, 0, root));
}

bool PathCompleter::KeyPressed(int key) {
  switch (key) {
    case Qt::Key_Down:
      MoveCurrent(1);
      return true;
    case Qt::Key_Up:
      MoveCurrent(-1);
      return true;
    case Qt::Key_Tab: {
      // Tab takes the entry marked, else the first one offered.
      const QModelIndex current = popup_->currentIndex();
      Choose(current.isValid() ? current : rows_->index(0, 0, popup_->rootIndex()));
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With no entry marked Return is the field's (the dialog's button).
      if (!popup_->currentIndex().isValid()) {
        Hide();
        return false;
      }
      Choose(popup_->currentIndex());
      return true;
    case Qt::Key_Escape:
      Hide();
      return true;
    default:
      return false;
  }
}

bool PathCompleter::eventFilter(QObject* watched, QEvent* event) {
  const bool up = popup_ != nullptr && popup_->isVisible();
  if (watched == field_object_ || watched == focus_taker_object_) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // The popup's keys go to the field, not to the window's shortcuts.
        if (up && IsPopupKey(static_cast<QKeyEvent*>(event)->key())) {
          event->accept();
          return true;
        }
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (up && IsPopupKey(key)) return KeyPressed(key);
        // Return with no popup up is the field's (the dialog goes to what
        // was typed): the rows still on their way for the text are not
        // wanted any more, whenever they come.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) Hide();
        break;
      }
      case QEvent::FocusOut:
      case QEvent::Hide:
        Hide();
        break;
      default:
        break;
    }
  } else if (watched == window_.data() && up) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Hide:
      case QEvent::WindowDeactivate:
        Hide();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace folivant::platform
