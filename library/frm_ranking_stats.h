#pragma once
// frmRankingStats: the bar chart of the ratings "Finished" to "Excellent"
// over the library's current result list. It shows a snapshot of the
// counters it is given; Enter, Escape and OK close it.
#include <QDialog>
#include <array>

#include "library/rating_chart.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

class frmRankingStats : public QDialog {
  Q_OBJECT

 public:
  // Loads the chart (Form_Load) from the counters of the ratings 2-7.
  frmRankingStats(const std::array<std::int32_t, kChartBars>& RatingStatistics, bool always_on_top,
                  QWidget* parent = nullptr);

  Q_INVOKABLE void Uploadlanguage();
  void cmdAceptar_Click();

  // The bars as laid out, in twips.
  const std::array<RatingChartBar, kChartBars>& Bars() const { return bars_; }

  std::array<QWidget*, kChartBars> Shape4{};
  std::array<QLabel*, kChartBars> Label4{};
  std::array<QLabel*, kChartBars> Label5{};
  std::array<QLabel*, kChartBars> Label6{};
  QPushButton* cmdAceptar = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::array<RatingChartBar, kChartBars> bars_{};
};

// The designed geometry of the bars, in twips.
inline constexpr int kChartBarTop = 60;
inline constexpr int kChartBarFullHeight = 1935;
inline constexpr int kChartBarWidth = 765;

}  // namespace folivant
