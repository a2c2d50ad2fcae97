#pragma once
// Which "Try me!" hint a page change offers. Three features are off by
// default (double page, colour improvement, page transitions); on some
// program starts the reader is pointed at one of them. The start count's
// last digit picks the feature, and a feature already tried or already on
// is never hinted at.
#include "app/config_lines.h"
#include "imaging/transition_choice.h"

namespace folivant {

// The hints' numbers, as the window's TryMe takes them.
inline constexpr int kTryMeNone = 0;
inline constexpr int kTryMeDoublePage = 1;
inline constexpr int kTryMeColourImprovement = 2;
inline constexpr int kTryMeTransitions = 3;

// The hint that the configuration `lines` offer: the start count (line 10,
// scrambled) must read back as a whole number; its last digit 1 or 7 offers
// the colour improvement, 2 the transitions, 4 the double page, each only
// while its "tried" line is "0" and the feature is off. kTryMeNone for
// anything else. `transition` is the effect this page change plays in
// place of line 105's (a drag turn's): the transitions are then on.
int TryMeHintToOffer(const ConfigLineArray& lines, const TransitionOverride& transition = {});

}  // namespace folivant
