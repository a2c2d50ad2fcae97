#include "platform/path_text_field.h"

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QVariant>

namespace folivant::platform {
namespace {

// The field's kept path, and the text it was shown as.
constexpr const char* kPathBytes = "folivantPathBytes";
constexpr const char* kPathText = "folivantPathText";
constexpr int kRowBytesRole = Qt::UserRole + 7;

QString AsText(const std::string& path) { return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())); }

QByteArray AsBytes(const std::string& path) { return QByteArray(path.data(), static_cast<qsizetype>(path.size())); }

std::string FromBytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

}  // namespace

void ShowPath(QLineEdit* field, const std::string& path) {
  const QString text = AsText(path);
  field->setProperty(kPathBytes, AsBytes(path));
  field->setProperty(kPathText, text);
  field->setText(text);
}

std::string ShownPath(const QLineEdit* field) {
  const QVariant text = field->property(kPathText);
  if (text.isValid() && text.toString() == field->text()) return FromBytes(field->property(kPathBytes).toByteArray());
  return field->text().toStdString();
}

void ShowPaths(QComboBox* box, const std::vector<std::string>& paths, const std::string& current) {
  box->clear();
  for (const std::string& path : paths) {
    box->addItem(AsText(path));
    box->setItemData(box->count() - 1, AsBytes(path), kRowBytesRole);
  }
  // A row the reader picks goes to the field with its own bytes.
  if (box->property("folivantPathRows").isNull()) {
    box->setProperty("folivantPathRows", true);
    QObject::connect(box, &QComboBox::activated, box, [box](int row) {
      if (row < 0 || row >= box->count() || box->lineEdit() == nullptr) return;
      ShowPath(box->lineEdit(), FromBytes(box->itemData(row, kRowBytesRole).toByteArray()));
    });
  }
  if (box->lineEdit() != nullptr) ShowPath(box->lineEdit(), current);
}

std::string ShownPath(const QComboBox* box) {
  if (box->lineEdit() != nullptr) return ShownPath(box->lineEdit());
  const int row = box->currentIndex();
  return row < 0 ? std::string() : FromBytes(box->itemData(row, kRowBytesRole).toByteArray());
}

}  // namespace folivant::platform
