#pragma once
// The smooth shrunk copy a page is drawn from when it is shown smaller
// than its pixels, and the plan for making one on a page worker while the
// page itself is prepared.
//
// The page view makes the copy at a page's first paint; for a page the next
// turn will show, a page worker makes it right after the page is finished,
// at the size the current layout draws a page of that size in that place.
// The view uses such a copy only while its layout is still the one the plan
// was made for. Both ways are the same function of the same pixels.
#include <cstdint>

#include <QImage>
#include <QSize>

namespace folivant {

// The area-averaged copy of `page` at `drawn`.
inline QImage ShrunkPageCopy(const QImage& page, QSize drawn) {
  return page.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A copy to make of a page that turns out to be `page_size` in pixels:
// `drawn` its size, `layout` the view's layout it is for (the view tells
// whether that still holds). No copy when `drawn` is empty.
struct PageCopyPlan {
  QSize page_size;
  QSize drawn;
  std::uint64_t layout = 0;
  bool Wanted() const { return !drawn.isEmpty(); }
};

}  // namespace folivant
