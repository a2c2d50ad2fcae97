#include "mainwindow/shown_page_name.h"

#include "app/document_state.h"

namespace folivant {

std::string ShownPageName(const std::string& listed_name, int document_kind, ContainerFormat format,
                          const PageNamer& zip_member_name) {
  if (document_kind != kDocumentContainer || format != ContainerFormat::Zip || !zip_member_name) return listed_name;
  return zip_member_name(listed_name);
}

}  // namespace folivant
