#pragma once
// The page-transition driver's arithmetic: from the three transition lines
// and where the old and new page pictures lie, the effect to run, its
// rectangles (old O, new N and their union U, in pixels of the view), its
// step per frame and its direction.
//
// The values are checked again here, since a hand-edited line or an effect
// asked for by a command has not been through the start-up repair: a type
// outside 0-12 plays nothing, a speed outside 1-11 counts as 6 and any
// direction but 1 is horizontal. Every
// step is at least 1 pixel.
#include <optional>

#include "viewer/page_showing.h"
#include "viewer/transitions/transition_frames.h"

namespace folivant {

// What the driver reads of the window besides the request. Lengths in
// twips unless said otherwise.
struct TransitionView {
  int twips_x = 15;
  int twips_y = 15;
  // The view (and transition surface).
  int view_width = 0;
  int view_height = 0;
  // The page picture as laid out for the new pages.
  int page_left = 0;
  int page_top = 0;
  int page_width = 0;
  int page_height = 0;
  // Configuration line 232 is not "0": the animation covers the whole view.
  bool auto_back_colour = false;
  // Manga reading (line 26 is "1" or the manga double-page item is ticked).
  bool manga = false;
  // The new view shows two pages.
  bool new_is_pair = false;
  // The screen in pixels.
  int screen_width = 0;
  int screen_height = 0;
};

struct TransitionPlan {
  TransitionEffect effect = TransitionEffect::Replace;
  EffectArguments arguments;
  // The effect reads a copy of the old view.
  bool needs_old_view = false;
};

// The effect for a stored transition code (1-12; 9 draws one of the eleven
// effects with `draw`); nothing for 0 or an unknown code. A page turn is the
// double form when `pair_to_pair`.
std::optional<TransitionEffect> EffectForCode(int code, const UniformDraw& draw, bool pair_to_pair);

// The step in pixels for the effect at `speed`, scaled to the union against
// the screen except for the shifts and the push; at least 1.
int TransitionStep(TransitionEffect effect, bool vertical, int speed, int twips_y, const Edges& union_rect,
                   int screen_width, int screen_height);

// The whole plan; nothing when no transition is to play.
std::optional<TransitionPlan> PlanPageTransition(const TransitionRequest& request, const TransitionView& view,
                                                 const UniformDraw& draw);

}  // namespace folivant
