#pragma once
// The extract dialog's history of destination folders: configuration lines
// 260 to 269, most recent first, stored without a trailing separator, ""
// for an empty slot. Every running instance shares the list, so it is read
// again from the file right before it changes.
#include <string>
#include <vector>

#include "app/config_lines.h"

namespace folivant {

class CReadWriteFile;

// The dialog's destination list: RemoveTrailingSeparator(target) first,
// then every non-empty history line without its trailing separator, each
// text once (exact, case-sensitive comparison).
std::vector<std::string> ExtractDestinationList(const ConfigStore& store, const std::string& target);

// Puts `target` on top of the history: the lines are first taken from the
// configuration file (kept as they are when it cannot be read); a slot of
// the first nine equal to `target` (exact) is removed and the slots after
// it move up; then every slot moves down by one, the tenth falls off, and
// line 260 takes RemoveTrailingSeparator(target). All ten lines are marked
// changed; the caller writes the configuration at once. A target holding a
// carriage return or a line feed (not FitsOneLine) changes nothing.
void UpdateExtractFolderHistory(ConfigStore& store, const CReadWriteFile* settings_file, const std::string& target);

}  // namespace folivant
