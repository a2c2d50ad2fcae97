#pragma once
// Completion of names and paths typed into a file dialog's or folder
// picker's field. As the reader types, a popup under the field offers the
// entries of the typed text's folder whose names start with its last part;
// the folder is read by a folder model of the completer's own, off the
// interface thread, and the popup fills as the rows arrive. The field keeps
// the keyboard focus throughout: Up and Down move in the popup, Return, Tab
// or a click take the entry, Escape closes the popup only.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QLineEdit;
class QListView;

namespace folivant::platform {

class CompletionRows;
class FolderModel;

// Offers, in a popup under `field`, the entries whose names start with the
// last part of what is typed: the typed text's folder (TypedPath against
// base_folder()) is read by a FolderModel of its own, off the interface
// thread, and the popup fills as rows arrive.
class PathCompleter : public QObject {
  Q_OBJECT

 public:
  enum class Entries { FoldersAndFiles, FoldersOnly };

  PathCompleter(QLineEdit* field, std::function<std::string()> base_folder, Entries entries,
                QObject* parent = nullptr);
  ~PathCompleter() override;

  // Files offered: those passing these ";"-separated patterns (the dialog's
  // filter); empty: all.
  void SetNameFilter(const std::string& patterns);
  // The popup (object name "completionPopup").
  QAbstractItemView* Popup() const;
  // Keeps the popup off `widget` (a dialog's buttons under the field): where
  // the popup under the field would cover it, it shows above the field, so
  // that a click meant for the widget is never taken as a completion.
  void KeepClearOf(QWidget* widget);

 signals:
  // The reader took a completion: the field shows `shown`, which stands for
  // the bytes `bytes` (what was typed before the last part, then the
  // completed entry's name bytes; a folder ends in "/").
  void Completed(const QString& shown, const QByteArray& bytes);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The reader changed the text: offers the entries for it.
  void Typed();
  // Shows the popup when it has rows and the reader still wants it, sized
  // to them; hides it otherwise.
  void Fit();
  // Where the popup shows, `height` high: under the field, or above it
  // where under it would cover a widget kept clear.
  QRect Place(int height) const;
  void Hide();
  void Choose(const QModelIndex& row);
  bool KeyPressed(int key);
  void MoveCurrent(int by);

  QPointer<QLineEdit> field_;
  // The field as the object whose events are filtered: it is compared while
  // the field is being destroyed, when it is no longer a line edit to cast.
  const QObject* field_object_;
  // The widget that takes the focus for the field, when that is another
  // (an editable combo box's own, whose field gets its keys only by a direct
  // call that no filter sees): the keys and focus changes come to it. Null
  // when the field takes its own focus.
  QPointer<QWidget> focus_taker_;
  const QObject* focus_taker_object_ = nullptr;
  std::function<std::string()> base_folder_;
  FolderModel* model_;     // a child
  CompletionRows* rows_;   // a child
  QPointer<QListView> popup_;
  std::vector<QPointer<QWidget>> kept_clear_;
  // The window the field is in, whose moves take the popup away.
  QPointer<QWidget> window_;
  // The field's bytes before the last part of the text completions were
  // last offered for, and that text.
  std::string typed_folder_;
  QString typed_text_;
  // The reader typed and neither took an entry nor closed the popup since.
  bool wanted_ = false;
  QTimer fit_timer_;
};

}  // namespace folivant::platform
