#include "platform/file_dialog/folder_texts.h"

#include <QCoreApplication>
#include <cstring>

#include "platform/file_dialog/folder_node.h"

namespace folivant::platform {
namespace {

// Qt keeps its file-model texts under the model's context, and the type
// texts under the icon provider's or, in older catalogues, the file
// dialog's: the first context that translates the text gives it.
QString QtFileText(const char* source, const char* comment = nullptr) {
  for (const char* context : {"QFileSystemModel", "QAbstractFileIconProvider", "QFileDialog"}) {
    const QString text = QCoreApplication::translate(context, source, comment);
    if (text != QLatin1String(source)) return text;
  }
  return QString::fromLatin1(source);
}

}  // namespace

QString DialogText(const char* source) { return QCoreApplication::translate("QFileDialog", source); }

QString FolderColumnHeader(int column) {
  switch (column) {
    case 0:
      return QCoreApplication::translate("QFileSystemModel", "Name");
    case 1:
      return QCoreApplication::translate("QFileSystemModel", "Size");
    case 2:
      return QCoreApplication::translate("QFileSystemModel", "Type", "All other platforms");
    case 3:
      return QCoreApplication::translate("QFileSystemModel", "Date Modified");
    default:
      return {};
  }
}

QStringView ShownSuffix(const QString& shown) {
  const qsizetype dot = shown.lastIndexOf(u'.');
  if (dot <= 0) return {};
  return QStringView(shown).mid(dot + 1);
}

QString FileTypeText(QStringView suffix) {
  if (!suffix.isEmpty()) return QtFileText("%1 File").arg(suffix);
  return QtFileText("File");
}

QString FolderEntryType(const FolderNode& node) {
  if (node.folder) return QtFileText("Folder", "All other platforms");
  return FileTypeText(ShownSuffix(node.shown));
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace folivant::platform
