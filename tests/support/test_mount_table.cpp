#include "tests/support/test_mount_table.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string_view>
#include <utility>

namespace folivant::testing {
namespace {

struct Table {
  std::mutex mutex;
  std::vector<platform::MountEntry> mounts{TestRootMount()};
  // The file a program started by a test reads; empty before the table is
  // private.
  std::string file;
};

// Never destroyed: the program's workers may read the table while the test
// program ends.
Table& TheTable() {
  static auto* table = new Table;
  return *table;
}

// A field of the table with the bytes that would end it (blanks, line
// ends) and the escape itself as the kernel writes them: "\040".
std::string Escaped(std::string_view field) {
  std::string out;
  for (const char c : field) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      out += octal;
    } else {
      out += c;
    }
  }
  return out;
}

// Written beside and renamed over the file: a program that starts meanwhile
// reads the old table or the new, never half of one. Under the table's lock.
void WriteFile(const Table& table) {
  if (table.file.empty()) return;
  const std::string beside = table.file + ".new";
  WriteBytes(beside, MountInfoText(table.mounts));
  if (std::rename(beside.c_str(), table.file.c_str()) != 0) {
    std::perror("rename");
    std::abort();
  }
}

}  // namespace

platform::MountEntry TestRootMount() { return {"/", "ext4", "folivant-test-root", 0, 0}; }

PrivateMountTable::PrivateMountTable() {
  Table& table = TheTable();
  {
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.file = file_;
    WriteFile(table);
  }
  // Kept to the end of the process: a worker that reads the table late still
  // reads this one.
  platform::SetMountTableSource(TestMountTable);
}

PrivateMountTable::~PrivateMountTable() {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.file.clear();
}

std::vector<platform::MountEntry> TestMountTable() {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return table.mounts;
}

void AddTestMount(const platform::MountEntry& mount) {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.mounts.push_back(mount);
  WriteFile(table);
}

void RemoveTestMount(const std::string& mount_point) {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> lock(table.mutex);
  for (auto entry = table.mounts.rbegin(); entry != table.mounts.rend(); ++entry) {
    if (entry->mount_point != mount_point) continue;
    table.mounts.erase(std::next(entry).base());
    WriteFile(table);
    return;
  }
}

std::string MountInfoText(const std::vector<platform::MountEntry>& table) {
  std::string text;
  int id = 1;
  for (const platform::MountEntry& mount : table) {
    text += std::to_string(id) + " 1 " + std::to_string(mount.major) + ":" + std::to_string(mount.minor) + " / " +
            Escaped(mount.mount_point) + " rw - " + Escaped(mount.fs_type) + " " +
            Escaped(mount.source.empty() ? std::string("none") : mount.source) + " rw\n";
    ++id;
  }
  return text;
}

}  // namespace folivant::testing
