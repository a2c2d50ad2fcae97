#pragma once
// The stepping of the print position preview through the sheets of a run:
// which list positions the sheet shown carries, where Next and Previous go,
// and the counter's text. The sheets follow the print engine's pairing.
#include <string>
#include <string_view>

namespace folivant {

struct PreviewPosition {
  int first = 1;    // m_iPreviewFirst: Previous never goes below it
  int last = 0;     // m_iPreviewLast: Next never goes beyond it
  int pos = 1;      // m_iPreviewPos: the first or only page of the sheet shown
  int second = -1;  // m_iPreviewSecond: -1 for a lone page
};

struct PreviewRules {
  bool two_page = false;  // chkUseDouble and the double-page view
  std::string parity = "0";
  bool odd_even = false;  // only odd or only even sheets
};

// Position p is the second page of a pair.
bool IsSecondOfPair(int p, std::string_view parity);

// Brings `pos` to the first page of its sheet and sets `second`.
void PairPreviewSheet(PreviewPosition& state, const PreviewRules& rules);

// The run of mode 1: the sheet that holds `current_page`.
PreviewPosition CurrentPageRun(int current_page, int page_count, const PreviewRules& rules);

// Opens the run at its first sheet, or at its second with only even sheets
// (which then becomes the first). Returns false when only even sheets are
// asked and the run has no second sheet: nothing is drawn then.
bool OpenPreview(PreviewPosition& state, const PreviewRules& rules, bool even_only);

// Next and Previous: false when the step would leave the run.
bool PreviewNext(PreviewPosition& state, const PreviewRules& rules);
bool PreviewPrevious(PreviewPosition& state, const PreviewRules& rules);

// "5", or "2-3" for a pair.
std::string PreviewCounter(const PreviewPosition& state);

}  // namespace folivant
