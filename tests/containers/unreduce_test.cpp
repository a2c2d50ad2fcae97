#include "containers/zip/unreduce.h"

#include <gtest/gtest.h>

#include "tests/containers/zip_fixtures.h"

namespace folivant::zip {
namespace {

const std::uint8_t* U8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::pair<UnreduceStatus, std::string> Expand(const std::string& stream, int method, std::size_t size) {
  std::string out(size + 8, '\x55');
  const UnreduceStatus s = Unreduce(U8(stream), stream.size(), method, reinterpret_cast<std::uint8_t*>(out.data()), size);
  for (std::size_t i = size; i < out.size(); ++i) EXPECT_EQ(out[i], '\x55') << "wrote past the output";
  out.resize(size);
  return {s, out};
}

std::string ReduceSample() {
  // Text with repeats near and far, runs long enough for the length
  // extension byte, and escape bytes (144) of its own.
  std::string s = folivant::testing::SampleText(6000, 2);
  s += std::string(600, 'z');
  s += std::string(5, '\x90') + "x\x90\x90y";
  s += folivant::testing::RandomBytes(300, 4);
  s += s.substr(100, 700);
  return s;
}

TEST(UnreduceTest, RoundTripsEveryFactor) {
  const std::string data = ReduceSample();
  for (int method = 2; method <= 5; ++method) {
    for (bool followers : {true, false}) {
      SCOPED_TRACE("method " + std::to_string(method) + (followers ? " with followers" : " without"));
      const std::string stream = folivant::testing::ReduceEncode(data, method, followers);
      EXPECT_LT(stream.size(), data.size());
      const auto [status, out] = Expand(stream, method, data.size());
      EXPECT_EQ(status, UnreduceStatus::Ok);
      EXPECT_TRUE(out == data);
    }
  }
}

TEST(UnreduceTest, MatchBeforeTheStartCopiesZeros) {
  // Symbols: 'A', DLE, V = 0x01 (length 4, high distance 0), C = 9
  // (distance 10): four bytes from before the start are zeros.
  folivant::testing::BitWriter w;
  for (int c = 255; c >= 0; --c) w.Put(0, 6);  // no followers
  for (unsigned sym : {0x41u, 144u, 0x01u, 9u}) w.Put(sym, 8);
  const auto [status, out] = Expand(w.Finish(), 2, 5);
  EXPECT_EQ(status, UnreduceStatus::Ok);
  EXPECT_EQ(out, std::string("A\0\0\0\0", 5));
}

TEST(UnreduceTest, FollowerCountsAbove32CountAs32) {
  // Byte 0 gets a count of 63 but only 32 followers are read; then a
  // follower index picks one of them.
  folivant::testing::BitWriter w;
  for (int c = 255; c >= 1; --c) w.Put(0, 6);
  w.Put(63, 6);
  for (unsigned i = 0; i < 32; ++i) w.Put('a' + (i % 26), 8);
  w.Put(0, 1);   // follower, not literal
  w.Put(3, 5);   // index 3 of 32 -> 'd'
  const auto [status, out] = Expand(w.Finish(), 3, 1);
  EXPECT_EQ(status, UnreduceStatus::Ok);
  EXPECT_EQ(out, "d");
}

TEST(UnreduceTest, RefusesBrokenStreams) {
  const std::string data = ReduceSample();
  const std::string stream = folivant::testing::ReduceEncode(data, 4);
  EXPECT_EQ(Expand(stream.substr(0, stream.size() / 2), 4, data.size()).first, UnreduceStatus::Truncated);
  EXPECT_EQ(Expand(stream.substr(0, 10), 4, data.size()).first, UnreduceStatus::Truncated);
  EXPECT_EQ(Expand("", 3, 0).first, UnreduceStatus::Ok);  // an empty entry needs no follower sets
  EXPECT_EQ(Expand(stream, 1, data.size()).first, UnreduceStatus::BadMethod);
  EXPECT_EQ(Expand(stream, 6, data.size()).first, UnreduceStatus::BadMethod);

  // A follower index past a set of three.
  folivant::testing::BitWriter w;
  for (int c = 255; c >= 1; --c) w.Put(0, 6);
  w.Put(3, 6);
  for (unsigned f : {'x', 'y', 'z'}) w.Put(f, 8);
  w.Put(0, 1);
  w.Put(3, 2);
  EXPECT_EQ(Expand(w.Finish(), 2, 1).first, UnreduceStatus::BadFollower);

  // A match longer than the room left stops without writing past the end.
  folivant::testing::BitWriter m;
  for (int c = 255; c >= 0; --c) m.Put(0, 6);
  for (unsigned sym : {0x41u, 144u, 0x05u, 0u}) m.Put(sym, 8);  // 'A' then 8 bytes from 1 back
  EXPECT_EQ(Expand(m.Finish(), 2, 4).first, UnreduceStatus::OutputOverflow);
}

TEST(UnreduceTest, UnreduceDataReplacesBytesOnlyOnSuccess) {
  const std::string data = "abcabcabcabcabc";
  std::vector<std::uint8_t> bytes = folivant::testing::Bytes(folivant::testing::ReduceEncode(data, 2));
  EXPECT_EQ(UnreduceData(bytes, 2, data.size()), UnreduceStatus::Ok);
  EXPECT_EQ(folivant::testing::Text(bytes), data);
  std::vector<std::uint8_t> cut = {1, 2, 3};
  EXPECT_EQ(UnreduceData(cut, 2, 10), UnreduceStatus::Truncated);
  EXPECT_EQ(cut, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace folivant::zip
