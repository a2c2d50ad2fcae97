#pragma once
// frmMouseConfig: what each mouse button does on a single and a double
// click, optionally apart for the right half of the page, and how the wheel
// turns pages. The lists show the mouse-action tables when the window
// opens; OK stores them into the tables and writes their 20 lines and the
// four wheel and side lines, changed or not. Cancel and Esc change nothing.
#include <QDialog>
#include <array>

#include "app/config_lines.h"
#include "app/mouse_actions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

// The ten lists of a side, in the order OK stores them.
enum MouseList {
  kListLeft, kListRight, kListMiddle, kListButton4, kListButton5,
  kListLeftDouble, kListRightDouble, kListMiddleDouble, kListButton4Double, kListButton5Double,
  kMouseListCount
};

class frmMouseConfig : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load). `owner` is the main window.
  frmMouseConfig(ConfigStore& store, MouseActionTables& tables, QWidget* owner = nullptr);
  ~frmMouseConfig() override;

  Q_INVOKABLE void Uploadlanguage();

  void Check1_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void reject() override;

  // lists[list][side]
  std::array<std::array<QComboBox*, 2>, kMouseListCount> lists{};
  // Frame3 holds side 0, Frame2 side 1.
  QGroupBox* Frame3 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QCheckBox* Check1 = nullptr;
  QGroupBox* fraWheel = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cmbWheel = nullptr;
  QCheckBox* chkWheel = nullptr;
  QLabel* lblAttemps = nullptr;
  QComboBox* cmbAttemps = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  // The move-image rule of the single-click list `list` on `side`.
  void MoveImageRule(MouseList list, int side);
  void PlaceButtons();
  QGroupBox* MakeSideFrame(int side, const char* name);

  ConfigStore& store_;
  MouseActionTables& tables_;
  QWidget* owner_;
  bool loading_ = true;
  bool closing_ = false;
  // The buttons' left edges in twips; they move by half the width change.
  double ok_left_ = 1560;
  double cancel_left_ = 3120;
  std::array<std::array<QLabel*, kMouseListCount>, 2> captions_{};
};

// Shows frmMouseConfig modally over `owner` and returns when it has closed.
void ShowMouseDialog(QWidget& owner, ConfigStore& store, MouseActionTables& tables);

}  // namespace folivant
