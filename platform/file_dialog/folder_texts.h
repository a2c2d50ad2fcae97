#pragma once
// The texts of the file dialogs' folder model: its column headers and the
// type of an entry, Qt's own, so Qt's translation gives them in the
// interface language; sizes, dates and reasons in that language too.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace folivant::platform {

struct FolderNode;

// A text of Qt's own file dialog (its labels, buttons and messages), in the
// interface language through Qt's translation.
QString DialogText(const char* source);

// The header of column `column` (name, size, type, date modified).
QString FolderColumnHeader(int column);

// What the type column shows: "Folder", "<suffix> File", or "File" for a
// file without a suffix, in the interface language; "Not answering" for an
// entry whose mount has not answered for it (FolderNode::answered).
QString FolderEntryType(const FolderNode& node);

// The suffix of a shown name: what follows its last ".", empty when there
// is none or the only "." starts the name.
QStringView ShownSuffix(const QString& shown);

// The type text of a file with the suffix `suffix` (none when empty): Qt's
// "<suffix> File" where the language has that phrase, else its word for a
// file where it has that.
QString FileTypeText(QStringView suffix);

// What the size and date columns show of a file: its size, and the time it
// was last modified (local time), in the interface language (its locale's
// short form, with the whole year).
QString FolderEntrySize(std::uint64_t bytes);
QString FolderEntryModified(qint64 ms_since_epoch);
// Dates as FolderEntryModified writes them, as wide as its dates get (each
// month's, late in the day), for a column that is to show them whole.
QStringList FolderDateSamples();

// The reason an errno value names: the program's words for it in the
// interface language where it has them, else as the system words it.
QString SystemReason(int error);

// Why a folder could not be read, for the dialogs' read-error line: the
// system's reason, but for a file system that does not answer (ETIMEDOUT,
// which the mount queue also gives a read it refuses while too many
// questions of the program hang), said as such.
QString FolderReadReason(int error);

}  // namespace folivant::platform
