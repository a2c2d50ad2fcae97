// Fuzzes our reading of RAR archives on whole archives: the header walk
// that detects encryption, the decrypted view (header decryption, the
// rewritten plain headers, data decryption at any offset) with a fixed
// password, and libarchive reading the view through our callbacks. The key
// derivations are cut to a few rounds so each input stays fast; their
// results are checked against published vectors by the unit tests.
//   scripts/fuzz fuzz_rar_decryption 600
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "containers/rar/rar_archive_handle.h"
#include "containers/rar/rar_headers.h"
#include "containers/rar/rar_plain_stream.h"
#include "tests/fuzz/fuzz_check.h"

using folivant::fuzz::Check;
using namespace folivant::rar;

namespace {

constexpr KdfLimits kFastKdf{2, 16};

// Reads the whole view twice, in pieces of two sizes, and compares.
void ReadWholeView(RarPlainStream& view) {
  const std::uint64_t size = view.size();
  std::vector<std::uint8_t> first, second;
  std::vector<std::uint8_t> chunk(70000);
  for (std::size_t piece : {std::size_t{70000}, std::size_t{13}}) {
    std::vector<std::uint8_t>& out = piece == 13 ? second : first;
    std::uint64_t at = 0;
    while (at < size) {
      const std::int64_t got = view.Read(at, chunk.data(), piece);
      Check(got != 0, "a read inside the view gave nothing");
      if (got < 0) return;
      Check(static_cast<std::uint64_t>(got) <= piece, "a read gave more than asked");
      out.insert(out.end(), chunk.begin(), chunk.begin() + got);
      at += static_cast<std::uint64_t>(got);
      if (piece == 13 && out.size() > 4096) break;  // the small pieces only cover the start
    }
  }
  Check(first.size() == size, "the view's pieces do not add up to its size");
  Check(std::equal(second.begin(), second.end(), first.begin()), "reads at different offsets disagree");
}

void WalkWithLibarchive(std::unique_ptr<RarPlainStream> view) {
  std::unique_ptr<RarArchiveHandle> handle;
  if (OpenRarArchiveHandle(std::move(view), handle) != RarOpenResult::kOk) return;
  struct archive_entry* entry = nullptr;
  std::vector<std::uint8_t> chunk(64 * 1024);
  std::size_t budget = 4u << 20;  // bytes unpacked per input
  for (int entries = 0; entries < 16 && archive_read_next_header(handle->get(), &entry) == ARCHIVE_OK; ++entries) {
    while (budget > 0) {
      const la_ssize_t got = archive_read_data(handle->get(), chunk.data(), chunk.size());
      if (got <= 0) break;
      budget -= std::min<std::size_t>(budget, static_cast<std::size_t>(got));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScanRarHeaders(data, size);
  std::unique_ptr<RarPlainStream> view = RarPlainStream::OpenBytes(data, size, "password", kFastKdf);
  Check(view->files().size() == view->crypto().size(), "file and encryption lists differ");
  if (view->status() != RarPlainStream::Status::kOk) return 0;
  for (std::size_t i = 0; i < view->files().size() && i < 64; ++i) {
    view->CheckPassword(i);
    view->CrcMatches(i, 0);
  }
  ReadWholeView(*view);
  WalkWithLibarchive(std::move(view));
  return 0;
}
