#include "platform/colour_dialog.h"

#include <QColor>
#include <QColorDialog>
#include <utility>

namespace folivant::platform {
namespace {

ColourDialogAnswerer& Answerer() {
  static ColourDialogAnswerer answerer;
  return answerer;
}

QColor FromBgr(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t ToBgr(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

}  // namespace

std::optional<std::uint32_t> PickColour(std::uint32_t initial, QWidget* parent) {
  if (Answerer()) return Answerer()(initial & 0x00FFFFFFu);
  QColorDialog dialog(FromBgr(initial), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToBgr(dialog.selectedColor());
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
