#pragma once
// What the tests of the library's rating, bookmark and favourite commands
// share: a host that stands in for the main window, a library dialog opened
// over a prepared result list, and a way to act inside a modal window.
#include <QApplication>
#include <QListWidget>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/read_write_file.h"
#include "containers/container_kind.h"
#include "library/frm_search_cb.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant::testing {

class ToolsHost : public LibraryDialogHost {
 public:
  int DocumentKind() const override { return -1; }
  std::string OpenContainerPath() const override { return {}; }
  bool AlwaysOnTopChecked() const override { return false; }
  std::string DataFolder() const override { return data_folder; }
  std::string PickFolder(QWidget*, const std::string&, const std::string&) override { return {}; }
  const CReadWriteFile* SettingsFile() const override { return settings_file.GetPath().empty() ? nullptr : &settings_file; }
  void WriteConfigNow() override { ++writes; }
  void ActualizarBookmarks() override { ++bookmark_refreshes; }
  std::vector<std::pair<std::string, bool>> BookmarkItems() const override { return bookmark_items; }
  void OpenDocumentAt(const std::string& path, int page) override { opened.emplace_back(path, page); }

  std::string data_folder;
  CReadWriteFile settings_file;
  int writes = 0;
  int bookmark_refreshes = 0;
  std::vector<std::pair<std::string, bool>> bookmark_items;
  std::vector<std::pair<std::string, int>> opened;
};

// Runs `act` on the first shown top-level window named `name` as soon as
// one appears (while a modal loop runs); gives up after 10 s.
inline void WhenShown(const QString& name, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act = std::move(act), deadline] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == name && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> shown(w);
        act(w);
        // A window the test left open would hold the run: it is closed.
        if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog != nullptr && dialog->isVisible()) {
          ADD_FAILURE() << name.toStdString() << " was left open";
          dialog->reject();
        }
        return;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

class LibraryToolsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  void SetUp() override {
    host_.data_folder = data_.path();
    // The list comes from no cache: the tests fill it.
    state_.ResultCacheRead = true;
  }
  // A container file of its own length, so its fingerprint is its own.
  std::string Container(const std::string& name, std::size_t extra) {
    const std::string path = tree_.File(name);
    WriteZipLike(path, extra);
    return path;
  }
  double Key(const std::string& path) const { return *GetFileFingerprint(path); }
  std::size_t AddResult(const std::string& path, std::int16_t rating) {
    return state_.AppendResult(path, Key(path), rating);
  }
  std::unique_ptr<frmSearchCb> Open() {
    auto dialog = std::make_unique<frmSearchCb>(host_, store_, state_);
    dialog->Form_Load();
    dialog->show();
    return dialog;
  }
  // Selects the row of `path` as a click would.
  void Select(frmSearchCb& dialog, const std::string& path) {
    for (int row = 0; row < dialog.listVisible->count(); ++row) {
      const std::size_t index = dialog.listVisible->item(row)->data(Qt::UserRole).toULongLong();
      if (state_.LibraryResults[index].Path == path) {
        dialog.listVisible->setCurrentRow(row);
        return;
      }
    }
    FAIL() << "no row for " << path;
  }
  std::string RowOf(const frmSearchCb& dialog, const std::string& path) const {
    for (int row = 0; row < dialog.listVisible->count(); ++row) {
      const std::size_t index = dialog.listVisible->item(row)->data(Qt::UserRole).toULongLong();
      if (state_.LibraryResults[index].Path == path) return dialog.listVisible->item(row)->text().toStdString();
    }
    return "(none)";
  }

  TempDir data_;
  TempDir tree_;
  ToolsHost host_;
  ConfigStore store_;
  LibraryState state_;
};

}  // namespace folivant::testing
