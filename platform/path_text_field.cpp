#include "platform/path_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// Each row of a path box keeps its path's bytes beside its text where the
// text would not give them back.
constexpr int kRowBytesRole = Qt::UserRole + 7;

std::string RowPath(const QComboBox* box, int row) {
  return BytesOf(box->itemText(row), box->itemData(row, kRowBytesRole));
}

}  // namespace

void ShowPath(QLineEdit* field, const std::string& path) { ShowBytes(field, path); }

std::string ShownPath(const QLineEdit* field) { return FieldBytes(field); }

void ShowPaths(QComboBox* box, const std::vector<std::string>& paths, const std::string& current) {
  box->clear();
  for (const std::string& path : paths) {
    const QString text = ShownText(path);
    box->addItem(text);
    const QVariant kept = BytesBeside(path, text);
    if (kept.isValid()) box->setItemData(box->count() - 1, kept, kRowBytesRole);
  }
  // A row the reader picks goes to the field with its own bytes.
  if (box->property("folivantPathRows").isNull()) {
    box->setProperty("folivantPathRows", true);
    QObject::connect(box, &QComboBox::activated, box, [box](int row) {
      if (row < 0 || row >= box->count() || box->lineEdit() == nullptr) return;
      ShowPath(box->lineEdit(), RowPath(box, row));
    });
  }
  if (box->lineEdit() != nullptr) ShowPath(box->lineEdit(), current);
}

std::string ShownPath(const QComboBox* box) {
  if (box->lineEdit() != nullptr) return ShownPath(box->lineEdit());
  const int row = box->currentIndex();
  return row < 0 ? std::string() : RowPath(box, row);
}

}  // namespace folivant::platform
