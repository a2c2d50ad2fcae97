// Entry point of the viewer. For now it opens an empty main window; the
// start-up sequence that loads configuration and documents comes with the
// start-up module.
#include <QApplication>
#include <QMainWindow>

#include "app/product.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(folivant::kProductName);
  QMainWindow window;
  window.setObjectName("frmMain");
  window.setWindowTitle(folivant::kProductName);
  window.resize(900, 700);
  window.show();
  return QApplication::exec();
}
