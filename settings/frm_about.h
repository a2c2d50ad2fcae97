#pragma once
// frmAbout: the program's name and version, what it is, its terms of use,
// and links to the product's page, the maker's mail address and the maker's
// page on a social network. Esc or Enter closes it, as does its close box.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace folivant {

// The addresses the window shows and opens.
std::string AboutSocialNetworkPage();
std::string AboutMailAddress();

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  // Loads the window; `owner` is the main window, whose always-on-top item
  // and icon it follows.
  explicit frmAbout(QWidget* owner = nullptr);
  ~frmAbout() override;

  Q_INVOKABLE void Uploadlanguage();

  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* label6 = nullptr;
  QLabel* Label9 = nullptr;
  QLineEdit* label7 = nullptr;
  QLabel* lblFacebook = nullptr;
  QLabel* imageFacebook = nullptr;
  QLabel* Label5 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows frmAbout modally over `owner` and returns when it has closed.
void ShowAboutDialog(QWidget& owner);

}  // namespace folivant
