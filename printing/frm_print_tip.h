#pragma once
// frmPrintTip: how to print an eight-page booklet in two batches, one per
// side of the paper, with a typed page list, two pages per sheet and
// landscape. OK, Enter and Escape close it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace folivant {

class frmPrintTip : public QDialog {
  Q_OBJECT

 public:
  explicit frmPrintTip(QWidget* parent = nullptr);
  Q_INVOKABLE void Uploadlanguage();

  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QPushButton* cmdAceptar = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace folivant
