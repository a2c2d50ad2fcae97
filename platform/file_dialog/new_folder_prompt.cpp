#include "platform/file_dialog/new_folder_prompt.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <cerrno>
#include <string>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_dialog/path_probe.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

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

}  // namespace

QModelIndex PromptNewFolder(QWidget* parent, FolderModel& model, const QModelIndex& folder) {
  const std::string folder_path = model.Path(folder);
  QInputDialog prompt(parent);
  prompt.setObjectName("newFolderPrompt");
  prompt.setWindowTitle(DialogText("Create New Folder"));
  prompt.setLabelText(DialogText("Directory:"));
  prompt.setInputMode(QInputDialog::TextInput);
  // The prompt shows at once with the plain name; the first free one takes
  // its place when known, unless the reader has typed or answered by then.
  const QString base = DialogText("New Folder");
  prompt.setTextValue(base);
  bool touched = false;
  auto* field = prompt.findChild<QLineEdit*>();
  if (field != nullptr) QObject::connect(field, &QLineEdit::textEdited, &prompt, [&touched] { touched = true; });
  PathProbe free_name(&prompt);
  free_name.Run<QString>([folder_path, base] { return FreeName(folder_path, base); },
                         [&prompt, &touched, field](const QString& name) {
                           if (touched) return;
                           prompt.setTextValue(name);
                           if (field != nullptr) field->selectAll();
                         });
  // A name that is there already is said, and the prompt comes back with
  // it, to be changed; other refusals end it.
  for (;;) {
    if (prompt.exec() != QDialog::Accepted) return {};
    touched = true;
    const std::string name = prompt.textValue().toStdString();
    // The model went on while the prompt was up: the folder is found again
    // by its path, since it may have gone, and its index with it.
    QString reason;
    QModelIndex made;
    if (const QModelIndex again = model.Index(folder_path); again.isValid()) {
      made = model.NewFolder(again, name, &reason);
    } else {
      reason = SystemReason(ENOENT);
    }
    if (reason.isEmpty()) return made;
    ShowMessageBox(DialogText("Create New Folder").toStdString(),
                   (ShownText(AddTrailingBackslash(folder_path) + name) + "\n" + reason).toStdString(),
                   MsgIcon::Exclamation, MsgButtons::Ok, parent);
    if (reason != SystemReason(EEXIST)) return {};
  }
}

}  // namespace folivant::platform
