#include "settings/list_box.h"

#include <QCollator>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/file_pattern.h"

namespace folivant {

namespace {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const QCollator& ListCollator() {
  static const QCollator collator = [] {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
  }();
  return collator;
}

int Compare(const QString& a, const QString& b) {
  const int r = ListCollator().compare(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

int CompareListTexts(std::string_view a, std::string_view b) { return Compare(ToQString(a), ToQString(b)); }

// ---- ListBox ---------------------------------------------------------------

ListBox::ListBox(const QString& name, bool sorted, QWidget* parent) : QListWidget(parent), sorted_(sorted) {
  setObjectName(name);
  setSortingEnabled(false);  // the order is kept by AddItem, with the locale's collation
  hide();
}

void ListBox::Clear() { clear(); }

int ListBox::SortedPosition(const QString& text) const {
  // First row that sorts after `text`: equal rows keep their insertion order.
  int low = 0, high = count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (Compare(text, item(mid)->text()) < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

void ListBox::AddItem(std::string_view text, int index) {
  const QString row = ToQString(text);
  if (index == -1) {
    insertItem(sorted_ ? SortedPosition(row) : count(), row);
    return;
  }
  if (index < 0 || index > count()) throw std::out_of_range("ListBox::AddItem: index outside the list");
  insertItem(index, row);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) throw std::out_of_range("ListBox::RemoveItem: index outside the list");
  delete takeItem(index);
}

std::string ListBox::List(int index) const {
  if (index < 0 || index >= count()) return {};
  return item(index)->text().toStdString();
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(item(i)->text().toStdString());
  return items;
}

void ListBox::SetItems(const std::vector<std::string>& items) {
  clear();
  if (!sorted_) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& text : items) rows.push_back(ToQString(text));
    addItems(rows);
    return;
  }
  for (const std::string& text : items) AddItem(text);
}

// ---- FileListBox -----------------------------------------------------------

FileListBox::FileListBox(const QString& name, std::string pattern, QWidget* parent)
    : QListWidget(parent), pattern_(std::move(pattern)) {
  setObjectName(name);
  hide();
}

void FileListBox::SetPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  if (!path_.empty()) Refresh();
}

bool FileListBox::SetPath(const std::string& folder) {
  path_ = folder;
  return Refresh();
}

bool FileListBox::Refresh() {
  clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path_.empty()) return false;
  fs::directory_iterator it(fs::path(path_), ec);
  if (ec) return false;
  std::vector<QString> names;
  // Paths are UTF-8 bytes on this platform, so the native strings are used as
  // they are.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code type_error;
    if (!entry.is_regular_file(type_error)) continue;  // follows links; broken links fail
    if (!MatchesFilePattern(name, pattern_)) continue;
    names.push_back(ToQString(name));
  }
  if (ec) return false;  // reading stopped part way: the list stays empty
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return Compare(a, b) < 0; });
  for (const QString& name : names) addItem(name);
  return true;
}

std::string FileListBox::List(int index) const {
  if (index < 0 || index >= count()) return {};
  return item(index)->text().toStdString();
}

std::vector<std::string> FileListBox::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < count(); ++i) items.push_back(item(i)->text().toStdString());
  return items;
}

}  // namespace folivant
