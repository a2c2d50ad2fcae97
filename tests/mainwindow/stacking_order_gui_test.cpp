// Raising controls in order: the same stacking as raising each in turn,
// and no restacking (so no repaint) when they already lie so.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <vector>

#include "mainwindow/stacking_order.h"

namespace folivant {
namespace {

// Counts the stacking changes each watched widget is told of.
class ZOrderCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++changes[watched];
    return false;
  }
  int Total() const {
    int total = 0;
    for (const auto& [widget, count] : changes) total += count;
    return total;
  }
  std::map<QObject*, int> changes;
};

std::vector<QWidget*> WidgetChildren(const QWidget& parent) {
  std::vector<QWidget*> widgets;
  for (QObject* child : parent.children()) {
    if (child->isWidgetType()) widgets.push_back(static_cast<QWidget*>(child));
  }
  return widgets;
}

class StackingOrderTest : public ::testing::Test {
 protected:
  StackingOrderTest() {
    for (int i = 0; i < 4; ++i) {
      a.push_back(new QWidget(&left));
      b.push_back(new QWidget(&right));
    }
    for (QWidget* w : a) w->installEventFilter(&counter);
    for (QWidget* w : b) w->installEventFilter(&counter);
  }
  QWidget left;
  QWidget right;
  std::vector<QWidget*> a;
  std::vector<QWidget*> b;
  ZOrderCounter counter;
};

TEST_F(StackingOrderTest, EndsAsRaisingEachInTurn) {
  // Each case raises a list; the expectation is what raise() one by one gives.
  const std::vector<std::vector<int>> cases = {{0}, {1, 0}, {0, 2, 1}, {3, 1}, {2, 3}};
  for (const std::vector<int>& order : cases) {
    QWidget expected_parent;
    std::vector<QWidget*> twins;
    for (int i = 0; i < 4; ++i) twins.push_back(new QWidget(&expected_parent));
    for (int i : order) twins[static_cast<std::size_t>(i)]->raise();

    QWidget parent;
    std::vector<QWidget*> ours;
    for (int i = 0; i < 4; ++i) ours.push_back(new QWidget(&parent));
    std::vector<QWidget*> raised;
    for (int i : order) raised.push_back(ours[static_cast<std::size_t>(i)]);
    RaiseInOrder(raised);
    std::vector<int> got, want;
    for (QWidget* w : WidgetChildren(parent))
      got.push_back(static_cast<int>(std::find(ours.begin(), ours.end(), w) - ours.begin()));
    for (QWidget* w : WidgetChildren(expected_parent))
      want.push_back(static_cast<int>(std::find(twins.begin(), twins.end(), w) - twins.begin()));
    EXPECT_EQ(got, want) << "raising " << order.size() << " widgets starting with " << order[0];
  }
}

TEST_F(StackingOrderTest, RaisesNothingWhenAlreadyOnTopInThatOrder) {
  // Widgets of two parents, interleaved, already the top of each parent.
  RaiseInOrder({a[1], b[2], a[3], b[3]});
  counter.changes.clear();
  RaiseInOrder({a[1], b[2], a[3], b[3]});
  EXPECT_EQ(counter.Total(), 0);

  // The same widgets in another order are restacked.
  RaiseInOrder({a[3], b[2], a[1], b[3]});
  EXPECT_EQ(counter.changes[a[1]], 1);
  EXPECT_EQ(counter.changes[b[3]], 1);
  const std::vector<QWidget*> lefts = WidgetChildren(left);
  const std::vector<QWidget*> rights = WidgetChildren(right);
  EXPECT_EQ(std::vector<QWidget*>(lefts.end() - 2, lefts.end()), (std::vector<QWidget*>{a[3], a[1]}));
  EXPECT_EQ(std::vector<QWidget*>(rights.end() - 2, rights.end()), (std::vector<QWidget*>{b[2], b[3]}));
}

TEST_F(StackingOrderTest, AWidgetAboveThemIsPutBelow) {
  RaiseInOrder({a[0], a[1]});
  a[2]->raise();
  counter.changes.clear();
  RaiseInOrder({a[0], a[1]});
  const std::vector<QWidget*> order = WidgetChildren(left);
  EXPECT_EQ(order[order.size() - 2], a[0]);
  EXPECT_EQ(order.back(), a[1]);
  EXPECT_GT(counter.Total(), 0);
}

TEST_F(StackingOrderTest, ObjectsThatAreNotWidgetsDoNotCount) {
  RaiseInOrder({a[2], a[3]});
  new QObject(&left);  // a timer or a helper made later
  counter.changes.clear();
  RaiseInOrder({a[2], a[3]});
  EXPECT_EQ(counter.Total(), 0);
}

}  // namespace
}  // namespace folivant
