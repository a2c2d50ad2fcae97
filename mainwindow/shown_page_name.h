#pragma once
// The name the window shows for a page of the open document, as opposed to
// the name the page list keeps. The list keeps each name exactly as the
// back-end listed it, since it is the key for extracting the page; a ZIP
// member whose name is stored in code page 850 is listed under another
// reading of its bytes, so the side page list and the caption show it
// through here. Every other document shows its names as listed.
#include <functional>
#include <string>

#include "containers/container_backend.h"
#include "containers/zip_backend.h"

namespace folivant {

// The name to show for a listed page name.
using PageNamer = std::function<std::string(const std::string& listed_name)>;

// The name to show for `listed_name`, a page of a document of
// `document_kind` (app/document_state.h) whose container is of `format`:
// for a ZIP container what `zip_member_name` gives, else `listed_name`.
std::string ShownPageName(const std::string& listed_name, int document_kind, ContainerFormat format,
                          const PageNamer& zip_member_name = ZipPageDisplayName);

}  // namespace folivant
