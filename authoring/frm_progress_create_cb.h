#pragma once
// frmProgressCreateCb: the last window of the creation chain. It runs the
// stored creation job at its first activation, shows the container and the
// page counter, the page being added and a bar, lets the user cancel, and
// reports the result. While the run goes on it cannot be closed, and Esc
// cancels it as Cancel does; after it, OK or Esc closes it.
//
// The program's run writes on a worker (StartCreateArchiveJob): the window
// then stays answering whatever the target's mount does, shows what the
// worker relays, and Cancel closes it at once; the worker stops, and removes
// what it wrote, whenever its mount lets it go on.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "authoring/create_progress.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

class JobWindowLink;

struct ProgressCreateHooks {
  // frmMain.AñadirReciente, for the container created.
  std::function<void(const std::string& path)> add_recent;
  // RunContainersCreated grows by one per container created; not owned.
  long long* containers_created = nullptr;
};

class frmProgressCreateCb : public QDialog, public CreateProgressWindow {
  Q_OBJECT

 public:
  // `run` is called once, at the first activation, with this window as the
  // job's progress window: it runs the job (RunCreateArchiveJob), or starts
  // it on a worker (StartCreateArchiveJob, which calls RunOnWorker). `owner` decides the level
  // (always on top or not).
  frmProgressCreateCb(std::function<void(frmProgressCreateCb&)> run, ProgressCreateHooks hooks,
                      QWidget* owner = nullptr);
  // A worker still writing learns that the window is gone.
  ~frmProgressCreateCb() override;

  Q_INVOKABLE void Uploadlanguage();

  void IniciarProgreso(const std::string& a_sNombreArchivoDestino, const std::string& a_sNombrePrimerArchivo,
                       int a_iNumeroArchivos) override;
  void AumentarProgreso(const std::string& a_sNombreArchivo) override;
  void FinalizarProgreso(bool b_error) override;
  bool CreacionCancelada() const override { return m_bCreacionCancelada; }
  void UnloadForFailure() override;

  // The parts of AumentarProgreso and FinalizarProgreso a worker's run
  // relays: one page further without yielding, and the result with
  // `opens` (the container made can be opened) found by the worker.
  void ShowStep(const std::string& name);
  void ShowResult(bool error, bool opens);

  // Called by `run`: the run goes on on a worker, linked by `link`; the
  // window waits for RunEnded instead of the return of `run`.
  void RunOnWorker(std::shared_ptr<JobWindowLink> link);
  // The worker's run is over; `unload` when it ended in a failure shown
  // by nobody (UnloadForFailure without a box).
  void RunEnded(bool unload);

  void cmdCancelar_Click();
  void cmdAceptar_Click();

  bool m_bCreacionCancelada = false;

  // The bar fill's width in twips (Shape2.Width).
  double BarFillTwips() const { return fill_twips_; }
  static constexpr int kBarWidthTwips = 6135;

  QLabel* LblCreating = nullptr;
  QLabel* lblProgress = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Form_Activate();
  // The run is over: the window may be closed, with OK.
  void AfterRun();
  void ShowCounter();
  void SetFill(double twips);
  // The container's file name as the user chose it.
  std::string ShownName() const;

  std::function<void(frmProgressCreateCb&)> run_;
  ProgressCreateHooks hooks_;
  std::string archive_;
  int count_ = 0;
  int number_ = 0;
  double step_ = 0;
  double fill_twips_ = 1;
  bool started_ = false;
  // The run is over (or never began): the window may close.
  bool closable_ = true;
  // Set while the run goes on on a worker.
  std::shared_ptr<JobWindowLink> link_;
};

// The path without any ".fltmp" in it: the name the user chose.
std::string WithoutPartialMark(const std::string& path);

// Whether the container a run made as `archive` (the name the user chose,
// or its temporary form) can be opened for reading: what the window takes
// for success.
bool CreatedContainerOpens(const std::string& archive);

}  // namespace folivant
