#pragma once
// "New Folder" in the file dialogs and the folder pickers: asks the reader
// for the new folder's name ("New Folder" offered, or the first "New Folder
// N" free, looked for off the interface thread and put in place once
// found), makes it in the folder the dialog names and gives its row.
//
// The folder named may not have answered yet (the folder shown, or one a
// Return in the dialog asked for, on a mount that does not answer): the
// making first waits for it to answer as a folder, then makes the new one
// there, both off the interface thread (answer_wait.h), with the busy
// pointer on the dialog. The dialog asking stays usable meanwhile; one that
// finishes before the folder has answered ends the wait and nothing is
// made, anywhere. A folder that proves missing or no folder,
// or a name the system refuses, is said in a message box naming the path
// tried, with the system's reason, and nothing is made; a name that is
// there already brings the prompt back with it.
//
// The prompt is a QInputDialog named "newFolderPrompt"; its texts are Qt's
// own file dialog's, from Qt's translation.
#include <QModelIndex>
#include <string>

class QWidget;

namespace folivant::platform {

class FolderModel;

// Asks for a name and makes the folder in `folder` (absolute bytes), which
// `model` need not hold. The new folder's index, or an invalid one when the
// reader cancelled, the folder could not be made, `parent` finished or went
// while it was being made, or `model` does not show it (its folder is not
// shown, or a hidden name while hidden entries are not).
QModelIndex PromptNewFolder(QWidget* parent, FolderModel& model, const std::string& folder);

}  // namespace folivant::platform
