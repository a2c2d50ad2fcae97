/*
 * Runs one print job on the window's own thread and shows its progress. Showing the window queues
 * Form_Activate, which calls the stored job once and hands it this window as its PrintProgress.
 * The job reports through IniciarProgreso, AumentarProgreso and FinalizarProgreso, and can learn
 * of a cancel from ImpresionCancelada. Until the job returns, job_done_ is false and both ways of
 * closing are refused; then the window accepts itself.
 */
#include "printing/frm_progress_print.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/window_helpers.h"
#include "platform/form_controls.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

frmProgressPrint::frmProgressPrint(std::function<void(frmProgressPrint&)> run, bool always_on_top, QWidget* parent)
    : QDialog(parent), run_(std::move(run)), always_on_top_(always_on_top) {
  setObjectName("frmProgressPrint");
  // A fixed frame with a title and no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(FormPixels(7185, true), FormPixels(2025, false));
  lblProgress = MakeControl<QLabel>(this, "lblProgress", 90, 330, 7005, 495);
  lblProgress->setAttribute(Qt::WA_TranslucentBackground);
  lblProgress->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Shape1 = MakeControl<QFrame>(this, "Shape1", 525, 960, kBarWidthTwips, 375);
  Shape1->setStyleSheet("QFrame#Shape1 { border: 2px solid palette(dark); border-radius: 6px; }");
  // Created after Shape1 at the same place, so it is painted over the frame. The width given here
  // lasts only until Form_Load calls SetFill(1).
  Shape2 = MakeControl<QFrame>(this, "Shape2", 525, 960, 3015, 375);
  Shape2->setStyleSheet("QFrame#Shape2 { background: palette(highlight); border-radius: 6px; }");
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar", 3022, 1560, 1140, 340);
  // Keeps Enter from pressing Cancel by way of the dialog's default button.
  cmdCancelar->setAutoDefault(false);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmProgressPrint::cmdCancelar_Click);
  RegisterLoadedWindow(this);
  Form_Load();
}

void frmProgressPrint::Uploadlanguage() {
  setWindowTitle(QString::fromStdString(Text("FRMPROGRESOIMPRESION_TITLE")));
  cmdCancelar->setText(QString::fromStdString(Text("CANCEL")));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmProgressPrint::Form_Load() {
  Uploadlanguage();
  GetDesktopWindows().SetStaysOnTop(this, always_on_top_);
  lblProgress->clear();
  SetFill(1);
}

void frmProgressPrint::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The job starts once the window is up and its own event loop runs.
  if (!m_bJobStarted) QTimer::singleShot(0, this, &frmProgressPrint::Form_Activate);
}

void frmProgressPrint::Form_Activate() {
  if (m_bJobStarted) return;
  // Set before the job runs, because the job handles events through AumentarProgreso and a second
  // queued activation could arrive in the middle of it.
  m_bJobStarted = true;
  // Events handled during the job may destroy this window; after that no member may be touched.
  QPointer<frmProgressPrint> alive(this);
  if (run_) run_(*this);
  if (!alive) return;
  // Must come before accept, since closeEvent and reject refuse to close while this is false.
  job_done_ = true;
  UnregisterLoadedWindow(this);
  accept();
}

// The exact twips are kept in fill_twips_ and only the drawn width is rounded, so rounding errors
// do not add up over many pages. The drawn bar is at least one pixel wide.
void frmProgressPrint::SetFill(double twips) {
  fill_twips_ = twips;
  Shape2->resize(std::max(1, FormPixels(static_cast<int>(twips), true)), Shape2->height());
}

void frmProgressPrint::ShowText(const std::string& name) {
  lblProgress->setText(QString::fromStdString(Text("FRMPROGRESOIMPRESION_SENDINGTOPRINTER") + name + " (" +
                                              std::to_string(m_iCount) + "/" + std::to_string(m_iTotal) + ")"));
}

void frmProgressPrint::IniciarProgreso(const std::string& a_sNombrePrimerArchivo, int a_iNumeroArchivos) {
  cmdCancelar->setEnabled(true);
  m_bImpresionCancelada = false;
  m_iTotal = a_iNumeroArchivos;
  const float frame_width = static_cast<float>(kBarWidthTwips);
  // Four files give steps of 6135 / 4 = 1533.75 twips. With no files the step is the whole bar,
  // which avoids a division by zero.
  m_dStep = a_iNumeroArchivos > 0 ? static_cast<double>(frame_width / a_iNumeroArchivos) : frame_width;
  // Counting starts at 1 because the first file is already the one being named.
  m_iCount = 1;
  ShowText(a_sNombrePrimerArchivo);
}

void frmProgressPrint::AumentarProgreso(const std::string& a_sNombreArchivo) {
  ++m_iCount;
  ShowText(a_sNombreArchivo);
  // With four files the bar goes from 1 to 1534.75, 3068.5 and 4602.25 in three calls;
  // FinalizarProgreso fills the rest. The sum is capped at the frame width.
  if (static_cast<float>(fill_twips_ + m_dStep) >= static_cast<float>(kBarWidthTwips)) {
    SetFill(kBarWidthTwips);
  } else {
    SetFill(fill_twips_ + m_dStep);
  }
  // The job occupies this thread, so the window repaints and receives a click on Cancel here.
  QCoreApplication::processEvents();
}

void frmProgressPrint::FinalizarProgreso(bool) { SetFill(kBarWidthTwips); }

// Only raises the flag and fills the bar. The window stays until the job returns.
void frmProgressPrint::cmdCancelar_Click() {
  m_bImpresionCancelada = true;
  SetFill(kBarWidthTwips);
}

void frmProgressPrint::keyPressEvent(QKeyEvent* event) {
  // No key of its own: Escape and Enter do nothing here.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmProgressPrint::closeEvent(QCloseEvent* event) {
  if (!job_done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void frmProgressPrint::reject() {
  // Companion to the check in closeEvent: reject can be called without a close event.
  if (job_done_) QDialog::reject();
}

}  // namespace folivant
