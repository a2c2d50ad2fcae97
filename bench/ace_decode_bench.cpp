// Our ACE decoder on the compressed members of the real ACE 2.0 archive
// kept beside the project, beside our Inflate on the same content deflated
// by zlib (level 6), in the same run.
//   build/<rel>/bench/ace_decode_bench
// The figure to look at: bytes_per_second of output (goal: 150 MB/s for
// ACE), beside Inflate's on literal-heavy data of the same size (the
// comparable load) and on the same bytes (which zlib mostly stores raw).
//
// Then the archive (solid, 1,008 members with content, 2 MiB of compressed
// members near its start) read page by page in order through the ACE
// back-end, every member extracted to a file of its own as the page loader
// and the pre-extraction child do: through one AceBackend, which keeps its
// decoder between extractions, and through a fresh reader for every
// extraction, which decodes all members before the page again.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/scanned_page.h"
#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_headers.h"
#include "containers/ace_backend.h"
#include "containers/zip/inflate.h"

namespace {

using folivant::ace::AceDecoder;
using folivant::ace::AceMember;
using folivant::ace::AceStatus;

std::string FixturePath() {
  return (std::filesystem::path(FOLIVANT_SOURCE_DIR) / "../shared/fixtures/ace/many-members-ace20.ace")
      .lexically_normal()
      .string();
}

struct Corpus {
  std::vector<AceMember> members;               // the compressed members, in archive order
  std::vector<std::vector<std::uint8_t>> packed;  // their packed bytes
  std::vector<std::vector<std::uint8_t>> content;  // their decoded content
  std::vector<std::vector<std::uint8_t>> deflated;  // the content, raw Deflate
  std::size_t total = 0;
  bool ok = false;
};

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, data.size()));
  z.next_in = const_cast<std::uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    const folivant::ace::AceFileSource source(FixturePath());
    if (!source.IsOpen()) return c;
    const folivant::ace::AceDirectory directory = folivant::ace::ReadAceDirectory(source);
    if (directory.status != AceStatus::Ok) return c;
    AceDecoder decoder;
    decoder.Reset();
    for (const AceMember& member : directory.members) {
      if (member.method == 0 || member.original_size == 0) continue;
      std::vector<std::uint8_t> packed(static_cast<std::size_t>(member.packed_size));
      if (!source.ReadAt(member.data_offset, packed.data(), packed.size())) return c;
      std::vector<std::uint8_t> out;
      if (decoder.DecodeMember(member, packed.data(), packed.size(), out) != AceStatus::Ok) return c;
      c.total += out.size();
      c.deflated.push_back(RawDeflate(out));
      c.members.push_back(member);
      c.packed.push_back(std::move(packed));
      c.content.push_back(std::move(out));
    }
    c.ok = !c.members.empty();
    return c;
  }();
  return corpus;
}

// The compressed members in archive order through one decoder, as an
// extraction of the last of them does (a fresh decoder each time).
void BM_AceDecode(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    AceDecoder decoder;
    decoder.Reset();
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      if (decoder.DecodeMember(c.members[i], c.packed[i].data(), c.packed[i].size(), out) != AceStatus::Ok) {
        state.SkipWithError("decode failed");
        return;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.total));
}

// The same content through our Inflate.
void BM_InflateOurs_SameContent(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::size_t largest = 0;
  for (const auto& content : c.content) largest = std::max(largest, content.size());
  std::vector<std::uint8_t> out(largest);
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.deflated.size(); ++i) {
      const auto r = folivant::zip::Inflate(c.deflated[i].data(), c.deflated[i].size(), out.data(),
                                            c.content[i].size(), false);
      if (r.status != folivant::zip::InflateStatus::Ok || r.produced != c.content[i].size()) {
        state.SkipWithError("inflate failed");
        return;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.total));
}

// Most of the ACE members' content is random bytes, which the ACE encoder
// still codes as literals but zlib stores raw (Inflate then only copies).
// The comparable load for Inflate: the same amount of bytes with a skewed
// distribution and few repeats, which zlib codes as Huffman literals.
const std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>& LiteralHeavy() {
  static const auto data = [] {
    std::vector<std::uint8_t> raw(TheCorpus().total);
    std::uint32_t x = 2463534242u;
    for (std::uint8_t& byte : raw) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      // Two random bytes added: a triangular distribution over 0-510, folded.
      byte = static_cast<std::uint8_t>(((x & 0xFF) + ((x >> 8) & 0xFF)) >> 1);
    }
    return std::make_pair(raw, RawDeflate(raw));
  }();
  return data;
}

void BM_InflateOurs_LiteralHeavy(benchmark::State& state) {
  const auto& [raw, deflated] = LiteralHeavy();
  std::vector<std::uint8_t> out(raw.size());
  for (auto _ : state) {
    const auto r = folivant::zip::Inflate(deflated.data(), deflated.size(), out.data(), out.size(), false);
    if (r.status != folivant::zip::InflateStatus::Ok || r.produced != raw.size()) {
      state.SkipWithError("inflate failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}

namespace fs = std::filesystem;

fs::path BenchFolder() {
  static const fs::path folder = [] {
    const fs::path p = fs::temp_directory_path() / "folivant-bench-ace";
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return folder;
}

// The names of the members with content, in archive order.
const std::vector<std::string>& Pages() {
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> names;
    const folivant::ace::AceFileSource source(FixturePath());
    for (const AceMember& member : folivant::ace::ReadAceDirectory(source).members) {
      if (!member.folder() && member.original_size > 0) names.push_back(folivant::ace::AceMemberName(member));
    }
    return names;
  }();
  return pages;
}

template <typename Extract>
void ReadPagesInOrder(benchmark::State& state, Extract extract) {
  const fs::path out = BenchFolder() / "out";
  const std::string folder = out.string() + "/";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    for (std::size_t page = 0; page < Pages().size(); ++page) {
      if (!extract(Pages()[page], folder, "page" + std::to_string(page) + ".bin")) {
        state.SkipWithError("extraction failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Pages().size()));
}

void BM_AcePagesInOrder_KeptReader(benchmark::State& state) {
  folivant::AceBackend backend;
  ReadPagesInOrder(state, [&](const std::string& entry, const std::string& folder, const std::string& name) {
    return backend.Extract(FixturePath(), entry, folder, name, false);
  });
}

void BM_AcePagesInOrder_FreshReader(benchmark::State& state) {
  ReadPagesInOrder(state, [](const std::string& entry, const std::string& folder, const std::string& name) {
    return folivant::ExtractAceEntry(FixturePath(), entry, folder, name, false);
  });
}

BENCHMARK(BM_AceDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs_SameContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs_LiteralHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcePagesInOrder_KeptReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AcePagesInOrder_FreshReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int result = folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    const Corpus& c = TheCorpus();
    if (!c.ok) {
      std::fprintf(stderr, "the ACE archive is not there or does not decode: %s\n", FixturePath().c_str());
      return 1;
    }
    std::size_t packed = 0, deflated = 0;
    for (const auto& p : c.packed) packed += p.size();
    for (const auto& d : c.deflated) deflated += d.size();
    std::fprintf(stderr, "%zu compressed members: %zu bytes of content, %zu packed (ACE), %zu deflated\n",
                 c.members.size(), c.total, packed, deflated);
    std::fprintf(stderr, "literal-heavy bytes: %zu, %zu deflated\n", LiteralHeavy().first.size(),
                 LiteralHeavy().second.size());
    std::fprintf(stderr, "pages read in order: %zu\n", Pages().size());
    return 0;
  });
  fs::remove_all(BenchFolder());
  return result;
}
