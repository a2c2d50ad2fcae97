#pragma once
// frmNivelSalto: the four settings of the line jump (reading by screenfuls)
// and the keys that start it. The level is the step of one jump in units of
// 5 % of the basis, the basis the window's or the image's height; the two
// boxes make the jump animated and the reading order right to left.
//
// Every value is read from the configuration when the window opens; OK
// writes all four lines back (248, 249, 67 and 26), changed or not, and the
// page view reads them at its next jump. Cancel writes nothing. Enter is OK
// and Esc is Cancel; the window has no close box.
#include <QDialog>
#include <array>

#include "app/config_lines.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace folivant {

class frmNivelSalto : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load). `owner` is the main window: its
  // always-on-top item decides the dialog's level.
  explicit frmNivelSalto(ConfigStore& store, QWidget* owner = nullptr);
  ~frmNivelSalto() override;

  // The texts, the key list from the shortcut lines, the common fonts.
  Q_INVOKABLE void Uploadlanguage();

  void HScrollNivelSalto_Change(int level);
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Esc and any other way of closing count as Cancel.
  void reject() override;

  QLabel* lbl1 = nullptr;
  QScrollBar* HScrollNivelSalto = nullptr;
  QLabel* lbl2 = nullptr;
  std::array<QRadioButton*, 2> Option1{};
  QCheckBox* chkSuave = nullptr;
  QCheckBox* chkManga = nullptr;
  QGroupBox* fraTeclas = nullptr;
  std::array<QLabel*, 3> lblHt1{};
  std::array<QLabel*, 3> lblHt3{};
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load(QWidget* owner);
  bool Form_KeyPress(QKeyEvent& event);

  ConfigStore& store_;
  bool closing_ = false;
};

// Shows frmNivelSalto modally over `owner` and returns when it has closed.
void ShowLineJumpDialog(QWidget& owner, ConfigStore& store);

}  // namespace folivant
