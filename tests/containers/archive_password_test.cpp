// A password read from a control is copied into the document's password
// and the temporary it came in is wiped before it is freed.
#include "containers/archive_password.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace folivant {
namespace {

TEST(ArchivePasswordTest, TakePasswordCopiesAndWipesTheTemporary) {
  // A short password stays in the string's own buffer, a long one in a
  // buffer of the heap: neither may keep the bytes.
  for (const std::string& typed : {std::string("short"), std::string(100, 'p')}) {
    SCOPED_TRACE(typed.size());
    std::string password = "earlier";
    std::string temporary = typed;
    const char* bytes = temporary.data();
    const std::size_t size = temporary.size();
    TakePassword(password, std::move(temporary));
    EXPECT_EQ(password, typed);
    EXPECT_NE(password.data(), bytes) << "the temporary's buffer was handed on";
    // clear() keeps the buffer: what stays in it is what would be freed.
    ASSERT_EQ(temporary.data(), bytes);
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
  }
}

}  // namespace
}  // namespace folivant
