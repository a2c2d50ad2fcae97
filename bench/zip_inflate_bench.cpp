// Our Inflate against zlib's, and our CRC-32 against zlib's crc32, on the
// same data in the same run: deflated JPEG pages and deflated text.
//   build/<rel>/bench/zip_inflate_bench
// The ratio to look at: zlib's time / ours for the same data (>= 1 means we
// are at least as fast).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/scanned_page.h"
#include "containers/zip/crc32.h"
#include "containers/zip/inflate.h"

namespace {

struct Corpus {
  std::vector<std::uint8_t> raw;         // all pages or all text, concatenated
  std::vector<std::vector<std::uint8_t>> streams;  // raw Deflate of each piece
  std::vector<std::size_t> sizes;        // uncompressed size of each piece
};

std::vector<std::uint8_t> RawDeflate(const std::uint8_t* data, std::size_t size, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, size));
  z.next_in = const_cast<std::uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void AddPiece(Corpus& c, const std::vector<std::uint8_t>& piece) {
  c.raw.insert(c.raw.end(), piece.begin(), piece.end());
  c.streams.push_back(RawDeflate(piece.data(), piece.size(), 6));
  c.sizes.push_back(piece.size());
}

// Comic-like pages: gradients, shapes, text and grain, saved as JPEG at
// quality 90. About 80 MB in all.
const Corpus& JpegCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    std::uint32_t x = 12345;
    for (int page = 0; page < 60; ++page) {
      QImage img(1800, 2700, QImage::Format_RGB32);
      QPainter p(&img);
      QLinearGradient g(0, 0, 1800, 2700);
      g.setColorAt(0, QColor::fromHsv((page * 37) % 360, 120, 240));
      g.setColorAt(1, QColor::fromHsv((page * 91) % 360, 200, 60));
      p.fillRect(img.rect(), g);
      for (int k = 0; k < 80; ++k) {
        x = x * 1103515245u + 12345u;
        p.setBrush(QColor::fromRgb(x >> 8));
        p.drawEllipse((x >> 4) % 1700, (x >> 12) % 2600, 40 + (x % 300), 40 + ((x >> 20) % 300));
      }
      p.setFont(QFont("Sans", 28));
      for (int line = 0; line < 40; ++line) p.drawText(100, 100 + line * 60, "Panel text of the page, line " + QString::number(line));
      p.end();
      for (int y = 0; y < img.height(); y += 2) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int i = 0; i < img.width(); i += 3) {
          x ^= x << 13;
          x ^= x >> 17;
          x ^= x << 5;
          row[i] ^= x & 0x070707;
        }
      }
      QByteArray bytes;
      QBuffer buf(&bytes);
      buf.open(QIODevice::WriteOnly);
      img.save(&buf, "JPG", 90);
      AddPiece(c, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    return c;
  }();
  return corpus;
}

// Text of words with repeats; about 60 MB in pieces of 1 MB.
const Corpus& TextCorpus() {
  static const Corpus corpus = [] {
    static const char* const kWords[] = {"the ", "page ", "reader ", "turns ", "panel ", "colour ", "ink ",
                                         "and ", "of ", "issue ", "12 ", "volume ", "speech ", "balloon ",
                                         "\n", "letters ", "hero ", "villain ", "city ", "night ", ", ", ". "};
    Corpus c;
    std::uint32_t x = 99;
    for (int piece = 0; piece < 60; ++piece) {
      std::string s;
      while (s.size() < (1u << 20)) {
        x = x * 1103515245u + 12345u;
        s += kWords[(x >> 16) % 22];
        if ((x >> 8) % 97 == 0) s += std::to_string(x % 100000);
      }
      AddPiece(c, std::vector<std::uint8_t>(s.begin(), s.end()));
    }
    return c;
  }();
  return corpus;
}

void InflateOurs(benchmark::State& state, const Corpus& c) {
  std::vector<std::uint8_t> out(*std::max_element(c.sizes.begin(), c.sizes.end()));
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
      const auto r = folivant::zip::Inflate(c.streams[i].data(), c.streams[i].size(), out.data(), c.sizes[i], false);
      if (r.status != folivant::zip::InflateStatus::Ok || r.produced != c.sizes[i]) {
        state.SkipWithError("decode failed");
        return;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw.size()));
}

void InflateZlib(benchmark::State& state, const Corpus& c) {
  std::vector<std::uint8_t> out(*std::max_element(c.sizes.begin(), c.sizes.end()));
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
      z_stream z{};
      inflateInit2(&z, -15);
      z.next_in = const_cast<std::uint8_t*>(c.streams[i].data());
      z.avail_in = static_cast<uInt>(c.streams[i].size());
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(c.sizes[i]);
      const int rc = inflate(&z, Z_FINISH);
      inflateEnd(&z);
      if (rc != Z_STREAM_END) {
        state.SkipWithError("zlib decode failed");
        return;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw.size()));
}

void BM_InflateOurs_Jpeg(benchmark::State& s) { InflateOurs(s, JpegCorpus()); }
void BM_InflateZlib_Jpeg(benchmark::State& s) { InflateZlib(s, JpegCorpus()); }
void BM_InflateOurs_Text(benchmark::State& s) { InflateOurs(s, TextCorpus()); }
void BM_InflateZlib_Text(benchmark::State& s) { InflateZlib(s, TextCorpus()); }

void BM_Crc32Ours(benchmark::State& state) {
  const Corpus& c = JpegCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(folivant::zip::Crc32(c.raw.data(), c.raw.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw.size()));
}

void BM_Crc32Zlib(benchmark::State& state) {
  const Corpus& c = JpegCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, c.raw.data(), c.raw.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw.size()));
}

BENCHMARK(BM_InflateOurs_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Build both corpora before timing and check that ours and zlib's agree.
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    const auto& j = JpegCorpus();
    const auto& t = TextCorpus();
    std::fprintf(stderr, "JPEG pages: %zu MB in %zu streams (%zu MB deflated); text: %zu MB (%zu MB deflated)\n",
                 j.raw.size() >> 20, j.streams.size(),
                 [&] { std::size_t n = 0; for (auto& s : j.streams) n += s.size(); return n >> 20; }(),
                 t.raw.size() >> 20,
                 [&] { std::size_t n = 0; for (auto& s : t.streams) n += s.size(); return n >> 20; }());
    if (folivant::zip::Crc32(j.raw.data(), j.raw.size()) != crc32_z(0, j.raw.data(), j.raw.size())) {
      std::fprintf(stderr, "CRC-32 differs from zlib's\n");
      return 1;
    }
    return 0;
  });
}
