#pragma once
// The name a local copy of an archive member takes in a work folder.
#include <string>
#include <string_view>

#include "containers/container_backend.h"

namespace folivant {

// The member's own file name (the last part of `entry`, split at "/" and
// "\"); for RAR and ZIP containers, whose names may be stored in code page
// 850, passed through OemToPlainAscii. It may be longer than a file name
// can be: callers fit it (app/file_name_fit.h).
std::string MemberFileName(std::string_view entry, ContainerFormat format);

// MemberFileName cut to fit in a file name; "", "." and ".." stay as they
// are, for the caller to refuse.
std::string MemberCopyName(std::string_view entry, ContainerFormat format);

}  // namespace folivant
