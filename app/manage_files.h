#pragma once
// File routines shared by the whole program: existence and read-only tests,
// single-file operations, the three "shell" operations (delete, rename, copy
// or move one file) and the split of a page name at its last number. The
// parts of a path are taken in platform/path_parts.h.
//
// Nothing here throws: every failure becomes the result documented below.
#include <string>
#include <string_view>

#include "platform/file_kind.h"

class QWidget;

namespace folivant {

// ---- Tests and single-file operations ----

// Whether something is at a path (a dangling symbolic link counts), and
// whether a file there may not be written, are asked of platform/file_kind.h.
using platform::IsReadOnlyFile;
using platform::PathExists;
// True at once for an empty or missing path. Otherwise deletes the file (a
// symbolic link itself, never its target): True when that worked; False for
// a folder, a read-only file (owner write bit clear) or any failure.
bool DeleteFileIfExists(const std::string& path);
// True when the path exists already; otherwise creates that one folder (its
// parent must exist) and tells whether the path exists afterwards.
bool MakeFolderIfMissing(const std::string& path);
// Creates the file, or cuts it to zero length. False when it cannot be opened.
bool CreateEmptyFile(const std::string& path);
// True when some byte is 128 or more, or is "%".
bool HasNonAsciiOrPercent(std::string_view text);

// ---- Shell operations (single files; no progress window: they are instant) ----

// The error box of a file operation that failed: the title `title_key`, then
// the action `action_key`, the path and the system's text of `err`.
void ShowFileError(QWidget* owner, const char* title_key, const char* action_key, const std::string& path, int err);

// Deletes the file for good (never to a trash folder). True when nothing is
// at the path. With `confirm` the user is asked first; "No" gives False and
// keeps the file. A failure shows an error box and gives False. Folders are
// not deleted.
bool ShellDeleteFile(const std::string& path, bool confirm, QWidget* owner = nullptr);

// Result codes of ShellRenameFile.
inline constexpr int kRenameDone = 0;        // renamed, or the names are equal
inline constexpr int kRenameFailed = 1;      // the rename was tried and failed
inline constexpr int kRenameNotAttempted = 2;

// Renames folder/old_name to folder/new_name. Equal names (compared exactly,
// so a change of letter case is a real rename) give kRenameDone at once.
// kRenameNotAttempted when new_name is not one path component, when the
// source is missing, or when the target exists and `overwrite` is false; the
// last check is atomic, so an existing file is never replaced without
// `overwrite`. A failure shows an error box unless `no_error_dialog`.
int ShellRenameFile(QWidget* owner, const std::string& folder, const std::string& old_name,
                    const std::string& new_name, bool overwrite, bool no_error_dialog);

// Copies (or with `move`, moves) one file. `destination` is either an
// existing folder, which receives the file under its own name, or the full
// path the file gets. False when the source is missing or is a folder. True
// without doing anything when the destination is the source's own folder
// (same text or the same folder on disk) or the source file itself. When
// the target exists it is replaced: at once without `confirm`, else only
// after the user agrees (refusing gives False). The target is written under a
// temporary name and renamed into place, so it is never left half-written; a
// move across file systems copies, then deletes the source. A failure shows
// an error box. `simple_progress` is accepted for the callers' sake and has
// no effect (a single file needs no progress window). A destination that
// is a link to a folder counts as that folder; a symbolic link at the
// target's name inside it is an existing file, replaced itself (never
// written through).
bool ShellCopyOrMoveFile(QWidget* owner, const std::string& source, const std::string& destination,
                         bool simple_progress, bool confirm, bool move);

// As ShellCopyOrMoveFile, with `target` always the full name the file gets,
// never a folder to put it in. Whatever stands at that name, a symbolic
// link to anything included, is an existing file: with `confirm` the user
// is asked before it is replaced, and the replacement takes the name's own
// place, so a link there is replaced itself and nothing is written where it
// points. A folder at the name is never written into (an error box, False).
// True without doing anything when the target is the source file itself.
// On False, `why` (when given) is the errno value its error box told, or 0
// when there was none (the source missing, the replacement refused).
bool ShellCopyOrMoveFileToName(QWidget* owner, const std::string& source, const std::string& target, bool confirm,
                               bool move, int* why = nullptr);

// ---- Natural-order split ----

// Splits `name` at its last run of digits "0".."9": "page12.jpg" gives
// "page", "12", ".jpg"; "v2_p013.png" gives "v2_p", "013", ".png". Without a
// digit the whole name is the suffix. The outputs are emptied first.
void SplitAtLastNumber(std::string_view name, std::string& prefix, std::string& number,
                       std::string& suffix);

}  // namespace folivant
