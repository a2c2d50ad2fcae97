#pragma once
// frmRelatedPackages: three outside tools that work with the program, each
// with a line of description and a link to its page. Esc, Enter and the
// close button close it.
#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace folivant {

// The pages of the three tools, in the order of the window.
std::array<std::string, 3> RelatedToolPages();

class frmRelatedPackages : public QDialog {
  Q_OBJECT

 public:
  explicit frmRelatedPackages(QWidget* owner = nullptr);
  ~frmRelatedPackages() override;

  Q_INVOKABLE void Uploadlanguage();

  std::array<QLabel*, 3> lblDesc{};
  std::array<QLineEdit*, 3> lblweb{};
  QPushButton* cmdAceptar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows frmRelatedPackages modally over `owner` and returns when it has
// closed.
void ShowRelatedToolsDialog(QWidget& owner);

}  // namespace folivant
