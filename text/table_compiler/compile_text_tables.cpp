// Build tool: compiles the interface text tables into C++.
//
//   compile_text_tables <tables folder> <output .cpp>
//
// Any fault in a table stops the build with "<file>:<line>: <reason>". The
// output goes to a temporary name first and is renamed into place, so a
// failed run never leaves half a file for the next build to compile.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/text_table_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <tables folder> <output.cpp>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path output = argv[2];
  std::string cpp;
  std::string error;
  if (!folivant::CompileTextTablesToCxx(argv[1], cpp, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path temp = output.string() + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << cpp;
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", temp.c_str());
      std::filesystem::remove(temp, ec);
      return 1;
    }
  }
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot be renamed into place: %s\n", output.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}
