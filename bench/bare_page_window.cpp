// The yardstick of the launch bench: the least a Qt program does to show a
// comic page. It decodes one JPEG with Qt's own reader and paints it scaled
// to fit (smooth scaling, centred on black) in a window of the given place
// and size, and nothing else: no archive, no settings, no page cache. The
// bench starts it as it starts the viewer and times both to the page's
// pixels on the screen, so the ratio says what the viewer adds to Qt's floor.
//
//   bare_page_window PAGE.jpg X Y WIDTH HEIGHT
#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class PageWindow : public QWidget {
 public:
  explicit PageWindow(QImage page) : page_(std::move(page)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (page_.isNull()) return;
    const QSize shown = page_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, page_);
  }

 private:
  QImage page_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: bare_page_window PAGE.jpg X Y WIDTH HEIGHT\n");
    return 2;
  }
  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  const QImage page = reader.read();
  if (page.isNull()) {
    std::fprintf(stderr, "bare_page_window: %s: %s\n", argv[1], qPrintable(reader.errorString()));
    return 1;
  }
  PageWindow window(page);
  window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  window.show();
  return application.exec();
}
