#pragma once
// frmAutoTime: one display time, in seconds, for every page of the
// automatic slide show. It opens on the first page's time; OK gives every
// page the chosen time, switches page wrap-around on and stores the time as
// the start-up default (configuration line 8). Cancel changes nothing.
//
// The box takes digits and one separator ("." or ","), three characters at
// most. Leaving it for a control corrects its text: a text that is no number
// gets the first page's time back, values are held within 0.1 to 999.
// Enter runs OK and Esc Cancel from anywhere in the window; the window has
// no close box.
#include <QDialog>
#include <optional>

#include "app/config_lines.h"
#include "app/config_validation.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace folivant {

class frmAutoTime : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load). `owner` is the main window: its
  // always-on-top item decides the dialog's level.
  frmAutoTime(ConfigStore& store, ConfigGlobals& globals, QWidget* owner = nullptr);
  ~frmAutoTime() override;

  Q_INVOKABLE void Uploadlanguage();

  // The box's Validate: corrects the text when the box loses the focus.
  void txtTime_Validate();
  void cmdMas_Click();
  void cmdMenos_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Esc and any other way of closing count as Cancel.
  void reject() override;

  // True while the interval box has the focus.
  bool BoxHasFocus() const { return box_has_focus_; }

  QLineEdit* txtTime = nullptr;
  QPushButton* cmdMenos = nullptr;
  QPushButton* cmdMas = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load(QWidget* owner);
  // The window's key preview; true when the key was used up.
  bool Form_KeyPress(QKeyEvent& event);
  std::optional<double> BoxValue() const;
  void SetBoxValue(double seconds);

  ConfigStore& store_;
  ConfigGlobals& globals_;
  bool box_has_focus_ = false;
  bool closing_ = false;
};

// Shows frmAutoTime modally over `owner` and returns when it has closed.
// OK writes globals.PageTimes, globals.LoopPages and line 8 of `store`.
void ShowSlideshowIntervalDialog(QWidget& owner, ConfigStore& store, ConfigGlobals& globals);

}  // namespace folivant
