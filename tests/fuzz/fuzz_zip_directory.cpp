// Fuzzes the ZIP reader on whole archives: the directory reader (end record
// search, local-header walk, central headers) and unpacking of the first
// entries through decryption, the decoders, the checks and the entry
// writer. Every written file must lie inside the output folder.
//   scripts/fuzz fuzz_zip_directory 600
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = fs::temp_directory_path().string() + "/fuzz_zip_directory_" + std::to_string(::getpid());
  static const std::string archive = root + "/in.zip";
  static const std::string out = root + "/out";
  fs::create_directories(root);
  {
    std::ofstream f(archive, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  folivant::zip::ScopedZipMessageSink sink([](const std::string&) {});
  folivant::zip::CZip zip;
  zip.IsZipFile(archive);
  const int count = zip.FileCount();
  for (int i = 1; i <= count && i <= 8; ++i) {
    const std::string name = zip.FileName(i);
    zip.Method(i);
    zip.IsDir(i);
    zip.UnPackOneFile(archive, name, out, name, "password");
  }
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string p = it->path().string();
    if (p != archive && p.rfind(out, 0) != 0) std::abort();  // written outside the output folder
  }
  fs::remove_all(out, ec);
  return 0;
}
