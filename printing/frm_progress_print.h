#pragma once
// frmProgressPrint: the modal window that runs the stored print job at its
// first activation, shows which page is being sent with a bar, and lets the
// user cancel. It cannot be closed while the job runs (no close box, Escape
// and the window manager's close are ignored); it closes itself when the
// job ends.
#include <QDialog>
#include <functional>
#include <string>

#include "printing/print_engine.h"

class QFrame;
class QLabel;
class QPushButton;

namespace folivant {

class frmProgressPrint : public QDialog, public PrintProgress {
  Q_OBJECT

 public:
  // `run` is called once, at the first activation, with this window as the
  // progress of the job (RunPrintJob); the window then unloads.
  // `always_on_top` is the main window's mnuSiempreEncima tick.
  frmProgressPrint(std::function<void(frmProgressPrint&)> run, bool always_on_top, QWidget* parent = nullptr);

  Q_INVOKABLE void Uploadlanguage();

  void IniciarProgreso(const std::string& a_sNombrePrimerArchivo, int a_iNumeroArchivos) override;
  void AumentarProgreso(const std::string& a_sNombreArchivo) override;
  void FinalizarProgreso(bool b_error) override;
  bool ImpresionCancelada() const override { return m_bImpresionCancelada; }

  void cmdCancelar_Click();

  bool m_bImpresionCancelada = false;
  int m_iTotal = 0;
  int m_iCount = 0;
  double m_dStep = 0;

  // The bar's width in twips (Shape2.Width).
  double BarFillTwips() const { return fill_twips_; }
  static constexpr int kBarWidthTwips = 6135;

  QLabel* lblProgress = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Form_Load();
  void Form_Activate();
  void ShowText(const std::string& name);
  void SetFill(double twips);

  std::function<void(frmProgressPrint&)> run_;
  bool always_on_top_;
  bool m_bJobStarted = false;
  bool job_done_ = false;
  double fill_twips_ = 1;
};

}  // namespace folivant
