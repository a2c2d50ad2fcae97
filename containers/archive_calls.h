#pragma once
// libarchive, which reads RAR archives, reached through its module: loaded
// when a RAR archive is first read with it, so that a reader who never opens
// one maps none of libarchive's libraries.
#include "modules/archive_module.h"

namespace folivant {

// The module's table, or nullptr when it cannot be loaded (the caller then
// fails as when libarchive gives no handle); a failed load is tried again
// at the next call. Safe from several threads at once.
const modules::ArchiveModule* ArchiveCalls();

// For tests: while `missing` is true, ArchiveCalls() answers as when the
// module cannot be loaded.
void SimulateMissingArchiveModule(bool missing);

}  // namespace folivant
