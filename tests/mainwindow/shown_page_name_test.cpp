/*
 * Checks, case by case, that a page's listed name goes through the naming function only when the
 * open document is a container and its format is ZIP; otherwise the listed name comes back
 * unchanged.
 */
#include "mainwindow/shown_page_name.h"

#include <gtest/gtest.h>

#include <string>

#include "app/document_state.h"

namespace folivant {
namespace {

TEST(ShownPageName, OnlyAZipContainersPagesAreRenamed) {
  const PageNamer zip_member_name = [](const std::string& listed) { return "member " + listed; };
  const struct {
    const char* what;
    int document_kind;
    ContainerFormat format;
    std::string shown;
  } cases[] = {
      {"a ZIP container", kDocumentContainer, ContainerFormat::Zip, "member a/1.jpg"},
      {"a RAR container", kDocumentContainer, ContainerFormat::Rar, "a/1.jpg"},
      {"an ACE container", kDocumentContainer, ContainerFormat::Ace, "a/1.jpg"},
      {"a 7z container", kDocumentContainer, ContainerFormat::SevenZip, "a/1.jpg"},
      // The format is left from the last container opened.
      {"loose pictures", kDocumentImages, ContainerFormat::Zip, "a/1.jpg"},
      {"a PDF", kDocumentPdf, ContainerFormat::Zip, "a/1.jpg"},
      {"nothing open", kDocumentNone, ContainerFormat::Zip, "a/1.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownPageName("a/1.jpg", c.document_kind, c.format, zip_member_name), c.shown);
  }
}

}  // namespace
}  // namespace folivant
