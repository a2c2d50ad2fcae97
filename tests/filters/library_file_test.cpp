// The built libimfx.so itself: what it links against and what it exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "filters/imfx.h"
#include "tests/support/address_sanitizer.h"

namespace {

std::string LibraryPath() {
  Dl_info info{};
  // The address of an imfx function leads to the file the loader took it from, so the tests look
  // at the very library this process uses. An empty result makes the tests below fail rather than
  // pass.
  if (dladdr(reinterpret_cast<void*>(&imfx_GetVersion), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

std::string Shell(const std::string& command) {
  std::string out;
  // Only standard output is read and the exit status is dropped, so callers judge by the text; a
  // pipe that cannot be opened looks like a command without output.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

TEST(ImfxLibraryFile, NeedsOnlyTheCRunTime) {
#ifdef FOLIVANT_SANITIZED
  GTEST_SKIP() << "the sanitizer runtimes are linked in this build";
#endif
  const std::string path = LibraryPath();
  ASSERT_NE(path.find("libimfx.so"), std::string::npos) << path;
  const std::string deps = Shell("ldd '" + path + "' 2>&1");
  // Empty output has no line for the loop below to reject, so the C library must be seen first.
  ASSERT_NE(deps.find("libc.so"), std::string::npos) << deps;
  std::istringstream lines(deps);
  for (std::string line; std::getline(lines, line);) {
    const bool allowed = line.find("linux-vdso") != std::string::npos ||
                         line.find("libc.so") != std::string::npos ||
                         line.find("libm.so") != std::string::npos ||
                         line.find("ld-linux") != std::string::npos;
    EXPECT_TRUE(allowed) << line;
  }
}

TEST(ImfxLibraryFile, ExportsExactlyTheFilterNames) {
#ifdef FOLIVANT_SANITIZED
  GTEST_SKIP() << "the sanitizer build adds its own symbols";
#endif
  const std::string path = LibraryPath();
  std::istringstream listing(Shell("nm -D --defined-only --format=posix '" + path + "'"));
  std::set<std::string> names;
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line);
    std::string name, type;
    fields >> name >> type;
    // The posix format puts the name first and the type letter second: T is code, D and B are
    // data, W is weak. Symbols with other letters are left out of the comparison.
    if (type == "T" || type == "D" || type == "B" || type == "W") names.insert(name);
  }
  const std::set<std::string> expected = {
      "imfx_GetVersion", "imfx_TestLibrary", "LibMain", "imfx_Rotate", "imfx_GreyScale",
      "imfx_BlackWhite", "imfx_ChangeSaturation", "imfx_Smooth", "imfx_SmoothMin",
      "imfx_NormalizeColorsBrightSaturation", "imfx_NormalizeColors",
      "imfx_NormalizeColorsBright", "imfx_AverageBackColour", "imfx_CropMarg"};
  EXPECT_EQ(names, expected);
}

}  // namespace
