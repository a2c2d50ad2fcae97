#pragma once
// frmPagNumber: the reader types a page number of the open document, or
// slides to it, and goes there. OK turns to the page when it lies within
// the document and says so in a box otherwise, keeping the window open;
// Cancel closes without moving.
//
// The box and the scroll bar follow each other. Leaving the box for a
// control corrects its text (1, the page count, or the current page for an
// empty box), so a click on OK always finds a valid page; Enter runs OK on
// the text as typed. Esc is Cancel; the window has no close box.
#include <QDialog>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace folivant {

// What the dialog needs of the main window.
class GoToPageHost {
 public:
  virtual ~GoToPageHost() = default;
  // Pages of the open document (the page list's item count).
  virtual int PageCount() const = 0;
  // The page shown now, 1-based.
  virtual int CurrentPage() const = 0;
  // Turns to `page` (1 to PageCount()) with the focus going to the page
  // view and the page transition on; every other option off.
  virtual void GoToPage(int page) = 0;
};

class frmPagNumber : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load). `owner` is the main window: its
  // always-on-top item decides the dialog's level.
  explicit frmPagNumber(GoToPageHost& host, QWidget* owner = nullptr);
  ~frmPagNumber() override;

  Q_INVOKABLE void Uploadlanguage();

  // The box's Validate: corrects the text when the box loses the focus.
  void txtPagina_Validate();
  void txtPagina_Change();
  void HScrollPag_Change(int value);
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Esc and any other way of closing count as Cancel.
  void reject() override;

  bool BoxHasFocus() const { return box_has_focus_; }

  QLineEdit* txtPagina = nullptr;
  QScrollBar* HScrollPag = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load(QWidget* owner);
  bool Form_KeyPress(QKeyEvent& event);
  std::optional<int> BoxNumber() const;

  GoToPageHost& host_;
  bool box_has_focus_ = false;
  bool closing_ = false;
};

// Shows frmPagNumber modally over `owner` and returns when it has closed;
// the host's GoToPage has run when the reader chose a page.
void ShowGoToPageDialog(QWidget& owner, GoToPageHost& host);

}  // namespace folivant
