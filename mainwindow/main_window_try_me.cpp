// The "Try me!" hints of the main window: the blinking box beside the
// toolbar button of a feature the reader has not tried yet. The box's life
// is the state machine of try_me_hints.h, ticked by tmrTryme; while the
// timer runs the control bar does not slide out.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

#include "app/config_lines.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "text/language.h"

namespace folivant {
namespace {

// Where the box goes and its colour (0x00BBGGRR in the configuration's
// terms, here as red, green, blue), and the line that records the feature
// as tried, by hint number.
struct HintTarget {
  const char* button;
  QColor colour;
  int tried_line;
};

const HintTarget* TargetOf(int hint) {
  static const HintTarget kTargets[] = {
      {"cmdDoublePage", QColor(0xC0, 0xFF, 0xC0), CfgHintDoublePageDone},
      {"cmdFilter", QColor(0xFF, 0xC0, 0xC0), CfgHintColourDone},
      {"cmdTrans", QColor(0xC0, 0xC0, 0xFF), CfgHintTransitionDone},
  };
  return hint >= 1 && hint <= 3 ? &kTargets[hint - 1] : nullptr;
}

// The box's parts in twips: the picture and the text start this far from
// its left edge, and the picture has this size.
constexpr int kPictureLeft = 60;
constexpr int kPictureWidth = 285;
constexpr int kPictureHeight = 255;
constexpr int kTextLeft = 480;

}  // namespace

void frmMain::TryMe(int NumBoton) {
  // Only beside a bar on the left, and one hint at a time.
  if (TargetOf(NumBoton) == nullptr || context_.store->ConfigLines[CfgControlBarPosition] != "0" ||
      tmrTryme->isActive()) {
    return;
  }
  const bool bar_in_view = ControlBarPinned;
  if (!bar_in_view) {
    // The bar is called in as if the pointer had come near: counted as
    // pinned for the start of the slide, so that it does not stop at once;
    // it stays in view after the hint until the pointer next leaves it.
    PointerNearControlBar = true;
  }
  const int first = try_me_.Start(NumBoton, bar_in_view);
  if (bar_in_view) PlaceTryMeBox(NumBoton);
  tmrTryme->start(first);
}

void frmMain::tmrTryme_Timer() {
  const TryMeHints::Tick tick = try_me_.OnTick();
  switch (tick.action) {
    case TryMeHints::Action::PlaceBox: {
      const bool pinned = ControlBarPinned;
      ControlBarPinned = true;
      SacarfrmControles();
      ControlBarPinned = pinned;
      PlaceTryMeBox(try_me_.Hint());
      break;
    }
    case TryMeHints::Action::ShowBox:
      pctTryMe->show();
      pctTryMe->raise();
      break;
    case TryMeHints::Action::HideBox:
      pctTryMe->hide();
      break;
    case TryMeHints::Action::End:
      EndTryMe();
      return;
  }
  tmrTryme->start(tick.next_ms);
}

void frmMain::AcknowledgeTryMe(int n) {
  if (!tmrTryme->isActive()) return;
  const HintTarget* target = TargetOf(n);
  if (target == nullptr) return;
  const TryMeHints::Acknowledgement answer = try_me_.Acknowledge(n);
  if (answer.record) context_.store->ChangeLine(target->tried_line, "1");
  if (answer.end) EndTryMe();
}

void frmMain::StopAllTrymeTemp() { EndTryMe(); }

void frmMain::EndTryMe() {
  pctTryMe->hide();
  tmrTryme->stop();
  try_me_.Stop();
  if (!ControlBarPinned) MeterfrmControles();
}

void frmMain::PlaceTryMeBox(int hint) {
  const HintTarget* target = TargetOf(hint);
  QToolButton* button = target ? Button(target->button) : nullptr;
  if (button == nullptr) return;
  QPalette palette = pctTryMe->palette();
  palette.setColor(QPalette::Window, target->colour);
  pctTryMe->setPalette(palette);

  QFont font = lblTryMe->font();
  font.setFamily(this->font().family());
  lblTryMe->setFont(font);
  lblTryMe->setText(QString::fromStdString(context_.catalogue->GetString("FRMMSGBOX_TRYME")));
  lblTryMe->adjustSize();

  const double tx = TwipsPerPixelX();
  const double ty = TwipsPerPixelY();
  // Beside the bar where it stands in view at the left edge, centred on the
  // button; a sliding bar is on its way there.
  const int height = static_cast<int>(button->height() * 1.2);
  const int top = frmControles->y() + button->y() - (height - button->height()) / 2;
  const int text_left = PixelsFromTwips(kTextLeft, tx);
  const int width = text_left + static_cast<int>(lblTryMe->width() * 1.1);
  pctTryMe->setGeometry(frmControles->width(), top, width, height);
  ImgTryMe->setGeometry(PixelsFromTwips(kPictureLeft, tx), 0, PixelsFromTwips(kPictureWidth, tx),
                        PixelsFromTwips(kPictureHeight, ty));
  ImgTryMe->move(ImgTryMe->x(), (height - ImgTryMe->height()) / 2);
  lblTryMe->move(text_left, (height - lblTryMe->height()) / 2);
  pctTryMe->hide();
}

}  // namespace folivant
