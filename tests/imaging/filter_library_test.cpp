// The program's binding of libimfx.so: loading by name, the exports bound
// at their first call, and the fallbacks when the library is missing.
#include "imaging/filter_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using Pixels = std::vector<std::uint32_t>;

// The library as built: beside the program's executable, one folder up
// from the test programs.
std::string BuiltLibrary() {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "libimfx.so").string();
}

class RecordingFallback : public ColourFilterFallback {
 public:
  std::string GetString(const std::string& key) override {
    static const std::map<std::string, std::string> texts = {
        {"ERROR", "Error"}, {"FRM1_MENU_FILTERGENERIC", "Improve image"}};
    auto it = texts.find(key);
    return it != texts.end() ? it->second : "*Error*";
  }
  void SwitchOffColourFilters(const std::string& export_name, const std::string& message) override {
    calls.push_back({export_name, message});
  }
  struct Call {
    std::string export_name, message;
  };
  std::vector<Call> calls;
};

TEST(FilterLibrary, LooksBesideTheExecutableFirst) {
  const std::vector<std::string> candidates = FilterLibrary::DefaultCandidates();
  ASSERT_EQ(candidates.size(), 2u);
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates[0], (exe.parent_path() / "libimfx.so").string());
  EXPECT_EQ(candidates[1], "libimfx.so");
}

TEST(FilterLibrary, LoadsAtTheFirstCallAndPassesTheGuard) {
  ASSERT_TRUE(std::filesystem::exists(BuiltLibrary())) << BuiltLibrary();
  // The first candidate is missing; the second is the built library.
  FilterLibrary library({"/nonexistent/libimfx.so", BuiltLibrary()});
  RecordingFallback fallback;
  library.SetColourFilterFallback(&fallback);
  EXPECT_EQ(library.loaded_path(), "");  // nothing is loaded before a call

  // A 3 x 2 image 1 2 3 / 4 5 6 turned anticlockwise: 3 6 / 2 5 / 1 4. The
  // library only works when the guard the binder passes matches its own.
  const Pixels src = {1, 2, 3, 4, 5, 6};
  Pixels dst(6);
  EXPECT_EQ(library.Rotate(1, 3, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(dst, (Pixels{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(library.loaded_path(), BuiltLibrary());
  EXPECT_EQ(library.Rotate(7, 3, 2, src.data(), dst.data()), 0);  // the library's own refusal

  const Pixels colours = {0x00FF0000, 0x12000000};
  Pixels out(2);
  EXPECT_EQ(library.GreyScale(2, colours.data(), out.data()), 1);
  EXPECT_EQ(out, (Pixels{0x383838, 0xFFFFFF}));  // trunc(0.222 x 255) = 56
  EXPECT_EQ(library.BlackWhite(2, colours.data(), out.data()), 1);
  EXPECT_EQ(library.ChangeSaturation(2, colours.data(), 1.0, out.data()), 1);
  EXPECT_EQ(out, (Pixels{0xFF0000, 0xFFFFFF}));
  EXPECT_EQ(library.Smooth(1, 2, 1, colours.data(), out.data()), 1);
  EXPECT_EQ(library.NormalizeColorsBrightSaturation(1, 0, 0, 0, 0, 1, 2, colours.data(), out.data()), 1);
  const Pixels page(40 * 40, 0x00ABCDEF);
  EXPECT_EQ(library.AverageBackColour(0.01, 0.008, 1.1, 40, 40, page.data()), 0xABCDEF);
  Pixels cropped(page.size());
  std::int32_t nw = 0, nh = 0;
  EXPECT_EQ(library.CropMarg(40, 40, page.data(), 0.003, 0.1, 10, 4, 0, 0.003, 0.035, 1600, 3,
                             &nw, &nh, cropped.data()),
            0);
  EXPECT_EQ(nw, 40);
  EXPECT_EQ(nh, 40);
  EXPECT_TRUE(fallback.calls.empty());
}

// The library copied into a folder and then renamed away, as a user might.
class FilterLibraryRenamedAway : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("libimfx.so");
    std::filesystem::copy_file(BuiltLibrary(), path_);
  }
  void RenameAway() { std::filesystem::rename(path_, path_ + ".off"); }
  testing::TempDir dir_;
  std::string path_;
};

TEST_F(FilterLibraryRenamedAway, RotationFallsBackToTheOwnLoopSilently) {
  {
    FilterLibrary present({path_});
    Pixels dst(6);
    const Pixels src = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(present.Rotate(2, 3, 2, src.data(), dst.data()), 1);
    EXPECT_EQ(present.loaded_path(), path_);
  }
  RenameAway();
  FilterLibrary library({path_});
  RecordingFallback fallback;
  library.SetColourFilterFallback(&fallback);

  const Pixels src = {1, 2, 3, 4, 5, 6};
  Pixels dst(6, 0);
  EXPECT_EQ(library.Rotate(1, 3, 2, src.data(), dst.data()), std::nullopt);
  EXPECT_NE(library.last_error().find("libimfx.so"), std::string::npos) << library.last_error();
  EXPECT_EQ(dst, Pixels(6, 0));

  const std::vector<std::pair<int, Pixels>> turns = {
      {1, {3, 6, 2, 5, 1, 4}}, {2, {4, 1, 5, 2, 6, 3}}, {3, {6, 5, 4, 3, 2, 1}}};
  for (const auto& [code, expected] : turns) {
    Pixels out(6, 0);
    EXPECT_TRUE(RotatePixels(library, code, 3, 2, src.data(), out.data(), false)) << code;
    EXPECT_EQ(out, expected) << code;
  }
  Pixels out(6, 0);
  EXPECT_FALSE(RotatePixels(library, 4, 3, 2, src.data(), out.data(), false));
  EXPECT_EQ(out, Pixels(6, 0));
  EXPECT_EQ(library.loaded_path(), "");
  // Rotation says nothing to the reader.
  EXPECT_TRUE(fallback.calls.empty());
}

TEST_F(FilterLibraryRenamedAway, ColourFiltersAreSwitchedOffWithTheMessage) {
  RenameAway();
  FilterLibrary library({path_, "libimfx-that-is-not-installed.so"});
  RecordingFallback fallback;
  library.SetColourFilterFallback(&fallback);

  const Pixels src(16, 0x00808080);
  Pixels dst(16, 0xDEADBEEF);
  EXPECT_EQ(library.GreyScale(16, src.data(), dst.data()), std::nullopt);
  EXPECT_EQ(dst, Pixels(16, 0xDEADBEEF));
  const std::string description = library.last_error();
  // The dynamic linker's own words about the library it could not find.
  EXPECT_NE(description.find("libimfx-that-is-not-installed.so"), std::string::npos) << description;
  ASSERT_EQ(fallback.calls.size(), 1u);
  EXPECT_EQ(fallback.calls[0].export_name, "imfx_GreyScale");
  EXPECT_EQ(fallback.calls[0].message, "Error Improve image: " + description);

  std::int32_t nw = -1, nh = -1;
  EXPECT_EQ(library.CropMarg(4, 4, src.data(), 0.003, 0.1, 10, 4, 0, 0.003, 0.035, 1600, 3, &nw,
                             &nh, dst.data()),
            std::nullopt);
  EXPECT_EQ(library.NormalizeColorsBrightSaturation(1.2, 0, 0, 0.06, 0.06, 1.2, 16, src.data(), dst.data()),
            std::nullopt);
  EXPECT_EQ(library.Smooth(2, 4, 4, src.data(), dst.data()), std::nullopt);
  EXPECT_EQ(library.BlackWhite(16, src.data(), dst.data()), std::nullopt);
  EXPECT_EQ(library.ChangeSaturation(16, src.data(), 0.5, dst.data()), std::nullopt);
  ASSERT_EQ(fallback.calls.size(), 6u);
  EXPECT_EQ(fallback.calls[1].export_name, "imfx_CropMarg");
  EXPECT_EQ(fallback.calls[2].export_name, "imfx_NormalizeColorsBrightSaturation");
  EXPECT_EQ(nw, -1);

  // The background colour has no fallback: its caller sees the failure.
  EXPECT_EQ(library.AverageBackColour(0.01, 0.008, 1.1, 4, 4, src.data()), std::nullopt);
  EXPECT_EQ(fallback.calls.size(), 6u);

  // Without a fallback set the call just reports the failure.
  library.SetColourFilterFallback(nullptr);
  EXPECT_EQ(library.GreyScale(16, src.data(), dst.data()), std::nullopt);
}

TEST(FilterLibrary, MissingExportIsReportedLikeAMissingLibrary) {
  // The C library loads but has none of the filters.
  FilterLibrary library({"libc.so.6"});
  RecordingFallback fallback;
  library.SetColourFilterFallback(&fallback);
  const Pixels src(4, 0);
  Pixels dst(4, 0);
  EXPECT_EQ(library.Rotate(1, 2, 2, src.data(), dst.data()), std::nullopt);
  EXPECT_NE(library.last_error().find("imfx_Rotate"), std::string::npos) << library.last_error();
  EXPECT_TRUE(RotatePixels(library, 3, 2, 2, src.data(), dst.data(), false));
  EXPECT_EQ(library.Smooth(1, 2, 2, src.data(), dst.data()), std::nullopt);
  ASSERT_EQ(fallback.calls.size(), 1u);
  EXPECT_NE(fallback.calls[0].message.find("imfx_Smooth"), std::string::npos);
}

TEST(FilterLibrary, OwnLoopMatchesTheLibrary) {
  FilterLibrary library({BuiltLibrary()});
  std::mt19937 rnd(5);
  for (int round = 0; round < 60; ++round) {
    const int w = 1 + static_cast<int>(rnd() % 90), h = 1 + static_cast<int>(rnd() % 90);
    const int code = 1 + static_cast<int>(rnd() % 3);
    Pixels src(static_cast<std::size_t>(w) * h);
    for (auto& p : src) p = static_cast<std::uint32_t>(rnd());
    Pixels by_library(src.size()), by_own_loop(src.size());
    ASSERT_TRUE(RotatePixels(library, code, w, h, src.data(), by_library.data(), false));
    ASSERT_TRUE(RotatePixels(library, code, w, h, src.data(), by_own_loop.data(), true));
    ASSERT_EQ(by_library, by_own_loop) << w << " x " << h << " code " << code;
  }
  EXPECT_EQ(library.loaded_path(), BuiltLibrary());
  Pixels dst(4);
  EXPECT_FALSE(RotatePixelsOwnLoop(2, 0, 4, dst.data(), dst.data()));
  EXPECT_FALSE(RotatePixelsOwnLoop(2, 65536, 65536, dst.data(), dst.data()));
}

}  // namespace
}  // namespace folivant
