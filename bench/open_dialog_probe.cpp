// One open dialog in a process of its own, for bench/open_dialog: the
// program's (ShowOpenFilesDialog, filter "All files" "*.*", several files)
// or, as the yardstick, Qt's own widget dialog (QFileDialog without the
// desktop's native one, filter "All files (*.*)"), both titled "Open probe"
// on the same folder.
//
//   open_dialog_probe <program|qt> <folder>
//
// Shows a small window titled "Open dialog probe" and reads the folder's
// names; prints "READY <count>" once both are done. The key O in that window
// opens the dialog, as a reader's shortcut would. While the dialog is up, a
// timer every 20 ms counts the rows its file view lists under the folder;
// when they are as many as the folder's names, it compares them in order
// with the names sorted (the bench's names sort the same by bytes, by
// number and without case) and prints
//
//   CHECK <start> <end> <ok|unordered>     the comparison's own span
//   ROWS <time>                            the tick that saw them all, in order
//
// with times in seconds of CLOCK_MONOTONIC, the clock of the bench's
// script and X helper. The comparison runs on the interface thread, so the
// bench takes its span off the dialog's ping waits. The probe ends when the
// dialog closes, or with the process that started it.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_dialog/open_dialogs.h"

namespace {

double Monotonic() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The file view of the dialog that is up: the visible one of the views its
// makers name (the program's "fileList", Qt's "listView" and "treeView").
QAbstractItemView* ShownFileView() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr) return nullptr;
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
    const QString name = view->objectName();
    if (view->isVisible() && view->model() != nullptr &&
        (name == "fileList" || name == "listView" || name == "treeView")) {
      return view;
    }
  }
  return nullptr;
}

class RowWatch : public QObject {
 public:
  explicit RowWatch(std::vector<QString> names) : names_(std::move(names)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  }
  void Start() { timer_.start(20); }

 private:
  void Tick() {
    const double tick = Monotonic();
    QAbstractItemView* view = ShownFileView();
    if (view == nullptr) return;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    if (model->rowCount(root) != static_cast<int>(names_.size())) return;
    bool ordered = true;
    for (int row = 0; row < static_cast<int>(names_.size()) && ordered; ++row) {
      ordered = model->index(row, 0, root).data().toString() == names_[static_cast<std::size_t>(row)];
    }
    std::printf("CHECK %.6f %.6f %s\n", tick, Monotonic(), ordered ? "ok" : "unordered");
    if (ordered) {
      std::printf("ROWS %.6f\n", tick);
      timer_.stop();
    }
    std::fflush(stdout);
  }

  std::vector<QString> names_;
  QTimer timer_;
};

class ProbeWindow : public QWidget {
 public:
  ProbeWindow(bool qt_dialog, std::string folder, RowWatch& watch)
      : qt_dialog_(qt_dialog), folder_(std::move(folder)), watch_(watch) {
    setWindowTitle("Open dialog probe");
    resize(240, 120);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_O || opened_) {
      QWidget::keyPressEvent(event);
      return;
    }
    opened_ = true;
    watch_.Start();
    if (qt_dialog_) {
      QFileDialog dialog(this, "Open probe", QString::fromStdString(folder_), "All files (*.*)");
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.exec();
    } else {
      folivant::platform::OpenFilesDialogRequest request;
      request.title = "Open probe";
      request.filters = {{"All files", "*.*"}};
      request.start_folder = folder_;
      request.multiple = true;
      folivant::platform::ShowOpenFilesDialog(request, this);
    }
    QApplication::quit();
  }

 private:
  bool qt_dialog_;
  std::string folder_;
  RowWatch& watch_;
  bool opened_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 3 || (std::strcmp(argv[1], "program") != 0 && std::strcmp(argv[1], "qt") != 0)) {
    std::fprintf(stderr, "usage: open_dialog_probe <program|qt> <folder>\n");
    return 2;
  }
  const bool qt_dialog = std::strcmp(argv[1], "qt") == 0;
  const std::string folder = argv[2];
  QApplication app(argc, argv);
  std::vector<std::string> bytes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes.push_back(entry.path().filename());
  std::sort(bytes.begin(), bytes.end());
  std::vector<QString> names;
  names.reserve(bytes.size());
  for (const std::string& name : bytes) names.push_back(QString::fromStdString(name));
  RowWatch watch(std::move(names));
  ProbeWindow window(qt_dialog, folder, watch);
  window.show();
  // With no window manager nothing else gives the window the focus the key
  // needs.
  window.activateWindow();
  std::printf("READY %zu\n", bytes.size());
  std::fflush(stdout);
  return QApplication::exec();
}
