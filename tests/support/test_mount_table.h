#pragma once
// The mount table of the test processes and of the programs they start: the
// root and the tests' own mounts, never the machine's. The dialogs' places
// and the volume lists ask every volume of the table; a mount of the
// machine that does not answer would hold the test processes (at their end
// too), and lists would show what the machine happens to mount.
//
// Both test mains make a PrivateMountTable before any test runs. The table
// is handed to the program's code through platform::SetMountTableSource,
// and written to a file that platform::kMountTableVariable names, so that a
// program a test starts with this process's environment reads it too (the
// file is rewritten at each change; a program reads it at its start).
#include <string>
#include <vector>

#include "platform/mount_table.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

class PrivateMountTable {
 public:
  PrivateMountTable();
  // The file goes; the table stays the program's to its end.
  ~PrivateMountTable();
  PrivateMountTable(const PrivateMountTable&) = delete;
  PrivateMountTable& operator=(const PrivateMountTable&) = delete;

 private:
  TempDir dir_;
  std::string file_ = dir_.File("mountinfo");
  ScopedEnv variable_{platform::kMountTableVariable, file_};
};

// The root's entry of the table.
platform::MountEntry TestRootMount();

// A mount of the test's own joins the table (after those there, so it hides
// an earlier one on the same point) / leaves it (its last entry).
void AddTestMount(const platform::MountEntry& mount);
void RemoveTestMount(const std::string& mount_point);

// The table now, in its order.
std::vector<platform::MountEntry> TestMountTable();

// `mount` listed while the object lives.
class ScopedTestMount {
 public:
  explicit ScopedTestMount(const platform::MountEntry& mount) : point_(mount.mount_point) { AddTestMount(mount); }
  ~ScopedTestMount() { RemoveTestMount(point_); }
  ScopedTestMount(const ScopedTestMount&) = delete;
  ScopedTestMount& operator=(const ScopedTestMount&) = delete;

 private:
  std::string point_;
};

// `table` as /proc/self/mountinfo gives it, fields escaped as the kernel
// escapes them.
std::string MountInfoText(const std::vector<platform::MountEntry>& table);

}  // namespace folivant::testing
