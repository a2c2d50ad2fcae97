#include "containers/zip/inflate.h"

#include <gtest/gtest.h>

#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::zip {
namespace {

using testing::BitWriter;
using testing::DeflateBlockWriter;

struct Decoded {
  InflateStatus status;
  std::string bytes;
};

Decoded Decode(const std::string& stream, std::size_t capacity, bool deflate64 = false) {
  std::vector<std::uint8_t> out(capacity + 16, 0xEE);  // guard bytes after the capacity
  const InflateResult r = Inflate(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), out.data(),
                                  capacity, deflate64);
  for (std::size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past the output at " << i;
  EXPECT_LE(r.produced, capacity);
  return {r.status, std::string(out.begin(), out.begin() + static_cast<long>(r.produced))};
}

// Raw Deflate streams of `data` made by Python's zlib, one per level.
std::vector<std::string> PythonDeflate(const std::string& data, const std::vector<int>& levels) {
  folivant::testing::TempDir dir;
  folivant::testing::WriteBytes(dir.File("in"), data);
  std::vector<std::string> argv = {
      folivant::testing::kPython, "-c",
      "import sys,zlib\nd=open(sys.argv[1],'rb').read()\n"
      "for i,l in enumerate(sys.argv[2:]):\n"
      "  c=zlib.compressobj(int(l),zlib.DEFLATED,-15)\n"
      "  open(sys.argv[1]+str(i),'wb').write(c.compress(d)+c.flush())",
      dir.File("in")};
  for (int level : levels) argv.push_back(std::to_string(level));
  EXPECT_EQ(folivant::testing::RunProgram(argv), 0);
  std::vector<std::string> streams;
  for (std::size_t i = 0; i < levels.size(); ++i) streams.push_back(folivant::testing::ReadBytes(dir.File("in" + std::to_string(i))));
  return streams;
}

std::string PythonDeflate(const std::string& data, int level) { return PythonDeflate(data, std::vector<int>{level})[0]; }

TEST(InflateTest, DecodesStreamsOfEveryLevelAndKind) {
  const std::string text = folivant::testing::SampleText(300000);
  const std::string noise = folivant::testing::RandomBytes(70000);
  const std::string runs = std::string(100000, 'a') + std::string(5000, '\0') + "xyz";
  std::string mixed = text.substr(0, 50000) + noise.substr(0, 20000) + runs.substr(0, 30000);
  for (const std::string* data : std::vector<const std::string*>{&text, &noise, &runs, &mixed}) {
    const std::vector<int> levels = {0, 1, 6, 9};
    const std::vector<std::string> streams = PythonDeflate(*data, levels);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      SCOPED_TRACE("level " + std::to_string(levels[k]) + " size " + std::to_string(data->size()));
      const std::string& stream = streams[k];
      const Decoded d = Decode(stream, data->size());
      EXPECT_EQ(d.status, InflateStatus::Ok);
      EXPECT_TRUE(d.bytes == *data);
      // The same stream read as Deflate64 differs only in length code 285,
      // which zlib uses for runs of 258: the text streams decode the same.
      if (data == &noise) {
        EXPECT_TRUE(Decode(stream, data->size(), true).bytes == *data);
      }
    }
  }
}

TEST(InflateTest, EmptyStreamsAndEmptyOutput) {
  const std::string stream = PythonDeflate("", 6);
  EXPECT_EQ(Decode(stream, 0).status, InflateStatus::Ok);
  EXPECT_EQ(Decode("", 10).status, InflateStatus::Truncated);
  // An empty stored block into no output buffer at all.
  const std::string empty_stored("\x01\x00\x00\xFF\xFF", 5);
  EXPECT_EQ(Inflate(reinterpret_cast<const std::uint8_t*>(empty_stored.data()), empty_stored.size(), nullptr, 0, false).status,
            InflateStatus::Ok);
}

TEST(InflateTest, StoredBlockWithWrongComplementStillDecodes) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(0, 2);
  w.AlignToByte();
  std::string s = w.Finish();
  s += std::string("\x05\x00\x00\x00", 4);  // LEN 5, NLEN 0 (should be 0xFFFA)
  s += "hello";
  const Decoded d = Decode(s, 5);
  EXPECT_EQ(d.status, InflateStatus::StoredLengthMismatch);
  EXPECT_EQ(InflateStatusByte(d.status), 254);
  EXPECT_EQ(d.bytes, "hello");
}

TEST(InflateTest, StoredBlockAfterHuffmanBlockGivesBackWholeBytes) {
  // A fixed block with a few literals, then a stored block: the bytes the
  // bit reader holds ahead must be given back.
  BitWriter w;
  DeflateBlockWriter b(w);
  b.BeginFixed(false);
  for (char c : std::string("abc")) b.Literal(static_cast<unsigned char>(c));
  b.EndOfBlock();
  w.Put(1, 1);
  w.Put(0, 2);
  w.AlignToByte();
  std::string s = w.Finish();
  s += std::string("\x04\x00\xFB\xFF", 4);
  s += "defg";
  const Decoded d = Decode(s, 7);
  EXPECT_EQ(d.status, InflateStatus::Ok);
  EXPECT_EQ(d.bytes, "abcdefg");
}

// Lengths giving literal/length symbols 0..285 a complete code: 256 codes of
// 9 bits would overflow, so: literals 'a'..'b' and 256 and the length codes
// used, everything else absent.
std::vector<unsigned> SmallLitLens(std::initializer_list<unsigned> used) {
  std::vector<unsigned> lens(286, 0);
  // Four symbols of 2 bits: a complete code.
  for (unsigned s : used) lens[s] = 2;
  return lens;
}

TEST(InflateTest, Deflate64LongLengthsAndFarDistances) {
  // 70000 bytes of pattern, then a match 65536 back (distance code 31) with
  // length code 285 and 16 extra bits, and one 40000 back (code 30).
  std::string pattern = folivant::testing::RandomBytes(70000, 3);
  BitWriter w;
  w.Put(0, 1);
  w.Put(0, 2);
  w.AlignToByte();
  std::string s = w.Finish();
  std::string expected;
  for (std::size_t off = 0; off < pattern.size(); off += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, pattern.size() - off);
    s += static_cast<char>(n & 0xFF);
    s += static_cast<char>(n >> 8);
    s += static_cast<char>(~n & 0xFF);
    s += static_cast<char>((~n >> 8) & 0xFF);
    s += pattern.substr(off, n);
    if (off + n < pattern.size()) {
      // Not final: the stored block header of the next one.
      BitWriter h;
      h.Put(0, 3);
      s += h.Finish();
    }
  }
  expected = pattern;
  BitWriter w2;
  DeflateBlockWriter b(w2);
  std::vector<unsigned> lit = SmallLitLens({'a', 256, 285, 'b'});
  std::vector<unsigned> dist(32, 0);
  dist[30] = 1;
  dist[31] = 1;
  b.BeginDynamic(true, lit, dist);
  // Length 3 + 60000 from 65536 back (distance code 31: 49153 + 16383).
  b.Match(285, 60000, 16, 31, 16383, 14);
  for (std::size_t i = 0; i < 60003; ++i) expected += expected[expected.size() - 65536];
  // Length 3 + 1000 from 40000 back (code 30: 32769 + 7231).
  b.Match(285, 1000, 16, 30, 7231, 14);
  for (std::size_t i = 0; i < 1003; ++i) expected += expected[expected.size() - 40000];
  b.Literal('a');
  expected += 'a';
  b.EndOfBlock();
  // The stored blocks were not final; the dynamic block follows them.
  const std::string stream = s + w2.Finish();
  const Decoded d = Decode(stream, expected.size(), true);
  EXPECT_EQ(d.status, InflateStatus::Ok);
  EXPECT_TRUE(d.bytes == expected);
  // Plain Deflate reads code 285 as 258 with no extra bits: a different,
  // broken stream, but never a crash or a write past the end.
  Decode(stream, expected.size(), false);
}

TEST(InflateTest, PlainDeflateDecodesDistanceCodes30And31) {
  std::string expected = folivant::testing::RandomBytes(40000, 9);
  BitWriter w;
  w.Put(0, 1);
  w.Put(0, 2);
  w.AlignToByte();
  std::string s = w.Finish();
  s += std::string("\x40\x9C\xBF\x63", 4);  // LEN 40000
  s += expected;
  BitWriter w2;
  DeflateBlockWriter b(w2);
  std::vector<unsigned> dist(32, 0);
  dist[30] = 1;
  dist[31] = 1;
  b.BeginDynamic(true, SmallLitLens({'a', 256, 284, 'b'}), dist);
  b.Match(284, 0, 5, 30, 7231, 14);  // 227 bytes from 40000 back
  for (int i = 0; i < 227; ++i) expected += expected[expected.size() - 40000];
  b.EndOfBlock();
  const Decoded d = Decode(s + w2.Finish(), expected.size());
  EXPECT_EQ(d.status, InflateStatus::Ok);
  EXPECT_TRUE(d.bytes == expected);
}

// Malformed streams: each is refused with its status, never decoded.
struct BadStreamCase {
  const char* name;
  std::string stream;
  InflateStatus expected;
};

std::string DynamicWith(std::vector<unsigned> lit, std::vector<unsigned> dist) {
  BitWriter w;
  DeflateBlockWriter b(w);
  b.BeginDynamic(true, std::move(lit), std::move(dist));
  b.Literal('a');
  b.EndOfBlock();
  return w.Finish();
}

std::string DynamicRaw(const std::vector<std::pair<unsigned, std::pair<unsigned, unsigned>>>& symbols,
                       unsigned nlit = 257, unsigned ndist = 1) {
  BitWriter w;
  DeflateBlockWriter b(w);
  b.BeginDynamic(true, std::vector<unsigned>(nlit, 0), std::vector<unsigned>(ndist, 0), &symbols);
  return w.Finish();
}

TEST(InflateTest, RefusesMalformedStreams) {
  std::vector<unsigned> two_dist(32, 0);
  two_dist[0] = two_dist[1] = 1;
  std::vector<unsigned> one_dist(32, 0);
  one_dist[0] = 1;
  std::vector<unsigned> over_dist(32, 0);
  over_dist[0] = over_dist[1] = over_dist[2] = 1;
  std::vector<unsigned> incomplete_lit = SmallLitLens({'a', 256, 'b'});  // three of four 2-bit codes
  std::vector<unsigned> no_eob = SmallLitLens({'a', 'b', 'c', 'd'});

  std::vector<BadStreamCase> cases;
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(3, 2);
    cases.push_back({"block type 3", w.Finish(), InflateStatus::BadBlockType});
  }
  cases.push_back({"single distance code", DynamicWith(SmallLitLens({'a', 256, 257, 'b'}), one_dist),
                   InflateStatus::BadCodeLengths});
  cases.push_back({"over-subscribed distance code", DynamicWith(SmallLitLens({'a', 256, 257, 'b'}), over_dist),
                   InflateStatus::BadCodeLengths});
  cases.push_back({"incomplete literal code", DynamicWith(incomplete_lit, two_dist), InflateStatus::BadCodeLengths});
  cases.push_back({"no end-of-block code", DynamicWith(no_eob, two_dist), InflateStatus::BadCodeLengths});
  cases.push_back({"repeat code 16 first", DynamicRaw({{16, {0, 2}}}), InflateStatus::BadCodeLengths});
  {
    // 256 zeros by two code-18 runs of 138 (11 + 127) overshoot 258 lengths.
    cases.push_back({"repeat past the announced count", DynamicRaw({{18, {127, 7}}, {18, {127, 7}}}),
                     InflateStatus::BadCodeLengths});
  }
  {
    BitWriter w;
    DeflateBlockWriter b(w);
    b.BeginFixed(true);
    b.Literal(286);
    cases.push_back({"literal/length code 286", w.Finish(), InflateStatus::BadSymbol});
  }
  {
    BitWriter w;
    DeflateBlockWriter b(w);
    b.BeginFixed(true);
    b.Literal('x');
    b.Match(257, 0, 0, 1, 0, 0);  // distance 2 with one byte of output
    b.EndOfBlock();
    cases.push_back({"distance before the first byte", w.Finish(), InflateStatus::BadDistance});
  }
  {
    BitWriter w;
    DeflateBlockWriter b(w);
    b.BeginFixed(true);
    for (int i = 0; i < 50; ++i) b.Literal('q');
    // no end of block: the stream ends early
    cases.push_back({"stream cut before its end", w.Finish(), InflateStatus::Truncated});
  }
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(0, 2);
    w.AlignToByte();
    std::string s = w.Finish() + std::string("\x0A\x00\xF5\xFF", 4) + "short";
    cases.push_back({"stored block longer than the input", s, InflateStatus::Truncated});
  }
  for (const BadStreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.stream, 1000);
    EXPECT_EQ(d.status, c.expected);
    EXPECT_EQ(InflateStatusByte(d.status), 255);
  }
}

TEST(InflateTest, StopsAtTheOutputSizeInsteadOfWritingPastIt) {
  const std::string data = folivant::testing::SampleText(100000);
  const std::string stream = PythonDeflate(data, 6);
  for (std::size_t cap : {std::size_t{0}, std::size_t{1}, std::size_t{257}, std::size_t{99999}}) {
    const Decoded d = Decode(stream, cap);
    EXPECT_EQ(d.status, InflateStatus::OutputOverflow) << cap;
    EXPECT_TRUE(d.bytes == data.substr(0, d.bytes.size()));
  }
  // A stored block too big for the output.
  BitWriter w;
  w.Put(1, 1);
  w.Put(0, 2);
  std::string s = w.Finish() + std::string("\x05\x00\xFA\xFF", 4) + "hello";
  EXPECT_EQ(Decode(s, 4).status, InflateStatus::OutputOverflow);
}

TEST(InflateTest, TruncationAtEveryPointIsReportedNotPadded) {
  const std::string data = folivant::testing::SampleText(5000, 4) + folivant::testing::RandomBytes(500);
  const std::string stream = PythonDeflate(data, 9);
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    const Decoded d = Decode(stream.substr(0, cut), data.size());
    ASSERT_FALSE(InflateSucceeded(d.status)) << "cut at " << cut;
  }
}

TEST(InflateTest, InflateDataReplacesBytesOnlyOnSuccess) {
  const std::string data = folivant::testing::SampleText(2000);
  std::vector<std::uint8_t> bytes = folivant::testing::Bytes(PythonDeflate(data, 6));
  EXPECT_EQ(InflateData(bytes, data.size(), false), InflateStatus::Ok);
  EXPECT_EQ(folivant::testing::Text(bytes), data);

  std::vector<std::uint8_t> bad = {0x07};  // block type 3
  const std::vector<std::uint8_t> before = bad;
  EXPECT_EQ(InflateData(bad, 100, false), InflateStatus::BadBlockType);
  EXPECT_EQ(bad, before);
}

}  // namespace
}  // namespace folivant::zip
