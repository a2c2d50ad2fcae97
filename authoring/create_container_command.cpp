#include "authoring/create_container_command.h"

#include <QCoreApplication>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/value_helpers.h"
#include "authoring/create_archive_job.h"
#include "authoring/create_job_worker.h"
#include "authoring/frm_password.h"
#include "authoring/overwrite_question.h"
#include "authoring/rar_program.h"
#include "containers/opening_state.h"
#include "imaging/page_picture_writer.h"
#include "platform/answering/asked_with_escape.h"
#include "platform/interface_language.h"
#include "platform/answering/asker.h"
#include "platform/answering/program_search.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/shown_text.h"
#include "printing/frm_slideshow_times.h"
#include "text/language.h"

namespace folivant {
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPart;
using platform::GetFolderPartOrPath;
using platform::RemoveExtension;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string FilterExtension(int filter) { return filter == 2 ? "cbr" : "cbz"; }

// The file name the password and description windows show as caption:
// the container's as the user chose it, never its temporary's.
QString Caption(const std::string& chosen) { return platform::ShownText(GetFileNamePart(chosen)); }

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The path with its file name fitted to the file system's limit; the
// extension the completion added stays.
std::string WithFittedFileName(const std::string& path) {
  return GetFolderPart(path) + FitFileName(GetFileNamePart(path));
}

// Tells the user that `path` cannot be created because a name in it is too
// long: "Error creating <path>: " and the system's text for that error.
void ShowNameTooLong(QWidget* owner, const std::string& path) {
  platform::ShowMessageBox(Text("ERROR"), Text("FRMCREATEFILE_ERROR") + path + ": " + platform::ReasonText(ENAMETOOLONG),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, owner);
}

void ShowError(QWidget* owner, const char* key) {
  platform::ShowMessageBox(Text("ERROR"), Text(key), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, owner);
}

platform::SaveFileDialogResult AskTarget(CreateContainerParts& parts, const std::string& proposal, int filter,
                                         const std::vector<std::string>& start_folders) {
  platform::SaveFileDialogRequest request;
  request.title = Text("FRM1_MENU_CREATECOMPRESSEDFILE");
  request.filters = {{Text("FRM1_CBZFILEFILTER"), " *.cbz"}, {Text("FRM1_CBRFILEFILTER"), "*.cbr"}};
  request.filter_index = filter;
  request.proposed_name = proposal;
  if (parts.store->Line(CfgNoRememberedFolders) != "1" && !start_folders.empty()) {
    request.start_folder = start_folders.front();
    request.fallback_folders.assign(start_folders.begin() + 1, start_folders.end());
  }
  platform::SaveFileDialogResult result = platform::ShowSaveFileDialog(request, parts.owner);
  if (parts.after_file_dialog) parts.after_file_dialog();
  return result;
}

// Asks `question`, which waits on the file system of `path` (the target,
// the open container, the rar program), off the interface thread, the
// window answering meanwhile with the busy pointer; Escape gives it up: a
// mount that does not answer holds no window. Nothing when the window went
// first, Escape gave the question up or the path does not answer (which is
// said); the command then goes no further.
template <typename Result>
std::optional<Result> Asked(QWidget* owner, const std::string& path, std::function<Result()> question) {
  const QPointer<QWidget> alive(owner);
  platform::Answer<Result> answer = platform::AskedWithEscape<Result>(owner, Text("ERROR"), path, std::move(question));
  if (owner != nullptr && alive.isNull()) return std::nullopt;
  return std::move(answer.value);
}

std::optional<bool> RarProgramAt(QWidget* owner, const std::string& path) {
  return Asked<bool>(owner, path, [path] { return IsRarProgram(path); });
}

// The rar program on PATH: each PATH folder is asked in the turn of its own
// mount, so a folder that does not answer holds neither the window nor the
// folders after it. "" when there is none; nothing when the search or the
// check of what it found was given up, or the window went.
std::optional<std::string> RarOnPath(QWidget* owner) {
  const QPointer<QWidget> alive(owner);
  const std::optional<std::string> found = platform::FindProgramWhileAnswering(owner, "rar");
  if (!found || (owner != nullptr && alive.isNull())) return std::nullopt;
  if (found->empty()) return std::string();
  // What is stored is checked as the configured program is: the search
  // took the first runnable "rar", and the file may have changed since.
  const std::optional<bool> rar = RarProgramAt(owner, *found);
  if (!rar) return std::nullopt;
  return *rar ? *found : std::string();
}

// Finds the rar program the new container is made with: the configured
// one, else one on PATH, else one the user picks. Empty when there is none
// or the window went meanwhile.
std::string FindRarForCommand(CreateContainerParts& parts) {
  ConfigStore& store = *parts.store;
  const std::string configured = store.Line(CfgRarProgramPath);
  std::optional<bool> found = RarProgramAt(parts.owner, configured);
  if (found && !*found) {
    const std::optional<std::string> program = RarOnPath(parts.owner);
    if (!program) return {};
    store.ChangeLine(CfgRarProgramPath, *program);
    found = !program->empty();
  }
  if (!found) return {};
  if (!*found) {
    ShowError(parts.owner, "FRMMSGBOX_WINRARNECCESARY");
    platform::OpenFileDialogRequest request;
    request.title = Text("FRMMSGBOX_WINRARNECCESARY2");
    request.filter_description = "rar";
    request.filter_pattern = "rar";
    const std::string chosen = platform::ShowOpenFileDialog(request, parts.owner);
    if (parts.after_file_dialog) parts.after_file_dialog();
    store.ChangeLine(CfgRarProgramPath, UpToNul(chosen));
    if (parts.yield) parts.yield();
    found = RarProgramAt(parts.owner, store.Line(CfgRarProgramPath));
    if (!found) return {};
  }
  if (*found) return store.Line(CfgRarProgramPath);
  ShowError(parts.owner, "FRMMSGBOX_WINRARNECCESARY2");
  return {};
}

}  // namespace

std::string CompleteTargetName(const std::string& returned, int filter) {
  std::string target = UpToNul(returned);
  const std::string extension = AsciiLower(GetExtension(target));
  if (extension != "cbz" && extension != "cbr") {
    target = WithoutTrailingBlanks(std::move(target)) + "." + FilterExtension(filter);
  }
  return WithFittedFileName(target);
}

std::string CompleteRepeatedTargetName(const std::string& returned, int filter) {
  std::string target = UpToNul(returned);
  if (AsciiLower(GetExtension(target)) != FilterExtension(filter)) target += "." + FilterExtension(filter);
  return WithFittedFileName(target);
}

bool IsTargetNameTooLong(const std::string& returned, bool repeated) {
  const std::string name = UpToNul(returned);
  // Such a name is the user's own: it is not cut, the user is told.
  return !EveryPartFits(repeated ? name : WithoutTrailingBlanks(name));
}

void menuCrearComprimido_Click(CreateContainerParts& parts) {
  // A container needs pages; with none there is nothing to write.
  if (parts.pages == nullptr || parts.pages->ListCount() == 0) return;
  ConfigStore& store = *parts.store;
  NewContainerChoices& choices = *parts.choices;

  const std::string container = parts.pages->Tag();
  bool container_open = false;
  if (parts.document_kind == 2) {
    const std::optional<bool> there = Asked<bool>(parts.owner, container, [container] { return PathExists(container); });
    if (!there) return;
    container_open = *there;
  }
  // The dialog starts in the first of these that is a folder: it asks off
  // the interface thread, so a remembered folder on a mount that does not
  // answer holds no window.
  std::vector<std::string> start_folders;
  if (container_open) {
    start_folders.push_back(GetFolderPartOrPath(container));
  } else {
    start_folders.push_back(store.Line(CfgLastCreateFolder));
    if (parts.document_kind == 1) start_folders.push_back(store.Line(CfgLastImageDialogFolder));
    const std::string& opened = store.Line(CfgLastOpenedFolder);
    if (!opened.empty()) start_folders.push_back(GetFolderPartOrPath(opened));
  }
  std::erase(start_folders, std::string());

  const std::string& filter_line = store.Line(CfgCreateContainerFilter);
  int initial_filter = filter_line == "2" ? 2 : (filter_line == "1" ? 1 : 0);
  std::string proposal;
  if (container_open) {
    const std::string extension = AsciiLower(GetExtension(container));
    if (extension == "cbr") initial_filter = 2;
    if (extension == "cbz") initial_filter = 1;
    proposal = RemoveExtension(container) + "  ";
  } else if (parts.document_kind == 3) {
    proposal = RemoveExtension(parts.open_pdf_path) + "  ";
  }

  platform::SaveFileDialogResult answer = AskTarget(parts, proposal, initial_filter, start_folders);
  std::string target;
  if (!answer.path.empty()) {
    if (answer.filter_index != initial_filter) {
      store.ChangeLine(CfgCreateContainerFilter, std::to_string(answer.filter_index));
    }
    if (IsTargetNameTooLong(answer.path, false)) {
      ShowNameTooLong(parts.owner, UpToNul(answer.path));
    } else {
      target = CompleteTargetName(answer.path, answer.filter_index);
    }
  }

  std::string final_path;
  while (final_path.empty() && !target.empty()) {
    const std::optional<bool> there = Asked<bool>(parts.owner, target, [target] { return PathExists(target); });
    if (!there) target.clear();
    if (!there || !*there) break;
    if (AskOverwriteFile(target, parts.owner)) {
      final_path = target;
      target = SaveTemporaryPath(target);
      const std::string temporary = target;
      const bool asked =
          Asked<bool>(parts.owner, temporary, [temporary] { return DeleteFileIfExists(temporary); }).has_value();
      if (!asked) target.clear();
      break;
    }
    answer = AskTarget(parts, target, answer.filter_index, start_folders);
    if (!answer.path.empty() && IsTargetNameTooLong(answer.path, true)) {
      ShowNameTooLong(parts.owner, UpToNul(answer.path));
      target.clear();
    } else {
      target = answer.path.empty() ? std::string() : CompleteRepeatedTargetName(answer.path, answer.filter_index);
    }
  }
  // The name the user chose, which the windows show.
  const std::string chosen = final_path.empty() ? target : final_path;

  choices.NewContainerInfoInherited = false;
  if (target.empty()) return;
  store.ChangeLine(CfgLastCreateFolder, GetFolderPartOrPath(target));

  {
    QPointer<frmPassword> dialog = new frmPassword(choices, parts.owner);
    dialog->setWindowTitle(Caption(chosen));
    dialog->exec();
    delete dialog.data();
  }
  if (choices.NewContainerProtection == kProtectionCancelled) return;

  if (parts.document_kind == 2) {
    choices.NewContainerInfoInherited = true;
    choices.NewContainerComment = *parts.open_container_comment;
    choices.NewContainerAuthor = (*parts.open_container_info)[0];
    choices.NewContainerDate = (*parts.open_container_info)[1];
    choices.NewContainerType = (*parts.open_container_info)[2];
  }
  {
    FileInfoDialogParts info{&choices, parts.store, parts.globals, parts.edit, parts.editor};
    QPointer<frmFileInfo> dialog = new frmFileInfo(info, parts.owner);
    dialog->setWindowTitle(Caption(chosen));
    dialog->exec();
    delete dialog.data();
  }
  if (choices.ContainerInfoCancelled) {
    WipeText(choices.NewContainerPassword);
    return;
  }
  *parts.open_container_info = {choices.NewContainerAuthor, choices.NewContainerDate, choices.NewContainerType};
  *parts.open_container_comment = choices.NewContainerComment;

  const bool is_zip = AsciiLower(GetExtension(target)) == "cbz";
  std::string rar_program;
  if (!is_zip) {
    rar_program = FindRarForCommand(parts);
    if (rar_program.empty()) {
      WipeText(choices.NewContainerPassword);
      return;
    }
  }
  StoreCreateArchiveJob(*parts.pages, target, final_path, is_zip, rar_program);
  auto run = parts.run_job;
  QPointer<frmProgressCreateCb> progress = new frmProgressCreateCb(
      [run](frmProgressCreateCb& window) {
        if (run) run(window);
      },
      parts.progress, parts.owner);
  progress->exec();
  delete progress.data();
}

CreateContainerParts ProgramCreateContainerParts(QWidget* owner, ConfigStore& store, const PageListControl& pages,
                                                 const std::array<ContainerBackend*, 4>& backends,
                                                 ProgressCreateHooks progress) {
  CreateContainerParts parts;
  parts.owner = owner;
  parts.store = &store;
  parts.globals = &GetConfigGlobals();
  parts.edit = &GetSlideshowEditGlobals();
  parts.choices = &GetNewContainerChoices();
  parts.document_kind = DocumentKind;
  parts.pages = &pages;
  parts.open_pdf_path = OpenPdfPath;
  OpenedDocumentDetails& details = GetOpenedDocumentDetails();
  parts.open_container_comment = &details.OpenContainerComment;
  parts.open_container_info = &details.OpenContainerInfo;
  QPointer<QWidget> guarded(owner);
  parts.after_file_dialog = [guarded] {
    if (!guarded) return;
    guarded->setEnabled(false);
    QCoreApplication::processEvents();
    if (guarded) guarded->setEnabled(true);
  };
  parts.yield = [] { QCoreApplication::processEvents(); };
  const int page_count = pages.ListCount();
  parts.editor = [page_count](QWidget& dialog) {
    return ShowSlideshowTimesEditor(dialog, GetConfigGlobals(), GetSlideshowEditGlobals(), page_count, nullptr);
  };
  parts.run_job = [backends](frmProgressCreateCb& window) {
    StartCreateArchiveJob(window, ProgramCreateArchiveEnvironment(backends));
  };
  parts.progress = std::move(progress);
  return parts;
}

}  // namespace folivant
