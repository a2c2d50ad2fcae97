/*
 * Steps through the sheets of a run by moving one list position and deriving its partner. The
 * first and last positions must be set before OpenPreview picks the opening sheet; PreviewNext and
 * PreviewPrevious go on from there. A step may land on the second page of a pair, which
 * PairPreviewSheet then corrects.
 */
#include "printing/print_preview.h"

namespace folivant {

bool IsSecondOfPair(int p, std::string_view parity) {
  return p > 1 && ((parity == "0" && p % 2 == 0) || (parity == "1" && p % 2 == 1));
}

void PairPreviewSheet(PreviewPosition& state, const PreviewRules& rules) {
  state.second = -1;
  if (!rules.two_page) return;
  if (IsSecondOfPair(state.pos, rules.parity)) --state.pos;
  if (rules.parity == "1" && state.pos == 1) return;
  if (state.pos < state.last) {
    // With parity "0" and a run from 2, position 2 steps back to 1, outside the run, so it returns
    // to 2 and stands alone.
    if (state.pos < state.first) {
      ++state.pos;  // its partner lies before the run
    } else {
      state.second = state.pos + 1;
    }
  }
}

PreviewPosition CurrentPageRun(int current_page, int page_count, const PreviewRules& rules) {
  PreviewPosition state;
  state.first = state.last = current_page;
  if (rules.two_page) {
    if (IsSecondOfPair(state.first, rules.parity)) --state.first;
    if (!(rules.parity == "1" && state.first == 1) && state.first < page_count) state.last = state.first + 1;
  }
  state.pos = state.first;
  return state;
}

bool OpenPreview(PreviewPosition& state, const PreviewRules& rules, bool even_only) {
  state.pos = state.first;
  if (even_only) {
    int step = 1;
    if (rules.two_page) {
      // Pairs a copy to learn how many pages the first sheet holds. In a run 1 to 6 with parity
      // "0" the step is 2, opening at 3-4.
      PreviewPosition probe = state;
      PairPreviewSheet(probe, rules);
      step = probe.second == -1 ? 1 : 2;
    }
    if (state.pos + step > state.last) return false;
    state.pos += step;
    PairPreviewSheet(state, rules);
    state.first = state.pos;
    return true;
  }
  PairPreviewSheet(state, rules);
  return true;
}

bool PreviewNext(PreviewPosition& state, const PreviewRules& rules) {
  int step;
  if (rules.two_page) {
    step = state.second == -1 ? 1 : 2;
    // Passes over one sheet, counted as a full pair: from 1-2 the step is 4, to 5.
    if (rules.odd_even) step += 2;
  } else {
    step = rules.odd_even ? 2 : 1;
  }
  if (state.pos + step > state.last) return false;
  state.pos += step;
  PairPreviewSheet(state, rules);
  return true;
}

bool PreviewPrevious(PreviewPosition& state, const PreviewRules& rules) {
  // Three back from 5 is 2, which pairing turns into sheet 1-2.
  const int step = rules.odd_even ? (rules.two_page ? 3 : 2) : 1;
  if (state.pos - step < state.first) return false;
  state.pos -= step;
  PairPreviewSheet(state, rules);
  return true;
}

std::string PreviewCounter(const PreviewPosition& state) {
  std::string text = std::to_string(state.pos);
  if (state.second != -1) text += "-" + std::to_string(state.second);
  return text;
}

}  // namespace folivant
