#pragma once
// The rows of the program's file dialog ("fileList"), read and clicked as
// the reader does. The dialog's folder arrives after the dialog is up, so
// each helper first waits until the folder shown is all listed. A row is
// named by its name's bytes (a "/" is not part of a folder's name).
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/places.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::testing {

inline QTreeView& ChooserList(QWidget& dialog) {
  auto* list = dialog.findChild<QTreeView*>("fileList");
  EXPECT_NE(list, nullptr) << "the dialog has no file list";
  return *list;
}

// Waits until the dialog knows what the paths it asked about are (its
// start folder, a typed folder or name) and the folder it then shows is
// read and all its rows are in.
inline bool WaitListed(QWidget& dialog) {
  auto* chooser = qobject_cast<platform::FileChooserDialog*>(&dialog);
  auto* model = qobject_cast<platform::FolderModel*>(ChooserList(dialog).model());
  if (chooser == nullptr || model == nullptr) return true;
  const bool listed =
      QTest::qWaitFor([&] { return !chooser->Asking() && !model->IsLoading(chooser->Folder()); }, 10000);
  EXPECT_TRUE(listed) << "the folder was not listed in time: " << chooser->Folder();
  return listed;
}

// The name bytes of a row: from its path when the model keeps one, else
// the text it shows.
inline std::string ChooserRowName(const QModelIndex& row) {
  const QVariant path = row.data(platform::FolderModel::kPathBytesRole);
  if (!path.isValid()) return row.data().toString().toStdString();
  const QByteArray bytes = path.toByteArray();
  return platform::GetFileNamePart(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The rows listed, in their order: their names' bytes, a "/" after a
// folder's.
inline std::vector<std::string> ChooserRows(QWidget& dialog) {
  WaitListed(dialog);
  QTreeView& list = ChooserList(dialog);
  const QAbstractItemModel& model = *list.model();
  std::vector<std::string> rows;
  for (int r = 0; r < model.rowCount(list.rootIndex()); ++r) {
    const QModelIndex row = model.index(r, 0, list.rootIndex());
    const bool folder = row.data(platform::FolderModel::kKindRole).toInt() ==
                        static_cast<int>(platform::FolderModel::Kind::Folder);
    rows.push_back(ChooserRowName(row) + (folder ? "/" : ""));
  }
  return rows;
}

// The row named `name` as the list shows it now, without waiting for its
// folder's read; invalid when there is none (yet).
inline QModelIndex ShownChooserRow(QWidget& dialog, const std::string& name) {
  QTreeView& list = ChooserList(dialog);
  const QAbstractItemModel& model = *list.model();
  for (int r = 0; r < model.rowCount(list.rootIndex()); ++r) {
    const QModelIndex row = model.index(r, 0, list.rootIndex());
    if (ChooserRowName(row) == name) return row;
  }
  return {};
}

// The type the list shows now for the row named `name`; empty when there
// is no such row (yet).
inline QString ShownChooserRowType(QWidget& dialog, const std::string& name) {
  const QModelIndex row = ShownChooserRow(dialog, name);
  return row.isValid() ? row.sibling(row.row(), 2).data().toString() : QString();
}

inline QModelIndex ChooserRow(QWidget& dialog, const std::string& name) {
  WaitListed(dialog);
  const QModelIndex row = ShownChooserRow(dialog, name);
  if (!row.isValid()) ADD_FAILURE() << "no row " << name;
  return row;
}

// Clicks the row named `name` (with `keys` held); false when there is none.
inline bool ClickChooserRow(QWidget& dialog, const std::string& name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  const QModelIndex row = ChooserRow(dialog, name);
  if (!row.isValid()) return false;
  QTreeView& list = ChooserList(dialog);
  list.scrollTo(row);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, list.visualRect(row).center());
  return true;
}

// Double-clicks `row` of the list, brought into view first.
inline void DoubleClickChooserIndex(QWidget& dialog, const QModelIndex& row) {
  QTreeView& list = ChooserList(dialog);
  list.scrollTo(row);
  const QPoint where = list.visualRect(row).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, where);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, where);
}

inline bool DoubleClickChooserRow(QWidget& dialog, const std::string& name) {
  const QModelIndex row = ChooserRow(dialog, name);
  if (!row.isValid()) return false;
  DoubleClickChooserIndex(dialog, row);
  return true;
}

// The row of the dialog's places that leads to `path`, or null. The places
// other than the root come as their questions are answered: the row is
// waited for while they are asked.
inline QListWidgetItem* ChooserPlace(QWidget& dialog, const std::string& path) {
  auto* places = dialog.findChild<platform::PlacesView*>("placesList");
  EXPECT_NE(places, nullptr) << "the dialog has no places";
  if (places == nullptr) return nullptr;
  const auto find = [&]() -> QListWidgetItem* {
    for (int i = 0; i < places->count(); ++i) {
      const QByteArray bytes = places->item(i)->data(platform::PlacesView::kPathBytesRole).toByteArray();
      if (std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())) == path) return places->item(i);
    }
    return nullptr;
  };
  static_cast<void>(QTest::qWaitFor([&] { return find() != nullptr || !places->AskingAbout(path); }, 10000));
  return find();
}

// Clicks the place that leads to `path`; false when there is none.
inline bool ClickChooserPlace(QWidget& dialog, const std::string& path) {
  QListWidgetItem* place = ChooserPlace(dialog, path);
  if (place == nullptr) {
    ADD_FAILURE() << "no place " << path;
    return false;
  }
  QListWidget& places = *place->listWidget();
  places.scrollToItem(place);
  QTest::mouseClick(places.viewport(), Qt::LeftButton, Qt::NoModifier, places.visualItemRect(place).center());
  return true;
}

}  // namespace folivant::testing
