#include "mainwindow/side_panel_layout.h"

#include "platform/rounding.h"

namespace folivant {
namespace {

std::int64_t WholeTwips(double value) { return platform::RoundHalfEvenToInt64(value).value_or(0); }

}  // namespace

PanelEdgeStep StepPanelEdge(std::int64_t panel_width, std::int64_t client_width, std::int64_t list_left, float dx) {
  const double half = static_cast<double>(client_width) / 2;
  if (static_cast<double>(panel_width) == half && dx < 0) return {};
  // The pointer's steps arrive in single precision, and so is the sum.
  const float width = static_cast<float>(panel_width) - dx;
  if (1.5f * static_cast<float>(list_left) > width) return {PanelEdgeStep::Kind::Hide, 0};
  return {PanelEdgeStep::Kind::Resize, WholeTwips(width > half ? half : static_cast<double>(width))};
}

SidePanelLayout LayOutSidePanel(const SidePanelInput& in) {
  SidePanelLayout out;
  const double half = static_cast<double>(in.client_width) / 2;
  out.panel_width = static_cast<double>(in.panel_width) > half ? WholeTwips(half) : in.panel_width;
  out.panel_left = in.client_width - out.panel_width;
  out.list_width = WholeTwips(static_cast<double>(out.panel_width) - 1.5 * static_cast<double>(in.list_left));
  out.actions_left = in.list_left;
  out.actions_width = out.list_width;

  if (in.vscroll_visible) out.vscroll_left = out.panel_left - in.vscroll_width;
  if (in.hscroll_visible) {
    out.hscroll_width = in.client_width - (in.vscroll_visible ? in.vscroll_width : 0) - out.panel_width;
  }
  if (in.bar_at_right) out.bar_left = out.panel_left - in.bar_width;

  if (2 * in.list_top > in.client_height) return out;
  out.panel_height = in.client_height;
  const std::int64_t list_height = in.client_height - 2 * in.list_top - in.actions_height;
  if (list_height > 0) out.list_height = list_height;
  out.actions_top = in.list_top + out.list_height.value_or(in.list_height);
  return out;
}

}  // namespace folivant
