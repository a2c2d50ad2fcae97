// The file dialogs' name filters.
#include "platform/chooser_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant::platform {
namespace {

TEST(ChooserListing, NameFilterCases) {
  struct Case {
    const char* name;
    const char* patterns;
    bool passes;
  };
  const Case cases[] = {
      {"a.cbz", "*.cbz;*.cbr", true},
      {"a.CBR", "*.cbz;*.cbr", true},           // without regard to case
      {"a.cbz.txt", "*.cbz;*.cbr", false},      // the whole name
      {"a.cbz", " *.cbz", true},                // blanks around a pattern
      {"a.jpg", "*.png ; *.jpg ", true},
      {"README", "*.*", true},                  // every file, also without a dot
      {"README", "*", true},
      {"7zz", "7z*", true},
      {"rar", "rar", true},
      {"unrar", "rar", false},
      {"a.cbz", "", false},
      {"a.cbz", ";;", false},
      {"caf\xE9.jpg", "*.jpg", true},          // bytes that are not UTF-8
      {"caf\xE9.jpg", "caf?.jpg", true},       // a stray byte counts as one
      {"\x83\x65\x83\x58.JPG", "*.jpg", true},  // Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " | " + c.patterns);
    EXPECT_EQ(PassesNameFilter(c.name, c.patterns), c.passes);
  }
}

}  // namespace
}  // namespace folivant::platform
