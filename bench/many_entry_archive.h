#pragma once
// A ZIP of 40,000 small stored pages in 40 folders, written by Python's
// zipfile once per run into the temporary folder; shared by the ZIP
// benchmarks.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/anchor_tool.h"

namespace folivant::bench {

inline constexpr int kManyEntryCount = 40000;

// Runs Python's `script` with `path` as its argument, which writes the
// archive there; a failure ends the benchmark program.
inline void WriteArchiveWithPython(const std::string& script, const std::string& path) {
  if (!RunToolOnce({"/usr/bin/python3", "-c", script, path})) std::abort();
}

inline const std::string& ManyEntryArchive() {
  static const std::string path = [] {
    const std::string p = std::filesystem::temp_directory_path().string() + "/folivant-bench-40000.zip";
    const std::string script =
        "import sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "for i in range(40000): z.writestr('Comic %02d/page %05d.jpg'%(i//1000,i), b'\\xff\\xd8'+bytes(40))\n"
        "z.close()\n";
    WriteArchiveWithPython(script, p);
    return p;
  }();
  return path;
}

}  // namespace folivant::bench
