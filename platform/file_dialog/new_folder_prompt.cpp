#include "platform/file_dialog/new_folder_prompt.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/answering/answer_wait.h"
#include "platform/answering/path_probe.h"
#include "platform/busy_pointer.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "platform/whole_title.h"

namespace folivant::platform {
namespace {

// "New Folder", else "New Folder 2", "New Folder 3"… the first name free in
// `folder`, as the desktop's dialogs offer it. On a worker: a folder on a
// mount that does not answer holds it for as long as it likes.
QString FreeName(const std::string& folder, const QString& base) {
  const std::string in = AddTrailingBackslash(folder);
  QString name = base;
  for (int n = 2; n < 10000 && ExaminePath(in + name.toStdString(), LinksAt::kTaken).kind != PathKind::kMissing;
       ++n) {
    name = base + ' ' + QString::number(n);
  }
  return name;
}

// Why the folder `name` cannot be made in `folder_path`: it waits, with
// `parent` answering, until the folder has answered as a folder, and only
// then makes the new one, off the interface thread both. 0 when it was made
// (`made` says its time); nothing when `parent` finished or went first, in
// which case nothing was made.
std::optional<int> MakeWhenThere(QWidget* parent, const std::string& folder_path, const std::string& name,
                                 FolderModel::MadeFolder& made) {
  const QPointer<QWidget> window(parent);
  const auto gone = [parent, &window] { return parent != nullptr && (window.isNull() || !window->isVisible()); };
  const BusyPointer busy(parent);
  // Asked as the dialog asks about a folder typed: when its own question is
  // on its way, the one answer reaches the dialog first, which then shows
  // the folder the new one is made in.
  const std::optional<PathExamined> folder = ExamineWhileAnswering(parent, folder_path);
  if (!folder) return std::nullopt;
  if (folder->kind == PathKind::kMissing) return folder->error != 0 ? folder->error : ENOENT;
  if (folder->kind != PathKind::kFolder) return ENOTDIR;
  // Made off the interface thread too: the dialog answers meanwhile, and
  // one that goes first hears nothing of it.
  const std::string path = AddTrailingBackslash(folder_path) + name;
  const Answer<FolderModel::MadeFolder> answer =
      WaitWhileAnswering<FolderModel::MadeFolder>(parent, path, [path] { return FolderModel::MakeFolder(path); });
  if (!answer.value) return gone() ? std::nullopt : std::optional<int>(answer.error != 0 ? answer.error : EAGAIN);
  made = *answer.value;
  return made.error;
}

}  // namespace

QModelIndex PromptNewFolder(QWidget* parent, FolderModel& model, const std::string& folder_path) {
  QInputDialog prompt(parent);
  prompt.setObjectName("newFolderPrompt");
  prompt.setWindowTitle(DialogText("Create New Folder"));
  prompt.setLabelText(DialogText("Directory:"));
  KeepTitleWhole(prompt);
  prompt.setInputMode(QInputDialog::TextInput);
  // The prompt shows at once with the plain name; the first free one takes
  // its place when known, unless the reader has typed or answered by then.
  const QString base = DialogText("New Folder");
  prompt.setTextValue(base);
  bool touched = false;
  auto* field = prompt.findChild<QLineEdit*>();
  if (field != nullptr) {
    // Followed as the dialog's name fields are: a name pasted with its
    // bytes (copied from a name that is not UTF-8) makes the folder of
    // those bytes, not of the text they show as.
    ShowTypedText(field, base);
    QObject::connect(field, &QLineEdit::textEdited, &prompt, [&touched] { touched = true; });
  }
  const auto offer = [&prompt, &touched, field](const QString& name) {
    if (touched) return;
    prompt.setTextValue(name);
    if (field != nullptr) field->selectAll();
  };
  PathProbe free_name(&prompt);
  // A folder that does not answer is offered the plain name; the making
  // says why, should it be tried.
  free_name.Run<QString>(
      folder_path, [folder_path, base] { return FreeName(folder_path, base); }, offer,
      [offer, base](int) { offer(base); });
  // A name that is there already is said, and the prompt comes back with
  // it, to be changed; other refusals end it.
  for (;;) {
    if (prompt.exec() != QDialog::Accepted) return {};
    touched = true;
    const std::string name = field != nullptr ? FieldBytes(field) : prompt.textValue().toStdString();
    FolderModel::MadeFolder made;
    int refused = FolderModel::FolderNameRefused(name);
    if (refused == 0) {
      const std::optional<int> error = MakeWhenThere(parent, folder_path, name, made);
      if (!error) return {};
      refused = *error;
    }
    if (refused == 0) {
      // Found by its path now: the model went on meanwhile, and may show
      // the folder only now, or no longer.
      const QModelIndex now = model.Index(folder_path);
      return now.isValid() ? model.AddMadeFolder(now, name, made) : QModelIndex();
    }
    // A mount that does not answer is said so, as a folder read says it.
    const QString reason = FolderReadReason(refused);
    ShowMessageBox(DialogText("Create New Folder").toStdString(),
                   (ShownText(AddTrailingBackslash(folder_path) + name) + "\n" + reason).toStdString(),
                   MsgIcon::Exclamation, MsgButtons::Ok, parent);
    if (refused != EEXIST) return {};
  }
}

}  // namespace folivant::platform
