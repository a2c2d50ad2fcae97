#include "imaging/try_me_offer.h"

#include <cstdint>
#include <optional>

#include "app/text_scrambler.h"
#include "app/value_helpers.h"

namespace folivant {

int TryMeHintToOffer(const ConfigLineArray& lines, const TransitionOverride& transition) {
  const std::optional<std::int32_t> count = ParseLong(UnscrambleTextAOrError(lines[CfgStartCount]));
  if (!count) return kTryMeNone;
  const std::int32_t n = *count % 10;
  if (lines[CfgHintColourDone] == "0" && (n == 1 || n == 7) && lines[CfgColourImprovement] == "0") {
    return kTryMeColourImprovement;
  }
  const bool transitions_off = transition ? transition->type == 0 : lines[CfgTransitionType] == "0";
  if (lines[CfgHintTransitionDone] == "0" && n == 2 && transitions_off) return kTryMeTransitions;
  if (lines[CfgHintDoublePageDone] == "0" && n == 4 && lines[CfgDoublePage] == "0") return kTryMeDoublePage;
  return kTryMeNone;
}

}  // namespace folivant
