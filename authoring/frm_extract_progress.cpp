/*
 * Runs an extraction job behind a modal window and turns its reports into a label and a growing
 * bar. Showing the window queues Form_Activate, which hands the window to run_; the run then calls
 * IniciarProgreso, one step per further page, and FinalizarProgreso. Steps come through
 * AumentarProgreso when the run shares the interface thread, or through ShowStep when a worker
 * relays them. The enabled state of cmdAceptar doubles as the mark that the run has ended:
 * closing, rejecting and stopping all look at it.
 */
#include "authoring/frm_extract_progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/window_helpers.h"
#include "authoring/job_window_link.h"
#include "platform/form_controls.h"
#include "platform/interface_language.h"
#include "platform/shown_text.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

// From the second page on a long name is shown by its end: names of up to
// 25 characters whole, longer ones as "..." and their last 22.
std::string ShownName(const std::string& name) {
  // Counted as UTF-32, so an accented letter counts once and the cut never splits a character. A
  // name of 30 characters comes out with 25: three dots and its last 22.
  const std::u32string characters = platform::ShownText(name).toStdU32String();
  if (characters.size() < 26) return name;
  return "..." + QString::fromStdU32String(characters.substr(characters.size() - 22)).toStdString();
}

}  // namespace

frmProgressExtract::frmProgressExtract(std::function<void(frmProgressExtract&)> run, bool close_when_done,
                                       bool always_on_top, QWidget* parent)
    : QDialog(parent), run_(std::move(run)), close_when_done_(close_when_done), always_on_top_(always_on_top) {
  setObjectName("frmProgressExtract");
  // A fixed frame with a title and no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(FormPixels(7185, true), FormPixels(2025, false));

  lblProgress = MakeControl<QLabel>(this, "lblProgress", 92, 180, 7000, 615);
  lblProgress->setAttribute(Qt::WA_TranslucentBackground);
  lblProgress->setWordWrap(true);
  lblProgress->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Shape1 = MakeControl<QFrame>(this, "Shape1", 525, 960, kBarWidthTwips, 375);
  Shape1->setStyleSheet("QFrame#Shape1 { border: 2px solid palette(dark); border-radius: 6px; }");
  // Created after Shape1 at the same place, so the fill is drawn over the frame.
  Shape2 = MakeControl<QFrame>(this, "Shape2", 525, 960, kBarWidthTwips, 375);
  Shape2->setStyleSheet("QFrame#Shape2 { background: palette(highlight); border-radius: 6px; }");
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar", 2182, 1560, 1140, 340);
  cmdAceptar->setEnabled(false);
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmProgressExtract::cmdAceptar_Click);
  cmdDetener = MakeControl<QPushButton>(this, "cmdDetener", 3862, 1560, 1140, 340);
  cmdDetener->setAutoDefault(false);
  connect(cmdDetener, &QPushButton::clicked, this, &frmProgressExtract::cmdDetener_Click);

  RegisterLoadedWindow(this);
  Form_Load();
}

frmProgressExtract::~frmProgressExtract() {
  // The link is shared with the worker, which may outlive this window; it is null when the run
  // never called RunOnWorker.
  if (link_) link_->WindowGone();
}

void frmProgressExtract::RunOnWorker(std::shared_ptr<JobWindowLink> link) { link_ = std::move(link); }

void frmProgressExtract::Uploadlanguage() {
  setWindowTitle(QString::fromStdString(Text("FRM1_MENU_EXTRACTTOFOLDER")));
  cmdDetener->setText(QString::fromStdString(Text("STOP")));
  cmdAceptar->setText(QString::fromStdString(Text("OK")));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmProgressExtract::Form_Load() {
  Uploadlanguage();
  if (always_on_top_) GetDesktopWindows().SetStaysOnTop(this, true);
  lblProgress->clear();
  SetFill(1);
}

void frmProgressExtract::showEvent(QShowEvent* event) {
  // The base call comes first, and the zero timer defers the run until control is back in the
  // event loop.
  QDialog::showEvent(event);
  // The run starts once the window is up and its own event loop runs.
  if (!started_) QTimer::singleShot(0, this, &frmProgressExtract::Form_Activate);
}

void frmProgressExtract::Form_Activate() {
  if (started_) return;
  // Set before the run, because the run may process events and bring control back here.
  started_ = true;
  if (run_) run_(*this);
}

void frmProgressExtract::SetFill(double twips) {
  // The fraction is kept here and dropped only for the pixels, so rounding does not add up over
  // many pages. The fill is never narrower than one pixel.
  fill_twips_ = twips;
  Shape2->resize(std::max(1, FormPixels(static_cast<int>(twips), true)), Shape2->height());
}

void frmProgressExtract::ShowLabel(const std::string& name) {
  // The name and the folder are the file system's bytes.
  lblProgress->setText(platform::ShownText(Text("FRMPROGRESOEXTRAER_EXTRACTING") + name +
                                           Text("FRMPROGRESOEXTRAER_TO") + destination_ + " (" +
                                           std::to_string(number_) + "/" + std::to_string(count_) + ")"));
}

void frmProgressExtract::IniciarProgreso(const std::string& a_sNombrePrimerArchivo, int a_iNumeroArchivos,
                                         const std::string& a_sDestino) {
  cmdDetener->setEnabled(true);
  m_bExtraccionCancelada = false;
  count_ = a_iNumeroArchivos;
  destination_ = a_sDestino;
  // With 10 pages a step is 613.5 twips. A count of 0 avoids the division and makes one step fill
  // the bar.
  step_ = count_ > 0 ? static_cast<double>(kBarWidthTwips) / count_ : kBarWidthTwips;
  // The first page is announced here without moving the bar, so the fill shows the pages already
  // done: with 10 pages it stands at 1 + 9 * 613.5 = 5522.5 while the tenth is extracted.
  number_ = 1;
  ShowLabel(a_sNombrePrimerArchivo);
}

void frmProgressExtract::AumentarProgreso(const std::string& a_sNombreArchivo) {
  ShowStep(a_sNombreArchivo);
  repaint();
  // Lets a click on Stop arrive during a run on this thread; the run sees it through
  // ExtraccionCancelada.
  QCoreApplication::processEvents();
}

void frmProgressExtract::ShowStep(const std::string& name) {
  ++number_;
  ShowLabel(ShownName(name));
  // Held at the frame's width, so more steps than announced cannot push the fill past it.
  SetFill(fill_twips_ + step_ >= kBarWidthTwips ? kBarWidthTwips : fill_twips_ + step_);
}

void frmProgressExtract::FinalizarProgreso(bool b_error, int reason) {
  std::string result = b_error ? Text("FRMPROGRESOEXTRAER_NOTALLCOPIED") : Text("FRMPROGRESOEXTRAER_ALLCOPIED") + destination_;
  if (b_error && reason != 0) result += ": " + platform::ReasonText(reason) + ".";
  lblProgress->setText(platform::ShownText(result));
  cmdDetener->setEnabled(false);
  SetFill(kBarWidthTwips);
  // An error keeps the window open even with close_when_done_, so that the message can be read.
  if (b_error || !close_when_done_) {
    cmdAceptar->setEnabled(true);
    cmdAceptar->setFocus(Qt::OtherFocusReason);
  } else {
    PauseBusy(0.1f);
    cmdAceptar_Click();
  }
}

void frmProgressExtract::cmdDetener_Click() {
  m_bExtraccionCancelada = true;
  SetFill(kBarWidthTwips);
  // Without a worker only the flag is set, and the window stays until the run itself reports its
  // end.
  if (!link_ || cmdAceptar->isEnabled()) return;
  // The worker may be held by the destination's mount for long: the window
  // does not wait for it. It ends after the page in hand once it goes on.
  link_->Cancel();
  UnregisterLoadedWindow(this);
  // Calls the base directly, since this class's reject() does nothing while OK is disabled.
  QDialog::reject();
}

void frmProgressExtract::cmdAceptar_Click() {
  cmdAceptar->setEnabled(true);  // marks the window as closable
  UnregisterLoadedWindow(this);
  accept();
}

void frmProgressExtract::keyPressEvent(QKeyEvent* event) {
  if (!ProgressWindowKey(*this, *event, *cmdAceptar, [this] { cmdAceptar_Click(); })) QDialog::keyPressEvent(event);
}

void frmProgressExtract::closeEvent(QCloseEvent* event) {
  if (!cmdAceptar->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void frmProgressExtract::reject() {
  // QDialog turns Escape into reject(), so the key is held back here during the run.
  if (cmdAceptar->isEnabled()) QDialog::reject();
}

}  // namespace folivant
