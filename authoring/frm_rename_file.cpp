#include "authoring/frm_rename_file.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "app/document_state.h"
#include "app/manage_files.h"
#include "authoring/rename_dialog_names.h"
#include "containers/page_list_control.h"
#include "platform/answering/asked_with_escape.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
using platform::GetFileNamePart;
using platform::RemoveExtension;

namespace {

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// What asking to rename a page file found.
struct PageRenamed {
  bool source_there = false;
  int code = kRenameFailed;
  int error = 0;  // why it failed (kRenameFailed)
};

// ShellRenameFile without its box, on a worker: the code, and in `error`
// why a rename tried failed, for the box the window shows.
int RenameReportingError(const std::string& folder, const std::string& old_name, const std::string& new_name,
                         int& error) {
  errno = 0;
  const int code = ShellRenameFile(nullptr, folder, old_name, new_name, false, true);
  error = errno != 0 ? errno : EIO;
  return code;
}

// The box ShellRenameFile shows for a rename that failed.
void ShowRenameError(QWidget* owner, const std::string& source, int error) {
  platform::ShowMessageBox(Text("MSGBOX_ERRORRENAMINGFILE").toStdString(),
                           Text("MSGBOX_CANNOTRENAME").toStdString() + " \"" + source + "\": " +
                               platform::ReasonText(error) + ".",
                           platform::MsgIcon::Critical, platform::MsgButtons::Ok, owner);
}

bool OwnerAlwaysOnTop(const QWidget* owner) {
  const QAction* item = owner ? owner->findChild<QAction*>("mnuSiempreEncima") : nullptr;
  return item != nullptr && item->isChecked();
}

// Characters Windows-style file names cannot hold; typing them does nothing.
bool IsRefusedTypedCharacter(const QString& text) {
  return text.size() == 1 && QStringLiteral("\\/*:\"|<>?").contains(text.front());
}

template <typename W>
W* MakeNamed(QWidget* parent, const char* name) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

}  // namespace

RenameDialogShared& RenameShared() {
  static RenameDialogShared shared;
  return shared;
}

frmRenameFile::frmRenameFile(QWidget* owner, RenameDialogShared& shared, RenamePageContext context)
    : QDialog(owner),
      shared_(shared),
      context_(std::move(context)),
      owner_(owner),
      yield_([] { QCoreApplication::processEvents(); }) {
  setObjectName("frmRenameFile");
  // A fixed frame without system buttons: OK, Cancel or Escape close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  lblOldName = MakeNamed<QLabel>(this, "lblOldName");
  lblOldName->setAlignment(Qt::AlignCenter);
  lblOldName->setAttribute(Qt::WA_TranslucentBackground);
  lblOldName->setWordWrap(true);
  lblOldName->setMinimumWidth(300);

  Image1 = MakeNamed<QLabel>(this, "Image1");
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));

  txtNewName = MakeNamed<QLineEdit>(this, "txtNewName");
  txtNewName->setMaxLength(kMaxNameCharacters);
  txtNewName->installEventFilter(this);

  cmdAceptar = MakeNamed<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmRenameFile::cmdAceptar_Click);
  cmdCancelar = MakeNamed<QPushButton>(this, "cmdCancelar");
  cmdCancelar->setAutoDefault(false);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmRenameFile::cmdCancelar_Click);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAceptar);
  buttons->addWidget(cmdCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblOldName);
  layout->addWidget(Image1);
  layout->addWidget(txtNewName);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  RegisterLoadedWindow(this);
  Form_Load();
}

void frmRenameFile::Form_Load() {
  shared_.RenameAccepted = false;
  if (!shared_.RenameFromLibrary) {
    // The page modes rename loose picture files only, and only a page the
    // list holds.
    const bool pictures = context_.document_kind == kDocumentImages && context_.pages != nullptr;
    const bool page_known = shared_.RenameAllPages ||
                            (pictures && shared_.RenamePageIndex >= 0 &&
                             shared_.RenamePageIndex < context_.pages->ListCount());
    if (!pictures || !page_known) {
      closed_at_load_ = true;
      return;
    }
  }
  Uploadlanguage();
  setWindowFlag(Qt::WindowStaysOnTopHint, OwnerAlwaysOnTop(owner_));

  std::string old_name;
  if (shared_.RenameFromLibrary) {
    old_name = shared_.RenameSourceName;
  } else if (shared_.RenameAllPages) {
    txtNewName->clear();
    return;
  } else {
    old_name = RemoveExtension(GetFileNamePart(context_.pages->List(shared_.RenamePageIndex)));
  }
  // The name box keeps the old name's bytes: OK on the name as offered
  // renames nothing, and an edit keeps the bytes of the parts left alone,
  // whatever the name's bytes are.
  lblOldName->setText(platform::ShownText(old_name));
  platform::ShowBytes(txtNewName, old_name);
  txtNewName->selectAll();
}

void frmRenameFile::Uploadlanguage() {
  const bool all_pages = !shared_.RenameFromLibrary && shared_.RenameAllPages;
  setWindowTitle(Text(all_pages ? "FRM1_MENULISTFPRENAMEALL" : "FRM1_MENULISTFPRENAME"));
  if (all_pages) lblOldName->setText(Text("RENAMEALLSUFFIX"));
  cmdAceptar->setText(Text("OK"));
  cmdCancelar->setText(Text("CANCEL"));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : {static_cast<QWidget*>(lblOldName), static_cast<QWidget*>(Image1),
                             static_cast<QWidget*>(txtNewName), static_cast<QWidget*>(cmdAceptar),
                             static_cast<QWidget*>(cmdCancelar)}) {
      resources->SetCommonFont(*control);
    }
  }
}

void frmRenameFile::EnableInput() {
  cmdAceptar->setEnabled(true);
  txtNewName->setEnabled(true);
}

void frmRenameFile::RefuseName() {
  EnableInput();
  QApplication::beep();
  txtNewName->selectAll();
  txtNewName->setFocus(Qt::OtherFocusReason);
}

void frmRenameFile::CloseAfterOk() { QDialog::done(QDialog::Accepted); }

void frmRenameFile::RenewListAndCaption() {
  if (context_.renew_list_and_caption) context_.renew_list_and_caption();
}

void frmRenameFile::cmdAceptar_Click() {
  // The run keeps OK disabled; Enter in the name box cannot start a second.
  if (!cmdAceptar->isEnabled() || !txtNewName->isEnabled()) return;
  const std::string typed = platform::FieldBytes(txtNewName);
  if (shared_.RenameFromLibrary && !typed.empty() && !IsUsableFileName(typed)) {
    RefuseName();
    return;
  }
  shared_.RenameAccepted = true;
  shared_.RenamedFileName = typed;
  stop_ = false;
  cmdAceptar->setEnabled(false);
  txtNewName->setEnabled(false);

  if (shared_.RenameFromLibrary) {
    CloseAfterOk();
  } else if (shared_.RenameAllPages) {
    RenameAll();
  } else {
    RenameSinglePage();
  }
}

void frmRenameFile::RenameSinglePage() {
  const std::string typed = platform::FieldBytes(txtNewName);
  if (typed.empty()) {
    EnableInput();
    return;
  }
  PageListControl& pages = *context_.pages;
  const int index = shared_.RenamePageIndex;
  const std::string source = pages.List(index);
  const PageFileParts parts = SplitPageFile(source);
  // The user edits the base name only; a typed extension is part of it.
  const std::string new_name = WithPageExtension(typed, parts.extension);
  if (!IsUsableFileName(new_name)) {
    RefuseName();
    return;
  }
  // Whether the page's file is there, and the rename, are asked off the
  // interface thread: a page on a mount that does not answer holds no
  // window. A rename given up before it began is not made later.
  const auto given_up = std::make_shared<std::atomic<bool>>(false);
  const std::string folder = parts.folder;
  const std::string old_name = parts.name;
  const QPointer<frmRenameFile> self(this);
  const platform::Answer<PageRenamed> answer =
      platform::AskedWithEscape<PageRenamed>(this, Text("ERROR").toStdString(), source, [source, folder, old_name, new_name, given_up] {
        PageRenamed renamed;
        renamed.source_there = PathExists(source);
        if (!renamed.source_there || *given_up) return renamed;
        renamed.code = RenameReportingError(folder, old_name, new_name, renamed.error);
        return renamed;
      });
  if (!answer.value) {
    *given_up = true;
    if (!self) return;
    // Not answering: said, and the name may be tried again; Escape: the
    // window is cancelled, as Escape does.
    if (answer.DoesNotAnswer()) {
      EnableInput();
    } else {
      cmdCancelar_Click();
    }
    return;
  }
  // A page whose file has gone is told as such: the rename would give the
  // same answer as for a new name that exists already.
  if (!answer.value->source_there) {
    ShowRenameError(this, source, ENOENT);
    CloseAfterOk();
    return;
  }
  if (answer.value->code == kRenameFailed) ShowRenameError(this, source, answer.value->error);
  switch (answer.value->code) {
    case kRenameDone:
      pages.RemoveItem(index);
      pages.InsertItem(index, parts.folder + new_name);
      RenewListAndCaption();
      CloseAfterOk();
      return;
    case kRenameNotAttempted:
      platform::ShowMessageBox(Text("ERROR").toStdString(),
                               Text("FRMMSGBOX_RENAMEDFILEALREDYEXIST").toStdString(),
                               platform::MsgIcon::Critical, platform::MsgButtons::Ok, this);
      EnableInput();
      txtNewName->setFocus(Qt::OtherFocusReason);
      return;
    default:
      CloseAfterOk();
      return;
  }
}

void frmRenameFile::RenameAll() {
  const std::string prefix = platform::FieldBytes(txtNewName);
  PageListControl& pages = *context_.pages;
  // Every name is checked before the first rename, so a refused prefix
  // leaves the book as it was rather than half renamed.
  if (!AllPagesNamesUsable(pages, prefix)) {
    RefuseName();
    return;
  }
  const QPointer<frmRenameFile> self(this);
  // The window may be gone after a yield: nothing of it is touched then.
  const std::function<void()> yield = yield_;
  const std::function<void()> renew = context_.renew_list_and_caption;
  const AllPagesRenameResult result = RenameAllPageFiles(
      pages, prefix,
      [self, &yield](int page_number, int page_count, const std::string& new_name) {
        if (!self) return false;
        self->lblOldName->setText(platform::ShownText(new_name) +
                                  QStringLiteral(" (%1/%2)").arg(page_number).arg(page_count));
        yield();
        return self && !self->stop_;
      },
      [self](const std::string& folder, const std::string& old_name, const std::string& new_name) {
        if (!self) return kRenameFailed;
        // Off the interface thread; one that does not answer, or is given
        // up with Escape, stops the run there.
        const platform::Answer<std::pair<int, int>> answer = platform::AskedWithEscape<std::pair<int, int>>(
            self.data(), Text("ERROR").toStdString(), folder + old_name, [folder, old_name, new_name] {
              int error = 0;
              const int code = RenameReportingError(folder, old_name, new_name, error);
              return std::pair{code, error};
            });
        if (!answer.value) {
          if (self) self->stop_ = true;
          return kRenameFailed;
        }
        if (answer.value->first == kRenameFailed && self) {
          ShowRenameError(self.data(), folder + old_name, answer.value->second);
        }
        return answer.value->first;
      });

  if (result.stopped) {
    // Cancel closed the window (or a rename that did not answer, or was
    // given up, stopped the run: it closes as Cancel does); the pages
    // renamed so far keep their new names, and the side list and caption
    // are brought in line with them.
    if (self && self->isVisible()) self->cmdCancelar_Click();
    if (renew) renew();
    return;
  }
  if (result.some_names_existed) {
    platform::ShowMessageBox(Text("ERROR").toStdString(),
                             Text("FRMMSGBOX_SOMERENAMEDFILEALREDYEXIST").toStdString(),
                             platform::MsgIcon::Critical, platform::MsgButtons::Ok, self.data());
  }
  if (renew) renew();
  if (self) self->CloseAfterOk();
}

void frmRenameFile::cmdCancelar_Click() {
  EnableInput();
  stop_ = true;
  QDialog::done(QDialog::Rejected);
}

void frmRenameFile::reject() { cmdCancelar_Click(); }

bool frmRenameFile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtNewName && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      cmdAceptar_Click();
      return true;
    }
    if (IsRefusedTypedCharacter(key->text())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmRenameFile::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    cmdCancelar_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmRenameFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (txtNewName->isEnabled()) txtNewName->setFocus(Qt::ActiveWindowFocusReason);
}

void ShowRenameDialog(QWidget& owner, PageListControl& pages, int document_kind, bool rename_all,
                      int page_index, std::function<void()> renew_list_and_caption) {
  RenameDialogShared& shared = RenameShared();
  shared.RenameFromLibrary = false;
  shared.RenameAllPages = rename_all;
  shared.RenamePageIndex = page_index;
  frmRenameFile dialog(&owner, shared, RenamePageContext{&pages, document_kind, std::move(renew_list_and_caption)});
  if (dialog.ClosedAtLoad()) return;
  dialog.exec();
}

bool ShowLibraryRenameDialog(QWidget& owner, const std::string& source_name, std::string& new_name) {
  RenameDialogShared& shared = RenameShared();
  shared.RenameFromLibrary = true;
  shared.RenameSourceName = source_name;
  bool accepted = false;
  {
    frmRenameFile dialog(&owner, shared, {});
    dialog.exec();
    accepted = shared.RenameAccepted;
  }
  shared.RenameFromLibrary = false;
  if (accepted) new_name = shared.RenamedFileName;
  return accepted;
}

}  // namespace folivant
