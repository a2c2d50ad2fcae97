#pragma once
// frmProgressExtract: the modal window that runs the stored extraction job
// at its first activation, shows which page is being extracted with a bar,
// lets the user stop the run and reports the result.
//
// While the run goes on the window cannot be closed: it has no close box,
// OK is disabled and Escape is ignored. After the run OK (or Escape) closes
// it; with "close when done" and no error it closes by itself 0.1 s after
// the last page.
//
// The program's run writes on a worker (StartExtractJob): the window then
// stays answering whatever the destination's mount does, shows what the
// worker relays, and Stop closes it at once; the worker ends after the page
// in hand, whenever its mount lets it go on.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "authoring/page_extraction_engine.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

class JobWindowLink;

class frmProgressExtract : public QDialog, public ExtractionProgress {
  Q_OBJECT

 public:
  // `run` is called once, at the first activation, with this window as the
  // progress of the run (RunExtractJob). `close_when_done` is the job's
  // ExtractRequestCloseWhenDone; `always_on_top` the main window's
  // mnuSiempreEncima tick.
  frmProgressExtract(std::function<void(frmProgressExtract&)> run, bool close_when_done, bool always_on_top,
                     QWidget* parent = nullptr);
  // A worker still writing learns that the window is gone.
  ~frmProgressExtract() override;

  Q_INVOKABLE void Uploadlanguage();

  void IniciarProgreso(const std::string& a_sNombrePrimerArchivo, int a_iNumeroArchivos,
                       const std::string& a_sDestino) override;
  void AumentarProgreso(const std::string& a_sNombreArchivo) override;
  // The result: "not all copied" (with the system's words for `reason`
  // when it is not 0), or "all copied" and the destination.
  void FinalizarProgreso(bool b_error, int reason) override;
  bool ExtraccionCancelada() const override { return m_bExtraccionCancelada; }
  QWidget* CopyOwner() override { return this; }

  // The part of AumentarProgreso a worker's run relays: one page further,
  // without yielding.
  void ShowStep(const std::string& name);
  // Called by `run`: the run goes on on a worker, linked by `link`, which
  // Stop cancels.
  void RunOnWorker(std::shared_ptr<JobWindowLink> link);

  void cmdDetener_Click();
  void cmdAceptar_Click();

  // The stop request, set by Stop.
  bool m_bExtraccionCancelada = false;

  // The bar fill's width in twips (Shape2.Width).
  double BarFillTwips() const { return fill_twips_; }

  QLabel* lblProgress = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdDetener = nullptr;

  // The bar frame's width in twips (Shape1.Width).
  static constexpr int kBarWidthTwips = 6135;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Form_Load();
  void Form_Activate();
  void ShowLabel(const std::string& name);
  void SetFill(double twips);

  std::function<void(frmProgressExtract&)> run_;
  bool close_when_done_;
  bool always_on_top_;
  int count_ = 0;
  int number_ = 0;
  std::string destination_;
  double step_ = 0;
  double fill_twips_ = 1;
  bool started_ = false;
  // Set while the run goes on on a worker.
  std::shared_ptr<JobWindowLink> link_;
};

}  // namespace folivant
