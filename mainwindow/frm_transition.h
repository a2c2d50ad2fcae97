#pragma once
// frmTransition: the modal dialog that chooses the page-transition effect,
// its direction and its speed (configuration lines 105, 106 and 107). Two
// apply buttons try the choice on the previous or the next page; OK keeps
// it, Cancel puts the lines back; both return to the page shown when the
// dialog opened. Escape cancels only while the lines still hold their
// starting values; Enter does nothing.
#include <QDialog>
#include <string>

#include "app/config_lines.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace folivant {

// What the dialog reads and does in the main window.
class TransitionDialogHost {
 public:
  virtual ~TransitionDialogHost() = default;
  // -1: nothing open.
  virtual int DocumentKind() const = 0;
  virtual int CurrentPage() const = 0;
  // -1: one page shown.
  virtual int SecondPage() const = 0;
  virtual int PageCount() const = 0;
  virtual bool DoublePageChecked() const = 0;
  virtual bool AlwaysOnTopChecked() const = 0;
  // The previous- and next-page commands, with their transition.
  virtual void PreviousPage() = 0;
  virtual void NextPage() = 0;
  // Shows `page` without a transition.
  virtual void GoToPage(int page) = 0;
};

// The list index of a stored transition code and back; codes and indexes
// outside 0-12 give 0.
int TransitionIndexForCode(int code);
int TransitionCodeForIndex(int index);

class frmTransition : public QDialog {
  Q_OBJECT

 public:
  // Loads the window: texts, the remembered lines and page, the controls set
  // from the lines, the apply buttons placed and enabled.
  frmTransition(TransitionDialogHost& host, ConfigStore& store, QWidget* parent = nullptr);

  void Uploadlanguage();
  // The three line texts the controls stand for.
  void GetTransitionSettings(std::string& type, std::string& direction, std::string& speed) const;
  void UpdateApplyButtons();

  void cmdApplyPrev_Click();
  void cmdApplyNext_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Escape and other closes follow the Escape rule.
  void reject() override;

  QLabel* Label1[3] = {};
  QComboBox* Combo1 = nullptr;
  QComboBox* Combo2 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QLabel* Label2 = nullptr;
  QToolButton* cmdApplyPrev = nullptr;
  QToolButton* cmdApplyNext = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  void StoreLines();
  void SetBusy(bool busy);
  void Apply(bool next);
  void ReturnAndClose();
  bool LinesAsAtStart() const;

  TransitionDialogHost& host_;
  ConfigStore& store_;
  std::string start_lines_[3];
  int start_page_ = 0;
  bool closing_ = false;
};

// Shows frmTransition modally over `owner`.
void ShowTransitionDialog(QWidget& owner, TransitionDialogHost& host, ConfigStore& store);

}  // namespace folivant
