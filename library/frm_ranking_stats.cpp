/*
 * Shows a fixed snapshot of rating counters as a bar chart. The constructor makes a bar and three
 * labels for each index, then lets RatingChartBars turn the counters into the counts, percentages
 * and bar geometry that it shows. Index k stands for rating k + 2 throughout, so the positions,
 * colours, bars and labels must keep the same order.
 */
#include "library/frm_ranking_stats.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/ratings_store.h"
#include "app/window_helpers.h"
#include "platform/bgr_colour.h"
#include "platform/form_controls.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// The bars start 750 twips apart but are 765 wide, so neighbours overlap by 15: the first ends at
// 900 and the second begins at 885.
constexpr int kBarLefts[kChartBars] = {135, 885, 1635, 2385, 3135, 3885};
// 0x00BBGGRR, from grey for "Finished" to full green for "Excellent".
constexpr std::uint32_t kBarColours[kChartBars] = {0xE0E0E0, 0xEEFFEE, 0xCCFFCC, 0x9FFF9F, 0x60FF60, 0x00EE00};
constexpr std::uint32_t kHatchColour = 0x00C000;

// An opaque bar with a 2-pixel border, hatched with downward diagonals.
class ChartBar : public QWidget {
 public:
  ChartBar(QWidget* parent, QColor back, QColor hatch) : QWidget(parent), back_(back), hatch_(hatch) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The plain colour goes first, because the pattern brush paints only its lines and leaves the
    // gaps as they were.
    painter.fillRect(rect(), back_);
    painter.fillRect(rect(), QBrush(hatch_, Qt::FDiagPattern));
    painter.setPen(QPen(Qt::black, 2));
    // A 2-pixel pen is centred on the edge it draws, so the rectangle is drawn one pixel in. In a
    // bar 51 pixels wide the edges lie at 1 and 50, and the strokes cover 0 to 2 and 49 to 51, all
    // inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }

 private:
  QColor back_;
  QColor hatch_;
};

}  // namespace

frmRankingStats::frmRankingStats(const std::array<std::int32_t, kChartBars>& RatingStatistics, bool always_on_top,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmRankingStats");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetFixedTwipsSize(this, 4785, 3240);
  for (int k = 0; k < kChartBars; ++k) {
    const std::string index = "(" + std::to_string(k) + ")";
    // Bar 0 ("Finished") keeps the default hatch colour.
    const QColor hatch = k == 0 ? QColor(Qt::black) : ColourFromBgr(kHatchColour);
    Shape4[k] = new ChartBar(this, ColourFromBgr(kBarColours[k]), hatch);
    Shape4[k]->setObjectName(QString::fromStdString("Shape4" + index));
    Label4[k] = MakeControl<QLabel>(this, ("Label4" + index).c_str(), kBarLefts[k], 2040, kChartBarWidth, 240);
    // Index 0 is rating 2, so the last index, 5, shows the glyph of rating 7.
    Label4[k]->setText(QString::fromStdString(RatingGlyph(k + 2, true)));
    Label6[k] = MakeControl<QLabel>(this, ("Label6" + index).c_str(), kBarLefts[k], 2280, kChartBarWidth, 240);
    Label5[k] = MakeControl<QLabel>(this, ("Label5" + index).c_str(), kBarLefts[k], 2520, kChartBarWidth, 240);
    for (QLabel* label : {Label4[k], Label5[k], Label6[k]}) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar", 1822, 2820, 1140, 340);
  // Without this QDialog could make the button its default and press it on Enter; the closing keys
  // go through keyPressEvent instead.
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmRankingStats::cmdAceptar_Click);
  RegisterLoadedWindow(this);

  // Form_Load.
  Uploadlanguage();
  if (always_on_top) GetDesktopWindows().SetStaysOnTop(this, true);
  bars_ = RatingChartBars(RatingStatistics, kChartBarFullHeight, kChartBarTop);
  for (int k = 0; k < kChartBars; ++k) {
    Label6[k]->setText(QString::number(bars_[k].count));
    Label5[k]->setText(QString::number(bars_[k].percent) + "%");
    PlaceControl(Shape4[k], kBarLefts[k], bars_[k].top, kChartBarWidth, bars_[k].height);
    // A rating without a bar still shows its count and percentage in the labels.
    Shape4[k]->setVisible(bars_[k].height > 0);
  }
}

void frmRankingStats::Uploadlanguage() {
  setWindowTitle(Text("FRM1_RANKINGSTATS"));
  cmdAceptar->setText(Text("OK"));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFont(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmRankingStats::cmdAceptar_Click() { accept(); }

void frmRankingStats::keyPressEvent(QKeyEvent* event) {
  // CloseKey decides whether the key closes the window, through the same handler as the button; a
  // key it turns down goes on to QDialog.
  if (!CloseKey(*event, [this] { cmdAceptar_Click(); })) QDialog::keyPressEvent(event);
}

}  // namespace folivant
