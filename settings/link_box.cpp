/*
 * Builds the look of a link from a plain line edit and, separately, turns a left-button release on
 * a widget into a call. MakeLinkBox sets appearance only; a box reacts to clicks once OnClick has
 * put a filter on it.
 */
#include "settings/link_box.h"

#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <utility>

namespace folivant {
namespace {

class ClickFilter final : public QObject {
 public:
  ClickFilter(QWidget* control, std::function<void()> action) : QObject(control), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* release = static_cast<QMouseEvent*>(event);
      const auto* control = static_cast<QWidget*>(watched);
      // A widget keeps receiving the mouse while the button is held, so a release can arrive with
      // a position outside it; the rectangle test drops those.
      if (release->button() == Qt::LeftButton && control->rect().contains(release->position().toPoint()) &&
          action_) {
        action_();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

QLineEdit* MakeLinkBox(QWidget* parent, const char* name, bool underlined) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setReadOnly(true);
  box->setFrame(false);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  palette.setColor(QPalette::Text, Qt::blue);
  box->setPalette(palette);
  QFont font = box->font();
  font.setBold(true);
  font.setUnderline(underlined);
  box->setFont(font);
  if (underlined) box->setCursor(Qt::PointingHandCursor);
  return box;
}

void OnClick(QWidget* control, std::function<void()> action) {
  // Filters add up: a second call for the same control leaves the first action in place.
  control->installEventFilter(new ClickFilter(control, std::move(action)));
}

}  // namespace folivant
