/*
 * Runs a job inside a modal window while showing how far it has come. showEvent posts
 * Form_Activate, which runs the job on the window's own thread and closes the window after it. The
 * job reports through the progress methods, which process pending events so that Cancel and Esc
 * work meanwhile. Stopping only sets the caller's flag and emits StopAsked; the job has to test
 * the flag itself.
 */
#include "library/frm_progress_search_cb.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/window_helpers.h"
#include "platform/form_controls.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {

// `stopped` is kept as a reference, so the caller's flag must outlive the window.
frmProgressSearchCb::frmProgressSearchCb(std::function<void(frmProgressSearchCb&)> job, bool& stopped,
                                         bool always_on_top, QWidget* parent)
    : QDialog(parent), job_(std::move(job)), stopped_(stopped) {
  setObjectName("frmProgressSearchCb");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  SetFixedTwipsSize(this, 7185, 1260);
  Shape1 = MakeControl<QFrame>(this, "Shape1");
  Shape1->setFrameShape(QFrame::Box);
  PlaceControl(Shape1, 120, 240, 5280, 375);
  Shape2 = MakeControl<QFrame>(this, "Shape2");
  Shape2->setAutoFillBackground(true);
  QPalette bar = Shape2->palette();
  bar.setColor(QPalette::Window, QColor(0, 0, 128));
  Shape2->setPalette(bar);
  cmdDetener = MakeControl<QPushButton>(this, "cmdDetener");
  cmdDetener->setAutoDefault(false);
  PlaceControl(cmdDetener, 5640, 240, 1335, 375);
  connect(cmdDetener, &QPushButton::clicked, this, &frmProgressSearchCb::cmdDetener_Click);
  RegisterLoadedWindow(this);

  // Form_Load.
  Uploadlanguage();
  ProgressActivated = false;
  if (always_on_top) GetDesktopWindows().SetStaysOnTop(this, true);
  // The bar takes its place from Shape1, which must be placed by now; the progress methods change
  // only its width.
  Shape2->setGeometry(Shape1->x(), Shape1->y(), 1, Shape1->height());
}

void frmProgressSearchCb::Uploadlanguage() {
  setWindowTitle(QString::fromStdString(LanguageCatalogue().GetString("FRM1_MENU_SEARCH")));
  cmdDetener->setText(QString::fromStdString(LanguageCatalogue().GetString("CANCEL")));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmProgressSearchCb::Yield() { QCoreApplication::processEvents(); }

void frmProgressSearchCb::IniciarProgreso() {
  cmdDetener->setEnabled(true);
  Shape2->resize(1, Shape2->height());
  Yield();
}

void frmProgressSearchCb::SetProgreso(double fraction) {
  // The bar never gets narrower than one pixel. In a 300-pixel frame 0.1 gives 30 pixels and 0
  // gives 1.
  Shape2->resize(std::max(1, static_cast<int>(Shape1->width() * fraction)), Shape2->height());
  repaint();
  Yield();
}

void frmProgressSearchCb::FinalizarProgreso() {
  cmdDetener->setEnabled(false);
  Shape2->resize(Shape1->width(), Shape2->height());
  Yield();
}

int frmProgressSearchCb::BarWidth() const { return Shape2->width(); }

void frmProgressSearchCb::cmdDetener_Click() {
  stopped_ = true;
  emit StopAsked();
}

void frmProgressSearchCb::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The job runs once the window is on screen, from the event loop of its
  // modal run.
  QTimer::singleShot(0, this, &frmProgressSearchCb::Form_Activate);
}

void frmProgressSearchCb::Form_Activate() {
  // The job processes events, which may destroy the window; the pointer then turns null and no
  // member is touched afterwards.
  QPointer<frmProgressSearchCb> alive(this);
  if (!ProgressActivated) {
    // Set before the job starts, since a second showing during its event processing must not start
    // it again.
    ProgressActivated = true;
    if (job_) job_(*this);
  }
  if (!alive) return;
  finished_ = true;
  done(QDialog::Accepted);
}

void frmProgressSearchCb::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cmdDetener_Click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmProgressSearchCb::reject() {
  // Until the job has returned, a request to close becomes a request to stop; Form_Activate closes
  // the window afterwards.
  if (finished_) {
    QDialog::reject();
    return;
  }
  cmdDetener_Click();
}

}  // namespace folivant
