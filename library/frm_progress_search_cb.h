#pragma once
// frmProgressSearchCb: the small modal window that restores the library's
// result list when the library dialog opens. Its first showing runs the load
// job (ratings store, result cache, list rebuild) with a progress bar;
// Cancel or Esc asks the job to stop at its next test, and the window then
// closes.
#include <QDialog>
#include <functional>

#include "library/result_cache.h"

class QFrame;
class QPushButton;

namespace folivant {

class frmProgressSearchCb : public QDialog, public ResultCacheProgress {
  Q_OBJECT

 public:
  // `job` runs once, at the first showing; the window closes when it
  // returns. `stopped` is the stop flag that Cancel and Esc set.
  frmProgressSearchCb(std::function<void(frmProgressSearchCb&)> job, bool& stopped, bool always_on_top,
                      QWidget* parent = nullptr);

  Q_INVOKABLE void Uploadlanguage();

  void IniciarProgreso();
  void SetProgreso(double fraction) override;
  void FinalizarProgreso();
  void cmdDetener_Click();

  // The width of the bar now, in pixels (tests).
  int BarWidth() const;

 signals:
  // Stop or Esc was asked: a job waiting for an answer stops waiting.
  void StopAsked();

 public:

  QPushButton* cmdDetener = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Closing from outside is a stop request, never an unload mid-job.
  void reject() override;

 private:
  void Form_Activate();
  void Yield();

  std::function<void(frmProgressSearchCb&)> job_;
  bool& stopped_;
  bool ProgressActivated = false;
  bool finished_ = false;
};

}  // namespace folivant
