#include "platform/file_dialog/folder_texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <cstring>

#include "platform/file_dialog/folder_node.h"
#include "platform/interface_language.h"

namespace folivant::platform {
namespace {

// Qt keeps its file-model texts under the model's context, and the type
// texts under the icon provider's or, in older catalogues, the file
// dialog's: the first context that translates the text gives it. Empty
// when none does.
QString TranslatedFileText(const char* source, const char* comment = nullptr) {
  for (const char* context : {"QFileSystemModel", "QAbstractFileIconProvider", "QFileDialog"}) {
    const QString text = QCoreApplication::translate(context, source, comment);
    if (text != QLatin1String(source)) return text;
  }
  return {};
}

QString QtFileText(const char* source, const char* comment = nullptr) {
  const QString text = TranslatedFileText(source, comment);
  return text.isEmpty() ? QString::fromLatin1(source) : text;
}

// `format` with a two-digit year ("yy") made the whole year; quoted
// literals stay as they are.
QString WithWholeYear(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'\'') {
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < format.size() && format[end] == c) ++end;
    out += !quoted && c == u'y' && end - i == 2 ? QStringLiteral("yyyy") : format.mid(i, end - i);
    i = end;
  }
  return out;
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
  const QString file = QtFileText("File");
  if (suffix.isEmpty()) return file;
  const QString phrase = TranslatedFileText("%1 File");
  if (!phrase.isEmpty()) return phrase.arg(suffix);
  // Some catalogues (German's) have no phrase with the suffix, only their
  // word for a file: that word, rather than an English phrase amid the
  // reader's language.
  if (file != QLatin1String("File")) return file;
  return QStringLiteral("%1 File").arg(suffix);
}

QString FolderEntryType(const FolderNode& node) {
  if (!node.answered) return QCoreApplication::translate("FolderModel", "Not answering");
  if (node.folder) return QtFileText("Folder", "All other platforms");
  return FileTypeText(ShownSuffix(node.shown));
}

QString FolderEntrySize(std::uint64_t bytes) {
  return InterfaceLocale().formattedDataSize(static_cast<qint64>(bytes));
}

QString FolderEntryModified(qint64 ms_since_epoch) {
  const QLocale locale = InterfaceLocale();
  return locale.toString(QDateTime::fromMSecsSinceEpoch(ms_since_epoch),
                         WithWholeYear(locale.dateTimeFormat(QLocale::ShortFormat)));
}

QStringList FolderDateSamples() {
  QStringList samples;
  const int year = QDate::currentDate().year();
  for (int month = 1; month <= 12; ++month) {
    for (const int hour : {10, 23}) {
      const QDateTime at(QDate(year, month, 28), QTime(hour, 58, 58));
      samples << FolderEntryModified(at.toMSecsSinceEpoch());
    }
  }
  return samples;
}

QString SystemReason(int error) {
  return QString::fromStdString(ReasonText(error));
}

QString FolderReadReason(int error) {
  if (error == ETIMEDOUT) {
    return QCoreApplication::translate("FolderModel", "The folder's file system does not answer. Try again later.");
  }
  return SystemReason(error);
}

}  // namespace folivant::platform
