#pragma once
// Real mouse clicks on the parts of a scroll bar, found where the style
// draws them.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace folivant::testing {

// Clicks an arrow (SC_ScrollBarAddLine / SubLine) or the trough beside the
// thumb (SC_ScrollBarAddPage / SubPage).
inline void ClickScrollBarPart(QScrollBar& bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = false;
  const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  QPoint at = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
  if (part == QStyle::SC_ScrollBarAddPage) at = QPoint(thumb.right() + 3, thumb.center().y());
  if (part == QStyle::SC_ScrollBarSubPage) at = QPoint(thumb.left() - 3, thumb.center().y());
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace folivant::testing
