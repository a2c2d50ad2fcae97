#include "viewer/transitions/transition_plan.h"

#include <algorithm>

#include "platform/rounding.h"

namespace folivant {
namespace {

constexpr int kDefaultSpeed = 6;

// A rectangle of the view in pixels from a picture at `left`, `top` of
// `width` x `height` twips, cut to the view.
Edges ClampedEdges(int left, int top, int width, int height, const TransitionView& v) {
  const double px = std::max(1, v.twips_x), py = std::max(1, v.twips_y);
  Edges e;
  e.left = left < 0 ? 0 : platform::RoundHalfEvenToInt(left / px);
  e.right =
      platform::RoundHalfEvenToInt(std::min(static_cast<double>(left) + width, static_cast<double>(v.view_width)) / px);
  e.top = top < 0 ? 0 : platform::RoundHalfEvenToInt(top / py);
  e.bottom = platform::RoundHalfEvenToInt(
      std::min(static_cast<double>(top) + height, static_cast<double>(v.view_height)) / py);
  return e;
}

}  // namespace

std::optional<TransitionEffect> EffectForCode(int code, const UniformDraw& draw, bool pair_to_pair) {
  using E = TransitionEffect;
  int number = code;
  if (code == 9) {
    const double r = draw ? draw() : 0.0;
    number = std::clamp(static_cast<int>(r * 11), 0, 10) + 1;
  } else if (code >= 10 && code <= 12) {
    number = code - 1;
  } else if (code < 1 || code > 12) {
    return std::nullopt;
  }
  switch (number) {
    case 1: return pair_to_pair ? E::TurningDoublePage : E::TurningPage;
    case 2: return E::TotalRotation;
    case 3: return E::Shift;
    case 4: return E::TotalShift;
    case 5: return E::Expansion;
    case 6: return E::Push;
    case 7: return E::Replace;
    case 8: return E::Appear;
    case 9: return E::ReplaceTwice;
    case 10: return E::ReplaceCenter;
    default: return E::Checkerboard;
  }
}

int TransitionStep(TransitionEffect effect, bool vertical, int speed, int twips_y, const Edges& u, int screen_width,
                   int screen_height) {
  const int base_twips = vertical ? speed * 210 + 140 : speed * 250 + 160;
  // The vertical twips-per-pixel factor serves both directions.
  int step = platform::RoundHalfEvenToInt(static_cast<double>(base_twips) / std::max(1, twips_y));
  const bool scaled =
      effect != TransitionEffect::Shift && effect != TransitionEffect::TotalShift && effect != TransitionEffect::Push;
  if (scaled) {
    // About as many frames for a small page as for one filling the screen.
    if (vertical) {
      step = screen_height > 0 ? platform::RoundHalfEvenToInt(static_cast<double>(step) * u.Height() / screen_height)
                               : step;
    } else {
      step =
          screen_width > 0 ? platform::RoundHalfEvenToInt(static_cast<double>(step) * u.Width() / screen_width) : step;
    }
  }
  if (effect == TransitionEffect::TotalRotation) step = platform::RoundHalfEvenToInt(step * 1.5);
  // A small union at a low speed rounds to 0, which would never end.
  return std::max(1, step);
}

std::optional<TransitionPlan> PlanPageTransition(const TransitionRequest& request, const TransitionView& v,
                                                 const UniformDraw& draw) {
  const int speed = request.speed >= 1 && request.speed <= 11 ? request.speed : kDefaultSpeed;
  const bool pair_to_pair = request.old_was_pair && v.new_is_pair;
  const std::optional<TransitionEffect> effect = EffectForCode(request.type, draw, pair_to_pair);
  if (!effect) return std::nullopt;

  TransitionPlan plan;
  plan.effect = *effect;
  using E = TransitionEffect;
  plan.needs_old_view = *effect == E::TurningPage || *effect == E::TurningDoublePage ||
                        *effect == E::TotalRotation || *effect == E::TotalShift || *effect == E::Push ||
                        *effect == E::Appear;
  EffectArguments& a = plan.arguments;
  a.vertical = request.direction == 1;
  const double px = std::max(1, v.twips_x), py = std::max(1, v.twips_y);
  a.width = platform::RoundHalfEvenToInt(v.view_width / px);
  a.height = platform::RoundHalfEvenToInt(v.view_height / py);
  if (v.auto_back_colour) {
    a.old_rect = a.new_rect = a.union_rect = Edges{0, a.width, 0, a.height};
  } else {
    a.old_rect = ClampedEdges(request.old_left, request.old_top, request.old_width, request.old_height, v);
    a.new_rect = ClampedEdges(v.page_left, v.page_top, v.page_width, v.page_height, v);
    a.union_rect = Edges{std::min(a.old_rect.left, a.new_rect.left), std::max(a.old_rect.right, a.new_rect.right),
                         std::min(a.old_rect.top, a.new_rect.top), std::max(a.old_rect.bottom, a.new_rect.bottom)};
  }
  a.step = TransitionStep(*effect, a.vertical, speed, v.twips_y, a.union_rect, v.screen_width, v.screen_height);
  a.frame_delay = 0.03;
  a.speed = speed;
  // Manga reading runs the other form; either setting, or both, invert once.
  a.forward = v.manga ? !request.forward : request.forward;
  return plan;
}

}  // namespace folivant
