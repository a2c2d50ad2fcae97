/*
 * Checks the signature tests and the content fingerprint of a container on real files, each
 * written into a temporary folder that belongs to one test. The signature tests look at the
 * leading bytes and ignore the name. The fingerprint is a double: the file length times 10000,
 * plus a four-digit tail taken from two 16-bit words around P, the byte position at six tenths of
 * the length. Missing paths, folders, failing reads, pipes and devices are covered too, since a
 * caller may hand over any path.
 */
#include "containers/container_kind.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs_fault.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::CallWithPipeDeadline;
using testing::MakeNamedPipe;
using testing::TempDir;
using testing::WriteBytes;

TEST(ContainerKindTest, SignatureTable) {
  TempDir dir;
  // The column any is not just the others joined: "7z" at offset 8 sets it while Has7zSignature
  // says no. One file may also carry two signatures, as PK at offset 0 with "*A" at offsets 8 and
  // 9 counts as both ZIP and ACE. Texts that start with a zero byte need the explicit length, or
  // the string would end there.
  struct Case {
    std::string bytes;
    bool zip, rar, seven, ace, any;
  } cases[] = {
      {"PK\x03\x04rest", true, false, false, false, true},
      {"Rar!\x1a\x07\x00", false, true, false, false, true},
      {"7z\xBC\xAF\x27\x1C", false, false, true, false, true},
      {std::string("\x00\x01\x02\x03\x04\x05\x06**ACE**", 14), false, false, false, true, true},
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07" "7z", 10), false, false, false, false, true},
      {"PKxxxxxx*A", true, false, false, true, true},
      {"pk lower", false, false, false, false, false},
      {"P", false, false, false, false, false},
      {"", false, false, false, false, false},
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07*", 9), false, false, false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // n has moved on before the checks run, so a failure prints the case number counted from one,
    // while the file name counts from zero.
    const std::string path = dir.File(std::to_string(n++) + ".cbr");  // the extension plays no part
    WriteBytes(path, c.bytes);
    EXPECT_EQ(HasZipSignature(path), c.zip) << n;
    EXPECT_EQ(HasRarSignature(path), c.rar) << n;
    EXPECT_EQ(Has7zSignature(path), c.seven) << n;
    EXPECT_EQ(HasAceSignature(path), c.ace) << n;
    EXPECT_EQ(HasArchiveSignature(path), c.any) << n;
  }
  // A path with no regular file behind it has no key at all, unlike an empty file, whose key is
  // 1111.
  for (const std::string& missing : {dir.File("missing"), dir.path(), std::string()}) {
    EXPECT_FALSE(HasZipSignature(missing));
    EXPECT_FALSE(HasArchiveSignature(missing));
    EXPECT_FALSE(HasAceSignature(missing));
    EXPECT_FALSE(GetFileFingerprint(missing).has_value());
  }
}

// Builds a file whose two fingerprint words are known. The words are stored low byte first at p -
// 1 and p + 1, and bytes past the end are dropped. p must be at least 1, or p - 1 wraps around.
std::string FileWithWordsAt(std::size_t length, std::size_t p, std::uint16_t w1, std::uint16_t w2) {
  std::string s(length, '\x5A');
  const auto put = [&](std::size_t at, std::uint16_t w) {
    if (at < length) s[at] = static_cast<char>(w & 0xFF);
    if (at + 1 < length) s[at + 1] = static_cast<char>(w >> 8);
  };
  put(p - 1, w1);
  put(p + 1, w2);
  return s;
}

TEST(ContainerKindTest, FingerprintValues) {
  TempDir dir;
  // The words are added as signed numbers, and the tail is the last four digits of the sum without
  // its sign. 0x1234 and 0xFFFF give 4660 - 1 = 4659, and 0x8000 twice gives -65536, so 5536. With
  // 1000 bytes in front that makes 10004659 and 10005536.
  struct Case {
    std::string bytes;
    double key;
  } cases[] = {
      {"", 1111},
      {FileWithWordsAt(1000, 600, 0x1234, 0xFFFF), 10004659},
      {FileWithWordsAt(1000, 600, 0x7FFF, 0x7FFF), 10005534},
      {FileWithWordsAt(1000, 600, 0x8000, 0x8000), 10005536},
      {FileWithWordsAt(1000, 600, 0x0020, 0x000A), 10000042},
      // One byte: P = 1, w1 = byte 0 and a zero past the end, w2 zero.
      {"\x07", 10007},
      // Five bytes: P = 3, w1 = bytes 2-3, w2 = byte 4 and a zero.
      {std::string("\x00\x00\x10\x00\xFE", 5), 50000 + (16 + 254)},
      // 7 bytes: P = round(4.2) = 4, w1 = bytes 3-4, w2 = bytes 5-6.
      {std::string("\x00\x00\x00\x01\x00\x02\x00", 7), 70003},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.File(std::to_string(n++) + ".bin");
    WriteBytes(path, c.bytes);
    ASSERT_TRUE(GetFileFingerprint(path).has_value());
    EXPECT_EQ(*GetFileFingerprint(path), c.key) << n;
  }
  EXPECT_EQ(FingerprintText(10004659), "10004659");
  // The largest 32-bit length with the largest tail still fits a double exactly, and the text must
  // show every digit, with no exponent.
  EXPECT_EQ(FingerprintText((2147483647.0) * 10000 + 9999), "21474836479999");
}

TEST(ContainerKindTest, FingerprintFollowsContentNotName) {
  TempDir dir;
  std::string content(5000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteBytes(dir.File("a.cbz"), content);
  std::filesystem::create_directories(dir.File("moved"));
  WriteBytes(dir.File("moved/renamed.cbr"), content);
  // Bytes 2999 to 3002 are 1, 8, 15 and 22, so the words are 2049 and 5647 and the key is
  // 50007696.
  const double key = *GetFileFingerprint(dir.File("a.cbz"));
  EXPECT_EQ(*GetFileFingerprint(dir.File("moved/renamed.cbr")), key);
  // A change outside bytes P-1..P+2 (P = 3000) keeps the key, inside it not.
  std::string changed = content;
  changed[10] ^= 1;
  changed[3003] ^= 1;
  WriteBytes(dir.File("b"), changed);
  EXPECT_EQ(*GetFileFingerprint(dir.File("b")), key);
  // Byte 3002 is the high byte of the second word, so flipping its lowest bit adds 256 and the
  // tail becomes 7952.
  changed[3002] ^= 1;
  WriteBytes(dir.File("b"), changed);
  EXPECT_NE(*GetFileFingerprint(dir.File("b")), key);
}

TEST(ContainerKindTest, UnreadableFileGetsTail1111) {
  TempDir dir;
  WriteBytes(dir.File("f"), std::string(1000, 'x'));
  // Only reads fail, so the length is still known and stays in the key: 1000 * 10000 + 1111.
  platform::ScopedFsFault fault([](platform::FsOp op, const std::string&) { return op == platform::FsOp::Read ? EIO : 0; });
  EXPECT_EQ(*GetFileFingerprint(dir.File("f")), 10001111);
  EXPECT_FALSE(HasZipSignature(dir.File("f")));
}

// A named pipe would block open() until a writer comes; a device is no
// container either. Both answer at once, with no signature and no key.
TEST(ContainerKindTest, PipesAndDevicesAnswerAtOnceWithNothing) {
  TempDir dir;
  const std::string pipe = dir.File("x.cbz");
  ASSERT_TRUE(MakeNamedPipe(pipe));
  for (const std::string& path : {pipe, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    bool returned = false;
    // The || stops at the first yes, so all three tests run on the path only as long as each one
    // answers no.
    const bool any_signature = CallWithPipeDeadline(
        pipe, [&] { return HasArchiveSignature(path) || HasZipSignature(path) || HasAceSignature(path); }, returned);
    EXPECT_TRUE(returned) << "a signature test waited on the path";
    EXPECT_FALSE(any_signature);
    const std::optional<double> key = CallWithPipeDeadline(pipe, [&] { return GetFileFingerprint(path); }, returned);
    EXPECT_TRUE(returned) << "the fingerprint waited on the path";
    EXPECT_FALSE(key.has_value());
  }
}

}  // namespace
}  // namespace folivant
