// The ACE reader on the real archives kept beside the project (every member
// byte-identical, every cut and damage an error, never a wrong file) and
// on archives built here (member counts, hostile sizes, encryption).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "containers/ace/ace_bit_reader.h"
#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_headers.h"
#include "containers/ace/ace_huffman.h"
#include "containers/ace/ace_picture.h"
#include "containers/ace/ace_sound.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/containers/backend_test_support.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using ace::AceDecoder;
using ace::AceDirectory;
using ace::AceMember;
using ace::AceMemorySource;
using ace::AceStatus;
using testing::AceTestMember;
using testing::BuildAce;
using testing::ReadBytes;
using testing::RealAceFixtures;
using testing::Sha256;

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

AceDirectory Directory(const std::string& bytes) {
  return ace::ReadAceDirectory(AceMemorySource(Bytes(bytes), bytes.size()));
}

// The packed bytes of a member.
std::string Packed(const std::string& bytes, const AceMember& member) {
  return bytes.substr(static_cast<std::size_t>(member.data_offset), static_cast<std::size_t>(member.packed_size));
}

// Every member of `bytes` decoded in order through one decoder.
std::map<std::string, std::vector<std::uint8_t>> DecodeAll(const std::string& bytes, AceStatus& status) {
  const AceDirectory directory = Directory(bytes);
  status = directory.status;
  std::map<std::string, std::vector<std::uint8_t>> contents;
  AceDecoder decoder;
  decoder.Reset();
  for (const AceMember& member : directory.members) {
    if (!directory.solid) decoder.Reset();
    const std::string packed = Packed(bytes, member);
    std::vector<std::uint8_t> out;
    status = decoder.DecodeMember(member, Bytes(packed), packed.size(), out);
    if (status != AceStatus::Ok) return contents;
    contents[ace::AceMemberName(member)] = std::move(out);
  }
  return contents;
}

class AceReaderTest : public ::testing::Test {
 protected:
  static bool HaveRealArchives() { return std::filesystem::is_directory(RealAceFixtures()); }
  static std::string Real(const std::string& name) { return ReadBytes(RealAceFixtures() + "/" + name); }
};

#define REQUIRE_REAL_ARCHIVES()                                                    \
  if (!HaveRealArchives()) {                                                       \
    GTEST_SKIP() << "the real ACE archives are not there: " << RealAceFixtures(); \
  }

TEST_F(AceReaderTest, EveryMemberOfTheRealArchivesListsAndDecodesByteIdentical) {
  REQUIRE_REAL_ARCHIVES();
  std::map<std::string, std::vector<testing::AceManifestRow>> by_archive;
  for (const testing::AceManifestRow& row : testing::ReadAceManifest()) by_archive[row.archive].push_back(row);
  ASSERT_EQ(by_archive.size(), 5u);
  int compressed = 0;
  for (const auto& [archive, rows] : by_archive) {
    SCOPED_TRACE(archive);
    const std::string bytes = Real(archive);
    const AceDirectory directory = Directory(bytes);
    ASSERT_EQ(directory.status, AceStatus::Ok);
    ASSERT_EQ(directory.members.size(), rows.size());
    AceStatus status;
    const auto contents = DecodeAll(bytes, status);
    ASSERT_EQ(status, AceStatus::Ok);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const AceMember& member = directory.members[i];
      SCOPED_TRACE(rows[i].member);
      EXPECT_EQ(ace::AceMemberName(member), rows[i].member);
      EXPECT_EQ(member.folder(), rows[i].kind == "dir");
      EXPECT_EQ(std::to_string(member.original_size), rows[i].size);
      if (member.method == static_cast<std::uint8_t>(ace::AceMethod::Blocked) && member.original_size > 0) {
        ++compressed;
      }
      if (rows[i].kind != "file") continue;
      const std::vector<std::uint8_t>& content = contents.at(rows[i].member);
      EXPECT_EQ(Sha256(content.data(), content.size()), rows[i].sha256);
    }
  }
  // The compressed members, each of which reaches into the ones before it.
  EXPECT_EQ(compressed, 5);
}

TEST_F(AceReaderTest, OneMemberOfASolidArchiveIsDecodedAfterTheMembersBeforeIt) {
  REQUIRE_REAL_ARCHIVES();
  const std::string bytes = Real("many-members-ace20.ace");
  const AceMemorySource source(Bytes(bytes), bytes.size());
  const AceDirectory directory = ace::ReadAceDirectory(source);
  ASSERT_EQ(directory.status, AceStatus::Ok);
  ASSERT_TRUE(directory.solid);
  std::map<std::string, std::string> expected;
  for (const testing::AceManifestRow& row : testing::ReadAceManifest()) expected[row.member] = row.sha256;
  for (const std::string name : {"random_a", "zeros_1k", "random_1k",
                                 "aaa/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/file with a LOT "
                                 "different $characters!@#$%^&()_+`~.=+"}) {
    SCOPED_TRACE(name);
    std::size_t index = 0;
    while (index < directory.members.size() && ace::AceMemberName(directory.members[index]) != name) ++index;
    ASSERT_LT(index, directory.members.size());
    std::vector<std::uint8_t> out;
    ASSERT_EQ(ace::ReadAceMember(source, directory, index, out), AceStatus::Ok);
    EXPECT_EQ(Sha256(out.data(), out.size()), expected.at(name));
  }
  // Without the members before it, a member that reaches back into them is
  // refused, never filled with made-up bytes.
  std::size_t index = 0;
  while (ace::AceMemberName(directory.members[index]) != "random_a") ++index;
  const std::string packed = Packed(bytes, directory.members[index]);
  AceDecoder fresh;
  fresh.Reset();
  std::vector<std::uint8_t> out;
  EXPECT_EQ(fresh.DecodeMember(directory.members[index], Bytes(packed), packed.size(), out), AceStatus::BadCode);
  EXPECT_TRUE(out.empty());
}

// A cut archive is never read as a whole one: a cut inside a header or a
// member's data is an error, and a cut exactly between two members (which
// the format cannot tell from a shorter archive) lists only the members
// before it, each still decoding byte-identically.
TEST_F(AceReaderTest, EveryCutOfTheRealArchivesIsAnErrorOrAWholeShorterArchive) {
  REQUIRE_REAL_ARCHIVES();
  for (const std::string name :
       {"plain.ace", "two-members.ace", "nested.ace", "nested2.ace", "many-members-ace20.ace"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Real(name);
    AceStatus status;
    const auto whole = DecodeAll(bytes, status);
    ASSERT_EQ(status, AceStatus::Ok);
    const AceDirectory full = Directory(bytes);
    std::vector<std::size_t> cuts;
    if (bytes.size() < 4096) {
      for (std::size_t n = 0; n < bytes.size(); ++n) cuts.push_back(n);
    } else {
      for (std::size_t n = 0; n < 4096; ++n) cuts.push_back(n);
      for (std::size_t n = 4096; n < bytes.size(); n += 4093) cuts.push_back(n);
      for (const AceMember& member : full.members) {
        const std::size_t end = static_cast<std::size_t>(member.data_offset + member.packed_size);
        for (std::size_t n = end - 3; n <= end + 3 && n < bytes.size(); ++n) cuts.push_back(n);
      }
    }
    int whole_shorter = 0;
    for (const std::size_t n : cuts) {
      const std::string cut = bytes.substr(0, n);
      const AceDirectory directory = Directory(cut);
      if (directory.status != AceStatus::Ok) {
        EXPECT_TRUE(directory.members.empty());
        continue;
      }
      ++whole_shorter;
      ASSERT_LT(directory.members.size(), full.members.size()) << n;
      for (std::size_t i = 0; i < directory.members.size(); ++i) {
        EXPECT_EQ(directory.members[i].raw_name, full.members[i].raw_name) << n;
        EXPECT_EQ(directory.members[i].data_offset, full.members[i].data_offset) << n;
      }
      // The cut is right after the archive header or after a member's data.
      if (!directory.members.empty()) {
        const AceMember& last = directory.members.back();
        EXPECT_EQ(last.data_offset + last.packed_size, n);
      }
      if (bytes.size() >= 4096) continue;  // the same bytes at the same places
      const auto contents = DecodeAll(cut, status);
      ASSERT_EQ(status, AceStatus::Ok) << n;
      for (const auto& [member, content] : contents) EXPECT_EQ(content, whole.at(member)) << n;
    }
    EXPECT_GT(whole_shorter, 0);
  }
}

// The packed data of the compressed members cut short: always an error.
TEST_F(AceReaderTest, CompressedDataCutShortIsAnError) {
  REQUIRE_REAL_ARCHIVES();
  const std::string bytes = Real("many-members-ace20.ace");
  const AceDirectory directory = Directory(bytes);
  AceDecoder before;  // the dictionary as it is when each member starts
  before.Reset();
  int checked = 0;
  for (const AceMember& member : directory.members) {
    const std::string packed = Packed(bytes, member);
    std::vector<std::uint8_t> out;
    if (member.method == static_cast<std::uint8_t>(ace::AceMethod::Blocked) && member.packed_size > 0) {
      // Members that reach into earlier ones start from a copy of the
      // dictionary; the others from an empty one, which is cheaper to copy.
      AceDecoder fresh;
      fresh.Reset();
      const bool needs_history = fresh.DecodeMember(member, Bytes(packed), packed.size(), out) != AceStatus::Ok;
      fresh.Reset();
      const std::size_t step = packed.size() <= 2048 ? 1 : packed.size() / 97;
      for (std::size_t n = 0; n < packed.size(); n += step) {
        AceDecoder decoder = needs_history ? before : fresh;
        EXPECT_NE(decoder.DecodeMember(member, Bytes(packed), n, out), AceStatus::Ok)
            << ace::AceMemberName(member) << " cut to " << n;
        EXPECT_TRUE(out.empty());
        ++checked;
      }
    }
    ASSERT_EQ(before.DecodeMember(member, Bytes(packed), packed.size(), out), AceStatus::Ok);
  }
  EXPECT_GT(checked, 1000);
}

// Damage: a header whose CRC-16 fails, a member whose CRC-32 fails, and
// compressed data with a changed byte.
TEST_F(AceReaderTest, DamagedHeadersAndContentAreErrors) {
  REQUIRE_REAL_ARCHIVES();
  const std::string bytes = Real("many-members-ace20.ace");
  const std::vector<testing::AceHeaderAt> headers = testing::AceFileHeaders(bytes);
  const AceDirectory directory = Directory(bytes);
  ASSERT_EQ(headers.size(), directory.members.size());

  // A changed name byte without a new CRC-16.
  std::string damaged = bytes;
  damaged[headers[500].start + 4 + 33] ^= 0x01;
  EXPECT_EQ(Directory(damaged).status, AceStatus::BadHeaderCrc);

  // A changed CRC-32, header resealed: the stored member and the compressed
  // ones decode but do not match.
  for (const std::string name : {"random_13", "zeros_1k", "random_1m"}) {
    SCOPED_TRACE(name);
    std::size_t index = 0;
    while (ace::AceMemberName(directory.members[index]) != name) ++index;
    damaged = bytes;
    const std::size_t crc_at = headers[index].start + 4 + 3 + 8 + 8;
    damaged[crc_at] ^= 0x40;
    testing::ResealAceHeader(damaged, headers[index]);
    const AceMemorySource source(Bytes(damaged), damaged.size());
    const AceDirectory resealed = ace::ReadAceDirectory(source);
    ASSERT_EQ(resealed.status, AceStatus::Ok);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(ace::ReadAceMember(source, resealed, index, out), AceStatus::BadCrc);
    EXPECT_TRUE(out.empty());
  }

  // Every byte of a compressed member changed in turn: never a success.
  std::size_t index = 0;
  while (ace::AceMemberName(directory.members[index]) != "zeros_1m") ++index;
  const AceMember& member = directory.members[index];
  const std::string packed = Packed(bytes, member);
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(member.original_size), 0);
  std::map<AceStatus, int> seen;
  for (std::size_t at = 0; at < packed.size(); ++at) {
    std::string changed = packed;
    changed[at] ^= 0x24;
    AceDecoder decoder;
    decoder.Reset();
    std::vector<std::uint8_t> out;
    const AceStatus status = decoder.DecodeMember(member, Bytes(changed), changed.size(), out);
    // Only the padding of the last word may change without harm.
    if (status == AceStatus::Ok) {
      EXPECT_GE(at, packed.size() - 4);
      EXPECT_EQ(out, zeros);
    }
    ++seen[status];
  }
  // The decoder's own checks catch most of them before the CRC does.
  EXPECT_GT(seen[AceStatus::BadCode], 0);
}

// A bit writer for hand-made streams: 32-bit little-endian words, each
// filled from its top bit.
class BitWriter {
 public:
  void Put(std::uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      word_ = (word_ << 1) | ((value >> i) & 1u);
      if (++bits_ == 32) Flush();
    }
  }
  std::string Finish() {
    while (bits_ != 0) Put(0, 1);
    return out_;
  }

 private:
  void Flush() {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((word_ >> (8 * i)) & 0xFF));
    word_ = 0;
    bits_ = 0;
  }
  std::string out_;
  std::uint32_t word_ = 0;
  unsigned bits_ = 0;
};

TEST_F(AceReaderTest, CodeSetsNoEncoderMakesAreRefused) {
  // Widths sent as 0 and 1 above a base of 15: 16 bits, wider than the 11
  // the symbol codes may have.
  BitWriter too_wide;
  too_wide.Put(1, 9);   // two widths
  too_wide.Put(15, 4);  // base width
  too_wide.Put(2, 4);   // width values 0 and 1, 2 = run of zeros
  too_wide.Put(1, 3);
  too_wide.Put(1, 3);
  too_wide.Put(0, 3);
  too_wide.Put(0, 1);
  too_wide.Put(1, 1);
  const std::string stream = too_wide.Finish() + std::string(16, '\0');

  AceMember member;
  member.method = static_cast<std::uint8_t>(ace::AceMethod::Lz77);
  member.original_size = 10;
  for (const std::uint8_t method : {std::uint8_t{1}, std::uint8_t{2}}) {
    member.method = method;
    AceDecoder decoder;
    decoder.Reset();
    std::vector<std::uint8_t> out;
    EXPECT_EQ(decoder.DecodeMember(member, Bytes(stream), stream.size(), out), AceStatus::BadCode);
  }

  // Three widths of one bit: more codes than one bit can tell apart.
  std::vector<std::uint8_t> widths = {1, 1, 1};
  ace::AceCode code;
  EXPECT_FALSE(code.Build(11, widths, 3));
  // A set with room left: the bits no code starts with are an error.
  widths = {1, 2, 0};
  ASSERT_TRUE(code.Build(11, widths, 3));
  const std::string ones(8, '\xFF');
  ace::AceBitReader bits(Bytes(ones), ones.size());
  EXPECT_EQ(code.Decode(bits), -1);
}

// The picture mode starts with its line layout: Golomb-Rice codes of the
// line width (12 low bits) and the plane count (2 low bits).
TEST_F(AceReaderTest, PictureLayoutsNoEncoderSendsAreRefused) {
  struct Case {
    std::uint32_t width, planes;
    bool accepted;
  } cases[] = {
      {300, 3, true}, {1, 1, true}, {0, 1, false}, {300, 0, false}, {2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.planes));
    BitWriter layout;
    layout.Put(c.width, 12);
    layout.Put(0, 1);  // no quotient
    layout.Put(c.planes, 2);
    layout.Put(0, 1);
    const std::string stream = layout.Finish();
    ace::AceBitReader bits(Bytes(stream), stream.size());
    ace::AcePicture picture;
    EXPECT_EQ(picture.Reset(bits), c.accepted);
  }
  // A quotient longer than any byte difference needs.
  const std::string ones(512, '\xFF');
  ace::AceBitReader bits(Bytes(ones), ones.size());
  ace::AcePicture picture;
  EXPECT_FALSE(picture.Reset(bits));
}

// One line of pixels that all decode to 0 in context 0, each sent as a
// Golomb-Rice code with as many plain bits as the decoder's running average
// asks for. `code_for(low_bits)` picks each pixel's code; an even code is an
// error of code / 2, an odd one of -(code + 1) / 2.
std::string PictureLine(std::uint32_t width, const std::function<std::uint64_t(int)>& code_for) {
  BitWriter stream;
  stream.Put(width, 12);
  stream.Put(0, 1);
  stream.Put(1, 2);  // one plane
  stream.Put(0, 1);
  stream.Put(1, 1);  // a line follows
  std::uint64_t average = 4;
  std::uint32_t used = 0;
  for (std::uint32_t pixel = 0; pixel < width; ++pixel) {
    ++used;
    int low_bits = 0;
    for (std::uint64_t ratio = average / used; ratio != 0; ratio >>= 1) ++low_bits;
    const std::uint64_t code = code_for(low_bits);
    const std::uint64_t low = code & ((std::uint64_t{1} << low_bits) - 1);
    stream.Put(static_cast<std::uint32_t>(low), static_cast<unsigned>(low_bits));
    for (std::uint64_t quotient = code >> low_bits; quotient > 0; --quotient) stream.Put(1, 1);
    stream.Put(0, 1);
    average += (code & 1) ? (code + 1) / 2 : code / 2;
    if (used == 128) {
      used >>= 1;
      average >>= 1;
    }
  }
  return stream.Finish() + std::string(64, '\0');
}

// The plain bits of a pixel's code follow the average error of its context.
// Errors as large as a byte difference can be keep them at 8; a stream whose
// errors grow without bound would soon ask the bit reader for more than 32
// bits at once, and is refused long before that.
TEST_F(AceReaderTest, PictureCodesWiderThanAnyByteDifferenceAreRefused) {
  struct Case {
    const char* what;
    std::uint32_t width;
    std::function<std::uint64_t(int)> code_for;
    ace::AcePicture::Stop stop;
  } cases[] = {
      // -256 each time, a multiple of 256: every pixel stays 0.
      {"errors of a whole byte", 300, [](int) { return std::uint64_t{511}; }, ace::AcePicture::Stop::Reached},
      // A multiple of 512 with a quotient under the limit: the error, a
      // multiple of 256, grows with the plain bits (3, 11, 19, 26).
      {"growing errors", 4, [](int low_bits) { return ((std::uint64_t{1000} << low_bits) / 512) * 512; },
       ace::AcePicture::Stop::BadCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stream = PictureLine(c.width, c.code_for);
    ace::AceBitReader bits(Bytes(stream), stream.size());
    ace::AcePicture picture;
    ASSERT_TRUE(picture.Reset(bits));
    std::vector<std::uint8_t> out;
    ace::AceModeSwitch unused;
    EXPECT_EQ(picture.Decode(bits, out, c.width, unused), c.stop);
    if (c.stop == ace::AcePicture::Stop::Reached) {
      EXPECT_EQ(out, std::vector<std::uint8_t>(c.width, 0));
    }
  }
}

TEST_F(AceReaderTest, SoundModeCannotSendFewerThanFourBytes) {
  const std::string stream(64, '\0');
  ace::AceBitReader bits(Bytes(stream), stream.size());
  ace::AceSound sound;
  sound.Reset(3);
  std::vector<std::uint8_t> out;
  ace::AceModeSwitch unused;
  EXPECT_EQ(sound.Decode(bits, out, 3, unused), ace::AceSound::Stop::BadCode);
  EXPECT_TRUE(out.empty());
}

TEST_F(AceReaderTest, ClaimedSizesAreCheckedBeforeAnythingIsAllocated) {
  AceMember member;
  member.method = static_cast<std::uint8_t>(ace::AceMethod::Blocked);
  member.original_size = 0xFFFFFFFFu;
  const std::string tiny(8, '\0');
  AceDecoder decoder;
  decoder.Reset();
  std::vector<std::uint8_t> out;
  EXPECT_EQ(decoder.DecodeMember(member, Bytes(tiny), tiny.size(), out), AceStatus::TooLarge);
  EXPECT_EQ(out.capacity(), 0u);
  // A stored member longer than its data.
  member.method = static_cast<std::uint8_t>(ace::AceMethod::Stored);
  member.original_size = 9;
  EXPECT_EQ(decoder.DecodeMember(member, Bytes(tiny), tiny.size(), out), AceStatus::Truncated);
  // A method the format does not have.
  member.method = 3;
  EXPECT_EQ(decoder.DecodeMember(member, Bytes(tiny), tiny.size(), out), AceStatus::UnknownMethod);
}

// A member is decoded whole in memory: beyond the cap it is refused even
// where its packed bytes could give that much.
TEST_F(AceReaderTest, MembersBeyondTheSizeCapAreRefused) {
  const std::string packed = testing::RandomBytes(600 * 1024);
  ASSERT_GT(ace::AceMaxOutput(packed.size()), ace::kAceMemberSizeLimit + 1);
  AceMember member;
  member.method = static_cast<std::uint8_t>(ace::AceMethod::Lz77);
  AceDecoder decoder;
  std::vector<std::uint8_t> out;
  member.original_size = ace::kAceMemberSizeLimit + 1;
  decoder.Reset();
  EXPECT_EQ(decoder.DecodeMember(member, Bytes(packed), packed.size(), out), AceStatus::BeyondLimit);
  EXPECT_EQ(out.capacity(), 0u);
  // At the cap the member is decoded, and these bytes are no LZ77 data.
  member.original_size = ace::kAceMemberSizeLimit;
  decoder.Reset();
  const AceStatus at_cap = decoder.DecodeMember(member, Bytes(packed), packed.size(), out);
  EXPECT_NE(at_cap, AceStatus::BeyondLimit);
  EXPECT_NE(at_cap, AceStatus::Ok);
}

TEST_F(AceReaderTest, EveryMemberIsListedPastThe16BitRange) {
  std::vector<AceTestMember> members;
  for (int i = 0; i < 40000; ++i) members.emplace_back("m" + std::to_string(i), "x");
  members.emplace_back("last.jpg", "y");
  const std::string bytes = BuildAce(members);
  const AceDirectory directory = Directory(bytes);
  ASSERT_EQ(directory.status, AceStatus::Ok);
  ASSERT_EQ(directory.members.size(), 40001u);
  EXPECT_EQ(ace::AceMemberName(directory.members.back()), "last.jpg");
}

TEST_F(AceReaderTest, EncryptedMembersAreFlaggedAndNotDecoded) {
  const std::string bytes = BuildAce({{"a.jpg", "plain"}, {"b.jpg", "secret", 0x4000}}, true);
  const AceMemorySource source(Bytes(bytes), bytes.size());
  const AceDirectory directory = ace::ReadAceDirectory(source);
  ASSERT_EQ(directory.status, AceStatus::Ok);
  ASSERT_EQ(directory.members.size(), 2u);
  EXPECT_FALSE(directory.members[0].encrypted());
  EXPECT_TRUE(directory.members[1].encrypted());
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ace::ReadAceMember(source, directory, 0, out), AceStatus::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "plain");
  EXPECT_EQ(ace::ReadAceMember(source, directory, 1, out), AceStatus::Encrypted);
  EXPECT_TRUE(out.empty());
}

TEST_F(AceReaderTest, HeadersThatContradictThemselvesAreRefused) {
  const std::string good = BuildAce({{"a.jpg", "abc"}});
  ASSERT_EQ(Directory(good).status, AceStatus::Ok);
  const std::vector<testing::AceHeaderAt> headers = testing::AceFileHeaders(good);
  ASSERT_EQ(headers.size(), 1u);
  struct Case {
    const char* what;
    std::size_t offset;  // into the file header, from its type on
    char value;
    AceStatus expected;
  } cases[] = {
      {"name longer than the header", 3 + 8 + 18, 0x40, AceStatus::BadHeader},
      {"no data size flag", 1, 0x00, AceStatus::BadHeader},
      {"64-bit flag on a 32-bit header", 1, 0x05, AceStatus::BadHeader},
      {"data past the end of the file", 3 + 3, 0x01, AceStatus::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    bytes[headers[0].start + 4 + c.offset] = c.value;
    testing::ResealAceHeader(bytes, headers[0]);
    EXPECT_EQ(Directory(bytes).status, c.expected);
  }
  EXPECT_EQ(Directory("not an archive at all").status, AceStatus::NotAce);
  // Behind a stub the archive header is searched for.
  EXPECT_EQ(Directory(std::string(1000, 'M') + good).status, AceStatus::Ok);
}

}  // namespace
}  // namespace folivant
