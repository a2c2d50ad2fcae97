#pragma once
// frmMainScreenStyle: the reader chooses the interface style (Default, the
// five fixed colour sets, Customize), the custom style's menu, control and
// text colours and its font, the page background and whether the
// background follows the page.
//
// Every change is applied at once to the main window, which serves as the
// preview behind the dialog. The lines change in memory only while the
// dialog is open; OK marks them for writing, Cancel puts the seven lines
// back as they were at load, marks them and applies them again. Esc is
// Cancel (inside the font panel it only leaves the panel); Enter does
// nothing; the window has no close box.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "app/config_lines.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace folivant {

// What the dialog needs of the main window.
class ScreenStyleHost {
 public:
  virtual ~ScreenStyleHost() = default;
  // Applies `style` to the main window (frmMain.UpdateCustomizedConf); with
  // `change_back_colour` the page background becomes the style's own.
  virtual void UpdateCustomizedConf(int style, bool change_back_colour) = 0;
  // Ticks or clears the main window's two automatic-background items.
  virtual void SetAutoBackColourMarks(bool on) = 0;
};

// The font button's caption: names of up to 13 characters whole, longer
// ones as their first 10 characters and "...".
std::string FontButtonCaption(const std::string& name);

class frmMainScreenStyle : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load) over `owner`, the main window: the colour
  // picker and the always-on-top state are the owner's.
  frmMainScreenStyle(ScreenStyleHost& host, ConfigStore& store, QWidget* owner = nullptr);
  ~frmMainScreenStyle() override;

  Q_INVOKABLE void Uploadlanguage();
  // Opens the font panel over the colour settings.
  void ShowFont();

  void Combo1_Click(int index);
  void Command1_Click(int index);
  void chkColorAuto_Click();
  void ListFont_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  bool FontPanelShown() const;

  // Any way of closing but OK counts as Cancel.
  void reject() override;

  QComboBox* Combo1 = nullptr;
  QLabel* Image1 = nullptr;
  QFrame* Frame1 = nullptr;
  QFrame* frmBackColour = nullptr;
  std::array<QLabel*, 5> Label1{};
  std::array<QPushButton*, 5> Command1{};
  QLabel* Label2 = nullptr;
  QCheckBox* chkColorAuto = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QFrame* frmFont = nullptr;
  QListWidget* ListFont = nullptr;
  QLabel* lblFont = nullptr;
  QLabel* lblFont2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load(QWidget* owner);
  bool Form_KeyPress(const QKeyEvent& event);
  void SetFontPanelShown(bool shown);
  void SetLine(int line, std::uint32_t colour);
  std::string Line(int line) const { return store_.ConfigLines[line]; }
  int CurrentStyle() const;

  ScreenStyleHost& host_;
  ConfigStore& store_;
  QWidget* settings_ = nullptr;  // Frame1 and frmBackColour
  // Lines 22, 232, 99, 221, 222, 223 and 224 as they were at load.
  std::array<std::string, 7> SavedStyleSettings;
  std::uint32_t CustomStyleBackColour = 0;
  std::uint32_t DefaultStyleBackColour = 0;
  bool StyleShownOnce = false;
  bool closing_ = false;
};

// Shows frmMainScreenStyle modally over `owner` and returns when it has
// closed.
void ShowScreenStyleDialog(QWidget& owner, ScreenStyleHost& host, ConfigStore& store);

}  // namespace folivant
