#include "settings/list_box.h"

#include <QCollator>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <stdexcept>

#include "platform/file_pattern.h"
#include "platform/folder_entries.h"
#include "platform/shown_text.h"

namespace folivant {

namespace {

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

// A row shows its text as platform::ShownText shows bytes. File names need
// not be UTF-8, and two names can show alike ("caf\xE9" and
// "caf\xEF\xBF\xBD"), so a row is never read back from what it shows when
// that would change it: a row whose text does not give its bytes back keeps
// them beside the text. The rows of ordinary names carry nothing more, so a
// long page list is still added in one step.
constexpr int kBytesRole = Qt::UserRole + 1;

void KeepBytes(QListWidgetItem* row, std::string_view text, const QString& shown) {
  if (const QVariant kept = platform::BytesBeside(text, shown); kept.isValid()) row->setData(kBytesRole, kept);
}

QListWidgetItem* NewRow(std::string_view text) {
  const QString shown = platform::ShownText(text);
  auto* row = new QListWidgetItem(shown);
  KeepBytes(row, text, shown);
  return row;
}

std::string RowBytes(const QListWidgetItem* row) { return platform::BytesOf(row->text(), row->data(kBytesRole)); }

}  // namespace

int CompareListTexts(std::string_view a, std::string_view b) {
  return Compare(platform::ShownText(a), platform::ShownText(b));
}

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
  if (index != -1 && (index < 0 || index > count())) throw std::out_of_range("ListBox::AddItem: index outside the list");
  QListWidgetItem* row = NewRow(text);
  if (index == -1) index = sorted_ ? SortedPosition(row->text()) : count();
  insertItem(index, row);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) throw std::out_of_range("ListBox::RemoveItem: index outside the list");
  delete takeItem(index);
}

std::string ListBox::List(int index) const {
  if (index < 0 || index >= count()) return {};
  return RowBytes(item(index));
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(RowBytes(item(i)));
  return items;
}

void ListBox::SetItems(const std::vector<std::string>& items) {
  clear();
  if (!sorted_) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& text : items) rows.push_back(platform::ShownText(text));
    addItems(rows);
    for (int i = 0; i < count(); ++i) KeepBytes(item(i), items[static_cast<std::size_t>(i)], rows[i]);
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
  if (path_.empty()) return false;
  std::optional<std::vector<std::string>> names = ReadNames(path_, pattern_);
  if (!names) return false;
  Fill(std::move(*names));
  return true;
}

std::optional<std::vector<std::string>> FileListBox::ReadNames(const std::string& folder, const std::string& pattern) {
  // Regular files through links too; reading that stops part way lists
  // nothing.
  std::vector<platform::FolderEntry> entries;
  if (!platform::ReadFolderEntries(folder, entries, {.follow_links = true, .hidden = false})) return std::nullopt;
  std::vector<std::string> names;
  for (platform::FolderEntry& entry : entries) {
    if (entry.is_regular_file && MatchesFilePattern(entry.name, pattern)) names.push_back(std::move(entry.name));
  }
  return names;
}

void FileListBox::SetListing(const std::string& folder, const std::optional<std::vector<std::string>>& names) {
  path_ = folder;
  clear();
  if (names) Fill(*names);
}

void FileListBox::Fill(std::vector<std::string> names) {
  // Names that show alike keep the order of their bytes, so a listing is
  // the same every time.
  std::vector<std::pair<QString, std::string>> rows;
  rows.reserve(names.size());
  for (std::string& name : names) rows.emplace_back(platform::ShownText(name), std::move(name));
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const int order = Compare(a.first, b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  for (const auto& row : rows) addItem(NewRow(row.second));
}

std::string FileListBox::List(int index) const {
  if (index < 0 || index >= count()) return {};
  return RowBytes(item(index));
}

std::vector<std::string> FileListBox::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < count(); ++i) items.push_back(RowBytes(item(i)));
  return items;
}

}  // namespace folivant
