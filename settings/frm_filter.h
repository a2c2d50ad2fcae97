#pragma once
// frmFilter: the image improvement's settings (normalisation, contrast and
// smoothing levels, brightness, saturation, palette, comics only) with live
// application. Apply writes the settings into their lines, switches the
// improvement on when it is off and shows the current page again under
// them; Cancel puts back the values, the palette and the improvement state
// of the opening. Esc closes only while nothing has been applied.
#include <QDialog>
#include <QString>
#include <array>
#include <string>

#include "app/config_lines.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace folivant {

// What the dialog asks of the main window.
class FilterDialogHost {
 public:
  virtual ~FilterDialogHost() = default;
  // The improvement item's mark: the improvement is on.
  virtual bool ImprovementOn() const = 0;
  // The improvement item as chosen: its mark flips, line 86 follows and an
  // open document's page is shown again.
  virtual void ToggleImprovement() = 0;
  virtual int DocumentKind() const = 0;
  // The open container's path (the page list's tag).
  virtual std::string ContainerPath() const = 0;
  // The run's palette: 0 default, 1 grey scale, 2 black and white.
  virtual int PaletteMode() const = 0;
  virtual void SetPaletteMode(int mode) = 0;
  // Empties the page cache and shows the current page again.
  virtual void ReloadCurrentPage() = 0;
};

// The six lines the dialog edits, in the order of its saved copies.
inline constexpr std::array<int, 6> kFilterLines = {CfgNormaliseLevel, CfgContrastLevel, CfgSmoothLevel,
                                                    CfgBrightness,     CfgSaturation,    CfgImproveOnlyComics};

// The text of `line` as the dialog shows it: the line's whole number when
// it lies in the line's range, else the line's default ("1"/"0" lines:
// "1" only for exactly "1").
std::string ShownFilterLine(int line, const std::string& text);

// " 0" at 5, "+N" above, "-N" below: a bar value 0..10 as its label shows it.
QString FilterValueLabel(int value);

class frmFilter : public QDialog {
  Q_OBJECT

 public:
  frmFilter(ConfigStore& store, FilterDialogHost& host, QWidget* owner = nullptr);
  ~frmFilter() override;

  Q_INVOKABLE void Uploadlanguage();

  void cmdApply_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void chkAutoApply_Click();
  void reject() override;

  bool FilterApplied() const { return m_bFilterApplied; }

  std::array<QRadioButton*, 4> Option1{};
  std::array<QRadioButton*, 4> Option2{};
  std::array<QRadioButton*, 4> Option3{};
  QScrollBar* HScrollBrightness = nullptr;
  QScrollBar* HScrollSaturation = nullptr;
  std::array<QLabel*, 8> Label1{};
  std::array<QLabel*, 4> Label2{};
  QComboBox* Combo1 = nullptr;
  QCheckBox* chkOnlyCb = nullptr;
  QCheckBox* chkAutoApply = nullptr;
  QLabel* lblRecom1 = nullptr;
  QLabel* lblRecom2 = nullptr;
  QPushButton* cmdApply = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  // The six texts the controls give, in the order of kFilterLines.
  std::array<std::string, 6> ReadFilterControls() const;
  // Runs Apply when auto-apply is ticked (a control's Click or Change).
  void AutoApply();
  void Busy(bool busy);
  // Empties the cache and shows the page again, or switches the
  // improvement when its state is to change.
  void Redraw(bool toggle_improvement);
  void Close(bool accepted);

  ConfigStore& store_;
  FilterDialogHost& host_;
  QWidget* owner_;
  std::array<QButtonGroup*, 3> rows_{};
  bool m_bFormReady = false;
  bool m_bFilterApplied = false;
  bool closing_ = false;
  std::array<std::string, 6> saved_lines_;
  int saved_palette_ = 0;
  bool saved_improvement_ = false;
};

// Shows frmFilter modally over `owner` and returns when it has closed.
void ShowFilterDialog(QWidget& owner, ConfigStore& store, FilterDialogHost& host);

}  // namespace folivant
