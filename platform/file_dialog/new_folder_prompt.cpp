#include "platform/file_dialog/new_folder_prompt.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// "New Folder", else "New Folder 2", "New Folder 3"… the first name free in
// `folder`, as the desktop's dialogs offer it.
QString FreeName(const std::string& folder) {
  const QString base = DialogText("New Folder");
  QString name = base;
  for (int n = 2; n < 10000 && Exists(AddTrailingBackslash(folder) + name.toStdString()); ++n) {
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
  prompt.setTextValue(FreeName(folder_path));
  if (prompt.exec() != QDialog::Accepted) return {};
  const std::string name = prompt.textValue().toStdString();
  // The model went on while the prompt was up: the folder is found again by
  // its path, since it may have gone, and its index with it.
  QString reason;
  QModelIndex made;
  if (const QModelIndex again = model.Index(folder_path); again.isValid()) {
    made = model.NewFolder(again, name, &reason);
  } else {
    reason = SystemReason(ENOENT);
  }
  if (!reason.isEmpty()) {
    ShowMessageBox(DialogText("Create New Folder").toStdString(),
                   (ShownText(AddTrailingBackslash(folder_path) + name) + "\n" + reason).toStdString(),
                   MsgIcon::Exclamation, MsgButtons::Ok, parent);
  }
  return made;
}

}  // namespace folivant::platform
