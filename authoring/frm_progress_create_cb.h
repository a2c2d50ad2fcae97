#pragma once
// frmProgressCreateCb: the last window of the creation chain. It runs the
// stored creation job at its first activation, shows the container and the
// page counter, the page being added and a bar, lets the user cancel, and
// reports the result. While the run goes on it cannot be closed; after it,
// OK or Esc closes it.
#include <QDialog>
#include <functional>
#include <string>

#include "authoring/create_progress.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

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
  // job's progress window (RunCreateArchiveJob). `owner` decides the level
  // (always on top or not).
  frmProgressCreateCb(std::function<void(frmProgressCreateCb&)> run, ProgressCreateHooks hooks,
                      QWidget* owner = nullptr);

  Q_INVOKABLE void Uploadlanguage();

  void IniciarProgreso(const std::string& a_sNombreArchivoDestino, const std::string& a_sNombrePrimerArchivo,
                       int a_iNumeroArchivos) override;
  void AumentarProgreso(const std::string& a_sNombreArchivo) override;
  void FinalizarProgreso(bool b_error) override;
  bool CreacionCancelada() const override { return m_bCreacionCancelada; }
  void UnloadForFailure() override;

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
};

// The path without any ".fltmp" in it: the name the user chose.
std::string WithoutPartialMark(const std::string& path);

}  // namespace folivant
