#pragma once
// frmShortKeysCustom: a modifier and a key for each of the 47 commands that
// have a keyboard shortcut (rows 0 to 47; row 3 has no command and stays
// hidden). The rows show the stored pairs when the window opens; OK marks
// rows that share a pair in red and saves nothing, or writes all 96 lines
// and re-texts the main window's menus, whose keyboard dispatch reads the
// lines at every key. Cancel writes nothing; Esc closes only while every
// row still shows its stored pair.
#include <QDialog>
#include <array>

#include "app/config_lines.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

inline constexpr int kShortcutDialogRows = 48;

// The index a row's list shows for a stored line: the line's number when it
// is one within 0..`highest`, else `fallback` (the row's default), so a
// line changed behind the program's back never selects past the list.
int ShownShortcutIndex(const std::string& line, int highest, int fallback);

class frmShortKeysCustom : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load). `owner` is the main window: its
  // always-on-top item decides the level, its Uploadlanguage re-texts the
  // menus after a save, and its pointers lose the hourglass at the end.
  explicit frmShortKeysCustom(ConfigStore& store, QWidget* owner = nullptr);
  ~frmShortKeysCustom() override;

  Q_INVOKABLE void Uploadlanguage();

  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Whether OK's last test marked row k's lists.
  bool RowMarked(int row) const { return marked_[row]; }

  std::array<QComboBox*, kShortcutDialogRows> Combo1{};
  std::array<QLabel*, kShortcutDialogRows> Label2{};
  std::array<QComboBox*, kShortcutDialogRows> Combo2{};
  std::array<QLabel*, kShortcutDialogRows> Label1{};
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  bool Form_KeyPress(QKeyEvent& event);
  // True while every row shows what its lines hold.
  bool RowsMatchLines() const;
  void MarkRow(int row, bool marked);

  ConfigStore& store_;
  QWidget* owner_;
  std::array<bool, kShortcutDialogRows> marked_{};
};

// Shows frmShortKeysCustom modally over `owner` and returns when it has
// closed.
void ShowShortcutDialog(QWidget& owner, ConfigStore& store);

}  // namespace folivant
