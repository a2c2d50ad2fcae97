// The program's words for the file system's reasons: every reason a file
// operation can give is worded in each interface language, and a reason
// the program has no words for keeps the system's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/interface_language.h"
#include "text/built_in_text_tables.h"
#include "text/dialog_language.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr int kLanguages = 9;

// The reasons a file, a folder or a share may give for a failed operation.
constexpr int kFileReasons[] = {EPERM,     ENOENT,    EIO,       ENXIO,      EAGAIN,    ENOMEM,       EACCES,
                                EBUSY,     EEXIST,    EXDEV,     ENODEV,     ENOTDIR,   EISDIR,       EINVAL,
                                ENFILE,    EMFILE,    ETXTBSY,   EFBIG,      ENOSPC,    EROFS,        EMLINK,
                                ENAMETOOLONG, ENOSYS, ENOTEMPTY, ELOOP,      EOVERFLOW, EOPNOTSUPP,   ENOTCONN,
                                ETIMEDOUT, ESTALE,    EDQUOT,    EHOSTDOWN,  ECONNREFUSED, EHOSTUNREACH, ENOMEDIUM};

// The English table's text of `key`.
std::string EnglishText(std::string_view key) {
  for (const TextRow& row : BuiltInTextTable(0)) {
    if (row.key == key) return std::string(row.text);
  }
  return {};
}

class ReasonTextsTest : public ::testing::Test {
 protected:
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }
};

TEST_F(ReasonTextsTest, EveryReasonIsWordedInEveryLanguage) {
  for (const int error : kFileReasons) {
    const auto row = std::find_if(ReasonKeys().begin(), ReasonKeys().end(),
                                  [error](const ReasonRow& r) { return r.error == error; });
    ASSERT_NE(row, ReasonKeys().end()) << "no words for " << std::strerror(error);
  }
  for (int language = 0; language < kLanguages; ++language) {
    LanguageCatalogue().SetLanguageSelected(language);
    for (const ReasonRow& row : ReasonKeys()) {
      SCOPED_TRACE("language " + std::to_string(language) + ", " + std::string(row.key));
      const std::string english = EnglishText(row.key);
      ASSERT_FALSE(english.empty());
      const std::string text = platform::ReasonText(row.error);
      EXPECT_FALSE(text.empty());
      if (language == 0) {
        EXPECT_EQ(text, english);
      } else {
        EXPECT_NE(text, english);
      }
    }
  }
}

// A value without words of the program's, in any language, is told in the
// system's words; one with them never is, but in English.
TEST_F(ReasonTextsTest, AnUnknownReasonKeepsTheSystemsWords) {
  for (const int language : {0, 5}) {
    LanguageCatalogue().SetLanguageSelected(language);
    for (const int unknown : {EBADE, ENOTUNIQ, 4000}) {
      // Copied first: strerror's text for an unknown number lives in a
      // buffer that its next call (inside ReasonText) may free.
      const std::string system(std::strerror(unknown));
      EXPECT_EQ(platform::ReasonText(unknown), system) << language << " " << unknown;
    }
  }
  LanguageCatalogue().SetLanguageSelected(6);
  EXPECT_NE(platform::ReasonText(EPERM), std::strerror(EPERM));
}

}  // namespace
}  // namespace folivant
