#pragma once
// "New Folder" in the file dialogs and the folder pickers: asks the reader
// for the new folder's name ("New Folder" offered, or the first "New Folder
// N" free, looked for off the interface thread and put in place once
// found), makes it in the folder shown and gives its row. The folder is made
// off the interface thread (answer_wait.h): the dialog asking stays usable
// while a mount that does not answer holds the making, and a dialog that
// finishes first ends the wait with nothing shown. A name the system
// refuses is said in a message box, with the system's reason, and nothing is
// made; a name that is there already brings the prompt back with it.
//
// The prompt is a QInputDialog named "newFolderPrompt"; its texts are Qt's
// own file dialog's, from Qt's translation.
#include <QModelIndex>

class QWidget;

namespace folivant::platform {

class FolderModel;

// Asks for a name and makes the folder in `folder` (a folder of `model`).
// The new folder's index, or an invalid one when the reader cancelled, the
// folder could not be made, `parent` finished or went while it was being
// made, or it is not shown (a hidden name while hidden entries are not).
QModelIndex PromptNewFolder(QWidget* parent, FolderModel& model, const QModelIndex& folder);

}  // namespace folivant::platform
