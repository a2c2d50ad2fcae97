#include "containers/signature_correction.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/containers/opening_fakes.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(SignatureCorrectionTest, ExtensionsByTheirFirstBytes) {
  TempDir dir;
  // Both a ZIP signature at byte 0 and the ACE mark at byte 7.
  const std::string zip_and_ace = "PK\x03\x04xxx**ACE**";
  struct Case {
    std::string bytes;
    std::string extension;
    std::string corrected;
  } cases[] = {
      // Plain archive names stay plain, comic names stay comic.
      {testing::kZipBytes, "rar", "zip"},
      {testing::kZipBytes, "cbr", "cbz"},
      {testing::kZipBytes, "cb7", "cbz"},
      {testing::kRarBytes, "zip", "rar"},
      {testing::kRarBytes, "cbz", "cbr"},
      {testing::kAceBytes, "7z", "ace"},
      {testing::kAceBytes, "cbr", "cba"},
      {testing::k7zBytes, "ace", "7z"},
      {testing::k7zBytes, "cba", "cb7"},
      // Any other extension becomes a comic name.
      {testing::kZipBytes, "pdf", "cbz"},
      {testing::kZipBytes, "txt", "cbz"},
      {testing::kZipBytes, "", "cbz"},
      {testing::k7zBytes, "pdf", "cb7"},
      {testing::kAceBytes, "", "cba"},
      // The file's own format is never tested, so it cannot win over
      // another format's signature.
      {testing::kZipBytes, "cbz", "cbz"},
      {zip_and_ace, "zip", "ace"},
      {zip_and_ace, "cbz", "cba"},
      // Formats are tried ZIP, RAR, ACE, 7z.
      {zip_and_ace, "rar", "zip"},
      {zip_and_ace, "pdf", "cbz"},
      // Without a matching signature the extension stands.
      {"plain text", "txt", "txt"},
      {"plain text", "pdf", "pdf"},
      {"plain text", "cbr", "cbr"},
      // Pictures are never tested.
      {testing::kZipBytes, "jpg", "jpg"},
      {testing::kRarBytes, "png", "png"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.File("file" + std::to_string(n++));
    WriteBytes(path, c.bytes);
    EXPECT_EQ(CorrectExtensionBySignature(c.extension, path), c.corrected) << c.extension << " #" << n;
  }
  // A missing file keeps its extension.
  EXPECT_EQ(CorrectExtensionBySignature("cbz", dir.File("gone.cbz")), "cbz");
}

TEST(SignatureCorrectionTest, KindsOfExtensions) {
  EXPECT_EQ(LowerExtension("/books/Saga.CBR"), "cbr");
  EXPECT_EQ(LowerExtension("/books.d/Saga"), "d/saga") << "separators are not considered";
  EXPECT_EQ(LowerExtension("/books/Saga"), "");
  for (const char* picture : {"bmp", "gif", "jpg", "jpe", "png", "tif", "jpeg"}) {
    EXPECT_EQ(KindOfExtension(picture), ExtensionKind::kPicture) << picture;
  }
  for (const char* other : {"tiff", "webp", "txt", "", "cbz ", "JPG"}) {
    EXPECT_EQ(KindOfExtension(other), ExtensionKind::kOther) << other;
  }
  EXPECT_EQ(KindOfExtension("pdf"), ExtensionKind::kPdf);
  const std::pair<const char*, ContainerFormat> containers[] = {
      {"zip", ContainerFormat::Zip},      {"cbz", ContainerFormat::Zip}, {"rar", ContainerFormat::Rar},
      {"cbr", ContainerFormat::Rar},      {"ace", ContainerFormat::Ace}, {"cba", ContainerFormat::Ace},
      {"7z", ContainerFormat::SevenZip}, {"cb7", ContainerFormat::SevenZip}};
  for (const auto& [extension, format] : containers) {
    EXPECT_EQ(KindOfExtension(extension), ExtensionKind::kContainer) << extension;
    EXPECT_EQ(FormatOfExtension(extension), format) << extension;
  }
  EXPECT_EQ(ComicExtension(ContainerFormat::Zip), "cbz");
  EXPECT_EQ(ComicExtension(ContainerFormat::Rar), "cbr");
  EXPECT_EQ(ComicExtension(ContainerFormat::Ace), "cba");
  EXPECT_EQ(ComicExtension(ContainerFormat::SevenZip), "cb7");
}

}  // namespace
}  // namespace folivant
