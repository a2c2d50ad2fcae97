// A password read from a control reaches the document's password without a
// copy of it freed unwiped on the way, and the document's password is wiped
// when it is replaced or the next document starts.
#include "containers/archive_password.h"

#include <QString>
#include <gtest/gtest.h>
#include <string.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/freed_bytes_watch.h"

namespace folivant {
namespace {

using testing::FreedBytesWatch;

std::string_view Utf16Bytes(const QString& text) {
  return {reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2};
}

// The whole buffer of `text`, past its end too: what would be freed.
std::string Buffer(const std::string& text) { return {text.data(), text.capacity()}; }

// The password is the text's UTF-8, as QString::toUtf8 gave it before (the
// remembered passwords are stored so): characters outside the BMP from
// their pairs, a surrogate without its pair as '?'.
TEST(ArchivePasswordTest, TakePasswordGivesTheTextsUtf8) {
  const QString texts[] = {QString(),
                           QStringLiteral("secret"),
                           QString::fromUtf8("Ünïcødé € ✓"),
                           QString::fromUtf8("key \xF0\x9F\x94\x91 held"),
                           QString(QChar(0xD83D)) + QStringLiteral("lone high"),
                           QStringLiteral("lone low") + QChar(0xDD11),
                           QString(QChar(0xDD11)) + QChar(0xD83D)};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    std::string password = "earlier";
    TakePassword(password, text);
    EXPECT_EQ(password, text.toUtf8().toStdString());
  }
}

// The road from the control's text frees nothing holding the password, in
// UTF-8 or in UTF-16; the watch itself sees a string freed unwiped.
TEST(ArchivePasswordTest, TakingAPasswordFreesNoCopyOfIt) {
  if (!FreedBytesWatch::Available()) GTEST_SKIP() << "no watch of freed blocks under the sanitizer";
  const QString typed = QString::fromUtf8("Zephyr-ä€-Quill-7tangle");
  const std::string utf8 = typed.toUtf8().toStdString();
  std::string password;
  {
    const FreedBytesWatch watch({utf8, Utf16Bytes(typed)});
    TakePassword(password, typed);
    EXPECT_EQ(watch.Found(), 0);
    { const std::string unwiped = password; }
    EXPECT_EQ(watch.Found(), 1) << "the watch missed a copy freed unwiped";
  }
  EXPECT_EQ(password, utf8);
}

// The watch sees a copy left in a block that realloc gives up: one moved
// as it grows (as Qt grows its strings), its tail when it shrinks. The
// copy the program still holds is wiped each time before it is freed.
TEST(ArchivePasswordTest, TheWatchSeesACopyReallocGivesUp) {
  if (!FreedBytesWatch::Available()) GTEST_SKIP() << "no watch of freed blocks under the sanitizer";
  const std::string secret = "Quokka-realloc-9fjord";
  const QString typed = QString::fromStdString(secret);
  {
    SCOPED_TRACE("a block grown");
    const FreedBytesWatch watch({secret});
    auto* block = static_cast<char*>(std::malloc(secret.size()));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, secret.data(), secret.size());
    auto* grown = static_cast<char*>(std::realloc(block, std::size_t{1} << 20));
    ASSERT_NE(grown, nullptr);
    ::explicit_bzero(grown, secret.size());
    std::free(grown);
    EXPECT_EQ(watch.Found(), 1) << "the watch missed the block realloc moved away from";
  }
  {
    SCOPED_TRACE("a block shrunk");
    const FreedBytesWatch watch({secret});
    auto* block = static_cast<char*>(std::malloc(1024));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', 1024);
    std::memcpy(block + 512, secret.data(), secret.size());
    auto* shrunk = static_cast<char*>(std::realloc(block, 16));
    ASSERT_NE(shrunk, nullptr);
    ::explicit_bzero(shrunk, 16);
    std::free(shrunk);
    EXPECT_EQ(watch.Found(), 1) << "the watch missed the tail realloc gave back";
  }
  {
    SCOPED_TRACE("a string grown");
    QString text(typed.constData(), typed.size());
    const FreedBytesWatch watch({Utf16Bytes(typed)});
    text.reserve(1 << 18);
    ::explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * 2);
    text = QString();
    EXPECT_EQ(watch.Found(), 1) << "the watch missed the buffer the string grew out of";
  }
}

// A longer password needs a larger buffer: the one given up, which held the
// earlier password, is wiped before it is freed. One taken into the same
// buffer leaves nothing of a longer earlier one past its end.
TEST(ArchivePasswordTest, AnotherPasswordLeavesNothingOfTheEarlierOne) {
  if (!FreedBytesWatch::Available()) GTEST_SKIP() << "no watch of freed blocks under the sanitizer";
  const QString first = QStringLiteral("Marmot-quill-42x-earlier");
  const std::string first_utf8 = first.toUtf8().toStdString();
  const QString longer = QString::fromUtf8("Ünïcødé€€€€€€€€€€-longer");
  std::string password;
  TakePassword(password, first);
  ASSERT_GT(static_cast<std::size_t>(longer.toUtf8().size()), password.capacity()) << "no reallocation to see";
  {
    const FreedBytesWatch watch({first_utf8});
    TakePassword(password, longer);
    EXPECT_EQ(watch.Found(), 0);
  }
  EXPECT_EQ(password, longer.toUtf8().toStdString());

  const char* buffer = password.data();
  TakePassword(password, QStringLiteral("short one"));
  ASSERT_EQ(password.data(), buffer) << "taken into another buffer";
  EXPECT_EQ(password, "short one");
  EXPECT_EQ(Buffer(password).find("longer"), std::string::npos);
  EXPECT_EQ(Buffer(password).find("\xE2\x82\xAC"), std::string::npos);
}

// The next document's start wipes the buffer the password was in; a wiped
// string keeps no byte of what it held, past its end included.
TEST(ArchivePasswordTest, TheDocumentsStartWipesThePassword) {
  ArchivePasswordState state;
  TakePassword(state.ArchivePassword, QStringLiteral("Marmot-quill-42x-earlier"));
  const char* buffer = state.ArchivePassword.data();
  const std::size_t capacity = state.ArchivePassword.capacity();
  state.StartDocument();
  EXPECT_TRUE(state.ArchivePassword.empty());
  ASSERT_EQ(state.ArchivePassword.data(), buffer);
  EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));

  std::string text(40, 'p');
  text.assign("shorter");  // in the same buffer, "p" past its end
  WipeString(text);
  EXPECT_EQ(Buffer(text), std::string(text.capacity(), '\0'));
}

}  // namespace
}  // namespace folivant
