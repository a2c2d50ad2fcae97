/*
 * Drives one creation run from the window's first showing to its result. Showing the window queues
 * the start; the run then either works inside that call and reports through the progress methods,
 * or hands over a link through RunOnWorker and ends later through RunEnded. closable_ and the
 * enabled state of OK together decide whether the user may close the window, while a failure, or
 * Cancel during a worker's run, closes it directly.
 */
#include "authoring/frm_progress_create_cb.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "authoring/job_window_link.h"
#include "platform/form_controls.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/regular_file.h"
#include "platform/shown_text.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

bool CreatedContainerOpens(const std::string& archive) {
  if (archive.empty()) return false;
  const std::string path = WithoutPartialMark(archive);
  // The fault check comes first, so a fault reported for this path counts as not opening and the
  // file is not tried.
  return platform::CheckFsFault(platform::FsOp::Open, path) == 0 && platform::OpenRegularFile(path).ok();
}

std::string WithoutPartialMark(const std::string& path) {
  static constexpr std::string_view kMark = ".fltmp";
  std::string result = path;
  // The whole path is searched, folder names included, and the search goes on from the place of
  // the cut. For example, book.fltmp.cbz becomes book.cbz.
  for (std::size_t at = result.find(kMark); at != std::string::npos; at = result.find(kMark, at)) {
    result.erase(at, kMark.size());
  }
  return result;
}

frmProgressCreateCb::frmProgressCreateCb(std::function<void(frmProgressCreateCb&)> run, ProgressCreateHooks hooks,
                                         QWidget* owner)
    : QDialog(owner), run_(std::move(run)), hooks_(std::move(hooks)) {
  setObjectName("frmProgressCreateCb");
  SetFixedDialogFrame(*this);
  SetFixedTwipsSize(this, 7185, 2025);

  LblCreating = MakeControl<QLabel>(this, "LblCreating", 92, 180, 7000, 260);
  LblCreating->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  lblProgress = MakeControl<QLabel>(this, "lblProgress", 92, 580, 7000, 260);
  lblProgress->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  // File names go into these labels; plain text keeps a name that looks like markup from being
  // rendered as such.
  for (QLabel* label : {LblCreating, lblProgress}) label->setTextFormat(Qt::PlainText);
  Shape1 = MakeControl<QFrame>(this, "Shape1", 525, 960, kBarWidthTwips, 375);
  Shape1->setStyleSheet("QFrame#Shape1 { border: 2px solid palette(dark); border-radius: 6px; }");
  Shape2 = MakeControl<QFrame>(this, "Shape2", 525, 960, kBarWidthTwips, 375);
  Shape2->setStyleSheet("QFrame#Shape2 { background: palette(highlight); border-radius: 6px; }");
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  PlaceControl(cmdAceptar, 2182, 1560, 1140, 340);
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 3862, 1560, 1140, 340);
  // OK waits for the end of the run.
  cmdAceptar->setEnabled(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmProgressCreateCb::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmProgressCreateCb::cmdCancelar_Click);

  RegisterLoadedWindow(this);
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  LblCreating->clear();
  lblProgress->clear();
  SetFill(1);
}

frmProgressCreateCb::~frmProgressCreateCb() {
  if (link_) link_->WindowGone();
}

void frmProgressCreateCb::Uploadlanguage() {
  setWindowTitle(platform::ShownText(Text("FRMCREATEFILE_TITLE")));
  cmdAceptar->setText(platform::ShownText(Text("OK")));
  cmdCancelar->setText(platform::ShownText(Text("CANCEL")));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmProgressCreateCb::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The run starts once the window is up and its own event loop runs.
  if (!started_) QTimer::singleShot(0, this, &frmProgressCreateCb::Form_Activate);
}

// Showing the window twice before the start can queue this call twice; started_ lets only the
// first one run the job.
void frmProgressCreateCb::Form_Activate() {
  if (started_) return;
  started_ = true;
  closable_ = false;
  // The run yields to the event loop; its owner may close meanwhile.
  QPointer<frmProgressCreateCb> self(this);
  if (run_) run_(*this);
  // With a link the run is still going on the worker, and RunEnded calls AfterRun later. A window
  // destroyed during the run must not be touched at all.
  if (!self || link_) return;
  AfterRun();
}

void frmProgressCreateCb::AfterRun() {
  // Whatever way the run ended, the window can be closed now.
  closable_ = true;
  // OK still disabled means the run returned without showing a result. A window already hidden, as
  // after UnloadForFailure, keeps its buttons as they are.
  if (!cmdAceptar->isEnabled() && isVisible()) {
    cmdAceptar->setEnabled(true);
    cmdCancelar->setEnabled(false);
  }
}

void frmProgressCreateCb::RunOnWorker(std::shared_ptr<JobWindowLink> link) { link_ = std::move(link); }

void frmProgressCreateCb::RunEnded(bool unload) {
  // Cancel or UnloadForFailure has already closed the window in this case, so a late end from the
  // worker changes nothing.
  if (closable_) return;
  if (unload) {
    UnloadForFailure();
    return;
  }
  AfterRun();
}

std::string frmProgressCreateCb::ShownName() const { return WithoutPartialMark(GetFileNamePart(archive_)); }

void frmProgressCreateCb::ShowCounter() {
  LblCreating->setText(platform::ShownText(Text("FRMCREATEFILE_CREATING") + ShownName() + " (" +
                                           std::to_string(number_) + "/" + std::to_string(count_) + ")"));
}

void frmProgressCreateCb::SetFill(double twips) {
  fill_twips_ = twips;
  // At least one pixel stays visible. fill_twips_ keeps the fraction that the pixel width drops,
  // so rounding does not add up over many pages.
  Shape2->resize(std::max(1, FormPixels(static_cast<int>(twips), true)), Shape2->height());
}

void frmProgressCreateCb::IniciarProgreso(const std::string& a_sNombreArchivoDestino,
                                          const std::string& a_sNombrePrimerArchivo, int a_iNumeroArchivos) {
  cmdAceptar->setEnabled(false);
  cmdCancelar->setEnabled(true);
  m_bCreacionCancelada = false;
  archive_ = a_sNombreArchivoDestino;
  count_ = a_iNumeroArchivos;
  number_ = 1;
  // The writer never starts a run without pages; a count of 0 moves nothing.
  step_ = count_ > 0 ? static_cast<double>(kBarWidthTwips) / count_ : 0;
  ShowCounter();
  lblProgress->setText(platform::ShownText(Text("FRMCREATEFILE_ADDING") + a_sNombrePrimerArchivo));
}

void frmProgressCreateCb::AumentarProgreso(const std::string& a_sNombreArchivo) {
  ShowStep(a_sNombreArchivo);
  // Lets a click on Cancel arrive while the run holds this thread; the run can then see it through
  // CreacionCancelada. The window may be destroyed in here, so nothing of it is used afterwards.
  QCoreApplication::processEvents();
}

void frmProgressCreateCb::ShowStep(const std::string& name) {
  ++number_;
  ShowCounter();
  lblProgress->setText(platform::ShownText(Text("FRMCREATEFILE_ADDING") + name));
  // With 10 pages step_ is 6135 / 10 = 613.5: the first step takes the fill from 1 to 614.5, and a
  // tenth would reach 6136, so it is held at 6135.
  SetFill(fill_twips_ + step_ >= kBarWidthTwips ? kBarWidthTwips : fill_twips_ + step_);
}

void frmProgressCreateCb::FinalizarProgreso(bool b_error) {
  ShowResult(b_error, !b_error && CreatedContainerOpens(archive_));
}

void frmProgressCreateCb::ShowResult(bool b_error, bool opens) {
  SetFill(kBarWidthTwips);
  lblProgress->clear();
  cmdAceptar->setEnabled(true);
  cmdAceptar->setFocus(Qt::OtherFocusReason);
  cmdCancelar->setEnabled(false);
  // Tested before success, so a cancelled run is neither added to the recent list nor counted,
  // even if its file opens.
  if (m_bCreacionCancelada) {
    LblCreating->setText(platform::ShownText(Text("FRMCREATEFILE_CANCELLEDBYUSER")));
    return;
  }
  const std::string created = WithoutPartialMark(archive_);
  if (!b_error && !archive_.empty() && opens) {
    LblCreating->setText(platform::ShownText(ShownName() + Text("FRMCREATEFILE_CREATED")));
    if (hooks_.add_recent) hooks_.add_recent(created);
    if (hooks_.containers_created != nullptr) ++*hooks_.containers_created;
    return;
  }
  LblCreating->setText(platform::ShownText(Text("FRMCREATEFILE_ERROR") + ShownName()));
}

// closable_ is set first so that a later RunEnded returns at once. QDialog::reject is called by
// name because this class's own version refuses while OK is disabled.
void frmProgressCreateCb::UnloadForFailure() {
  closable_ = true;
  UnregisterLoadedWindow(this);
  QDialog::reject();
}

void frmProgressCreateCb::cmdCancelar_Click() {
  m_bCreacionCancelada = true;
  SetFill(kBarWidthTwips);
  // Without a link, Cancel only raises the flag and fills the bar; the run has to read the flag,
  // and the window stays open until it has ended.
  if (!link_ || closable_) return;
  // The worker may be held by the target's mount for long: the window does
  // not wait for it. It stops, and removes what it wrote, once it goes on.
  link_->Cancel();
  closable_ = true;
  UnregisterLoadedWindow(this);
  QDialog::reject();
}

void frmProgressCreateCb::cmdAceptar_Click() {
  // ShowResult enables OK before the run has returned, so a click in between is ignored until
  // AfterRun sets closable_.
  if (!closable_) return;
  UnregisterLoadedWindow(this);
  accept();
}

void frmProgressCreateCb::keyPressEvent(QKeyEvent* event) {
  // While the run goes on Esc is Cancel, as the one button then enabled.
  if (event->key() == Qt::Key_Escape && !cmdAceptar->isEnabled() && cmdCancelar->isEnabled()) {
    event->accept();
    cmdCancelar_Click();
    return;
  }
  if (!ProgressWindowKey(*this, *event, *cmdAceptar, [this] { cmdAceptar_Click(); })) QDialog::keyPressEvent(event);
}

void frmProgressCreateCb::closeEvent(QCloseEvent* event) {
  // Both tests are needed: closable_ is true before the run starts, when OK is still disabled, and
  // OK can be enabled while the run has not yet returned.
  if (!closable_ || !cmdAceptar->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void frmProgressCreateCb::reject() {
  if (closable_ && cmdAceptar->isEnabled()) QDialog::reject();
}

}  // namespace folivant
