#pragma once
// frmStatistics: how much the program has been used. Nine rows of a
// caption and a value, taken once when the window opens; rows 8 and 9 are
// left out (and the window is lower) in a language that lacks their
// captions. Enter, Escape and OK close it; it changes nothing.
#include <QDialog>
#include <array>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "library/usage_statistics.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

struct StatisticsParts {
  const ConfigLineArray* lines = nullptr;
  const RunUsage* usage = nullptr;
  bool always_on_top = false;
};

class frmStatistics : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load); the minutes are counted to the time of
  // the program's clock.
  explicit frmStatistics(StatisticsParts parts, QWidget* parent = nullptr);

  void cmdAceptar_Click();

  // Row r (0-8): its caption label (index 0) and value label (index 1),
  // named as designed: lbl1 ... lbl6, label1, lbl8, lbl9.
  std::array<std::array<QLabel*, 2>, kStatisticsRows> Rows{};
  QPushButton* cmdAceptar = nullptr;

  // Design geometry after the load, in twips.
  int FormHeightTwips() const { return form_height_; }
  int ButtonTopTwips() const { return button_top_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int form_height_ = 0;
  int button_top_ = 0;
};

// Shows the window modally over `owner`.
void ShowStatisticsDialog(StatisticsParts parts, QWidget* owner);

}  // namespace folivant
