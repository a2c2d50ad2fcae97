// A page of a ZIP comic that cannot be read gives the reader one message
// box, through the real main window, opening engine, ZIP back-end and page
// loading: the reader's own words where it names the cause (a member that
// would inflate past the member limit, a CRC error), else the container's
// bare error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "containers/zip/zip_reader.h"
#include "platform/message_box.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;
using testing::RawZipEntry;

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

// A raw Deflate stream of `mebibytes` MiB of zero bytes, about a thousandth
// of that in size. One megabyte is compressed by a fresh compressor and
// ended with a full flush: its blocks refer to nothing before their start
// and end on a byte boundary, so copies of it follow one another as one
// stream. A final empty block (fixed codes, end of block only) ends it.
std::string ZeroDeflateStream(std::uint64_t mebibytes) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string zeros(kMebibyte, '\0');
  std::string piece(kMebibyte, '\0');
  z.next_in = reinterpret_cast<Bytef*>(zeros.data());
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = reinterpret_cast<Bytef*>(piece.data());
  z.avail_out = static_cast<uInt>(piece.size());
  const int flushed = deflate(&z, Z_FULL_FLUSH);
  const bool whole = flushed == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  piece.resize(piece.size() - z.avail_out);
  deflateEnd(&z);
  if (!whole) return {};
  std::string stream;
  stream.reserve(piece.size() * mebibytes + 2);
  for (std::uint64_t i = 0; i < mebibytes; ++i) stream += piece;
  return stream + std::string("\x03\x00", 2);
}

// The CRC-32 of `mebibytes` MiB of zero bytes, from that of one.
std::uint32_t ZeroCrc(std::uint64_t mebibytes) {
  const std::string zeros(kMebibyte, '\0');
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  uLong crc = 0;
  for (std::uint64_t i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, one, static_cast<z_off_t>(kMebibyte));
  return static_cast<std::uint32_t>(crc);
}

class FailedPageBoxesTest : public testing::RealOpeningTest {};

TEST_F(FailedPageBoxesTest, OneFailureGivesOneBoxThatNamesTheCause) {
  // 3 GiB of zeros, past the 1 GiB member limit, in about 3 MB.
  constexpr std::uint64_t kBombMebibytes = 3 * 1024;
  static_assert(kBombMebibytes * kMebibyte > zip::kZipEntrySizeLimit);
  RawZipEntry bomb;
  bomb.name = "p00.jpg";
  bomb.method = 8;
  bomb.stored = ZeroDeflateStream(kBombMebibytes);
  ASSERT_FALSE(bomb.stored.empty());
  bomb.crc = ZeroCrc(kBombMebibytes);
  bomb.size = static_cast<std::uint32_t>(kBombMebibytes * kMebibyte);

  RawZipEntry damaged = testing::StoredEntry("p00.jpg", testing::PlainPngPage(40, 30, qRgb(255, 0, 0)));
  damaged.crc ^= 1;

  // A local header whose name is not the directory's: the reader refuses the
  // member without a word of its own.
  std::string mismatched = testing::BuildZip({testing::StoredEntry("p00.jpg", testing::PlainPngPage(40, 30, 0))});
  mismatched[30] = 'q';

  struct Case {
    const char* what;
    std::string comic;  // its name
    std::string bytes;
    std::string box;
  };
  const Case cases[] = {
      {"a member past the member limit", "bomb3g.cbz", testing::BuildZip({bomb}),
       "p00.jpg: Error in decompressed size"},
      {"a member that fails its CRC", "crc.cbz", testing::BuildZip({damaged}), "p00.jpg: CRC error"},
      {"a member the reader refuses without a message", "header.cbz", mismatched, "header.cbz: Error"},
  };
  ShowForReading();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string comic = docs.File(c.comic);
    testing::WriteBytes(comic, c.bytes);
    ScopedMessageBoxAnswerer boxes;
    Open(comic);
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& box : boxes.shown()) texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::string>{c.box});
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown()[0].title, LanguageCatalogue().GetString("ERROR"));
    // The comic had no other page: it is closed.
    EXPECT_TRUE(pages.Items().empty());
    EXPECT_EQ(Caption().find(c.comic), std::string::npos) << Caption();
  }
}

}  // namespace
}  // namespace folivant
