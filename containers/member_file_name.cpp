/*
 * Turns an archive entry's path into a local name in a fixed order: last path part, code-page
 * conversion, then the cut to length.
 */
#include "containers/member_file_name.h"

#include "app/code_page.h"
#include "app/file_name_fit.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetEntryFileNamePart;


std::string MemberFileName(std::string_view entry, ContainerFormat format) {
  std::string name = GetEntryFileNamePart(entry);
  if (format == ContainerFormat::Zip || format == ContainerFormat::Rar) {
    name = OemToPlainAscii(name, NameUse::kFileName);
  }
  return name;
}

std::string MemberCopyName(std::string_view entry, ContainerFormat format) {
  // Fitted last, so the limit applies to the converted name.
  return FitFileName(MemberFileName(entry, format));
}

}  // namespace folivant
