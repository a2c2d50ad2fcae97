#include "platform/colour_dialog.h"

#include <QColor>
#include <QColorDialog>
#include <utility>

#include "platform/bgr_colour.h"

namespace folivant::platform {
namespace {

ColourDialogAnswerer& Answerer() {
  static ColourDialogAnswerer answerer;
  return answerer;
}

}  // namespace

std::optional<std::uint32_t> PickColour(std::uint32_t initial, QWidget* parent) {
  if (Answerer()) return Answerer()(initial & 0x00FFFFFFu);
  // The reader's custom colours are not kept between calls: every dialog
  // starts with all of them black.
  for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, QColor(Qt::black));
  QColorDialog dialog(ColourFromBgr(initial), parent);
  // Qt's own dialog whatever the desktop offers: it speaks the interface
  // language through Qt's translation, as the program's other windows do.
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  dialog.setObjectName("PickColourDialog");
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return BgrFromColour(dialog.selectedColor());
}

ScopedColourDialogAnswerer::ScopedColourDialogAnswerer(std::optional<std::uint32_t> answer)
    : previous_(std::move(Answerer())) {
  Answerer() = [this, answer](std::uint32_t initial) {
    shown_.push_back(initial);
    return answer;
  };
}

ScopedColourDialogAnswerer::~ScopedColourDialogAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
