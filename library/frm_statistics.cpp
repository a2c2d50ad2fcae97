/*
 * Shows the usage figures in a fixed-size modal window. The constructor does nearly all the work:
 * it creates the labels and the button, computes the values once, fills the rows, and only then
 * sizes the window, since the height depends on whether the last two rows are kept.
 * ShowStatisticsDialog runs it on the stack, and both the button and the closing keys end in
 * cmdAceptar_Click.
 */
#include "library/frm_statistics.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/window_helpers.h"
#include "platform/clock.h"
#include "platform/form_controls.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

// Base names of the label pairs, to which "(0)" for the caption and "(1)" for the value are added.
// The seventh breaks the pattern, so names cannot be derived from the row number.
constexpr const char* kRowNames[kStatisticsRows] = {"lbl1", "lbl2", "lbl3", "lbl4", "lbl5",
                                                    "lbl6", "label1", "lbl8", "lbl9"};
// The rows' caption keys are this prefix and the row number.
constexpr char kCaptionPrefix[] = "FRMSTATS_";
constexpr int kWidth = 4560;
constexpr int kHeight = 3960;
constexpr int kFirstRowTop = 120;
// Row r starts at 120 + r * 360 twips: the ninth at 3000, ending at 3255, above the button at
// 3480.
constexpr int kRowStep = 360;
constexpr int kButtonTop = 3480;
// How much lower the window is without rows 8 and 9.
constexpr int kTwoRowsTwips = 700;

}  // namespace

frmStatistics::frmStatistics(StatisticsParts parts, QWidget* parent) : QDialog(parent) {
  setObjectName("frmStatistics");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  for (int r = 0; r < kStatisticsRows; ++r) {
    const int top = kFirstRowTop + r * kRowStep;
    const std::string name = kRowNames[r];
    QLabel* caption = MakeControl<QLabel>(this, (name + "(0)").c_str(), 120, top, 2840, 255);
    // The value stands at the caption's top, right-aligned in its column.
    QLabel* value = MakeControl<QLabel>(this, (name + "(1)").c_str(), 2940, top, 1500, 255);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Rows[static_cast<std::size_t>(r)] = {caption, value};
  }
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  // Buttons in a Qt dialog are auto-default; switching that off leaves Enter to keyPressEvent.
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmStatistics::cmdAceptar_Click);

  // Form_Load.
  if (parts.always_on_top) GetDesktopWindows().SetStaysOnTop(this, true);
  const CLanguage& catalogue = LanguageCatalogue();
  // Without both the lines and the usage every value is empty, and the rows show captions alone.
  const std::array<std::optional<std::string>, kStatisticsRows> values =
      parts.lines != nullptr && parts.usage != nullptr
          ? UsageStatisticsValues(*parts.lines, *parts.usage, platform::GetClock().Now())
          : std::array<std::optional<std::string>, kStatisticsRows>{};
  const auto fill = [&](int r) {
    auto& [caption, value] = Rows[static_cast<std::size_t>(r)];
    const std::string key = kCaptionPrefix + std::to_string(r + 1);
    caption->setText(QString::fromStdString(catalogue.GetString(key)));
    if (values[static_cast<std::size_t>(r)]) value->setText(QString::fromStdString(*values[static_cast<std::size_t>(r)]));
  };
  for (int r = 0; r < 7; ++r) fill(r);
  form_height_ = kHeight;
  button_top_ = kButtonTop;
  const std::string missing = catalogue.GetNotFoundString();
  // Rows 8 and 9 stand or fall together: one missing caption hides both.
  if (catalogue.GetString("FRMSTATS_8") != missing && catalogue.GetString("FRMSTATS_9") != missing) {
    fill(7);
    fill(8);
  } else {
    for (int r = 7; r < 9; ++r) {
      for (QLabel* label : Rows[static_cast<std::size_t>(r)]) label->hide();
    }
    // The height becomes 3260 and the button's top 2780, still below row 7, which ends at 2535.
    form_height_ -= kTwoRowsTwips;
    button_top_ -= kTwoRowsTwips;
  }
  SetFixedTwipsSize(this, kWidth, form_height_);
  PlaceControl(cmdAceptar, 1680, button_top_, 1140, 340);
  setWindowTitle(QString::fromStdString(catalogue.GetString("FRM1_MENU_STATISTICS")));
  cmdAceptar->setText(QString::fromStdString(catalogue.GetString("OK")));
  // Done last, when the controls exist for findChildren to reach; with no resources window loaded
  // the default fonts stay.
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmStatistics::cmdAceptar_Click() { accept(); }

// Keys that CloseKey does not take go on to QDialog.
void frmStatistics::keyPressEvent(QKeyEvent* event) {
  if (!CloseKey(*event, [this] { cmdAceptar_Click(); })) QDialog::keyPressEvent(event);
}

void ShowStatisticsDialog(StatisticsParts parts, QWidget* owner) {
  frmStatistics dialog(parts, owner);
  dialog.exec();
}

}  // namespace folivant
