// The metadata module loaded, used and unloaded the way the program does it
// (the program unloads it on the way out). This test program does not link
// libexiv2 itself, so unloading the module unloads libexiv2 too, and
// whatever exiv2 set up on the heap must be released by then: nothing
// would reach it afterwards.
#include "modules/picture_metadata_module.h"

#include <dlfcn.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/runtime_module.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/child_test.h"
#include "tests/support/test_support.h"

namespace folivant::modules {
namespace {

using MetadataTable = platform::ModuleTable<PictureMetadataModule>;

// Loads the module, reads a file through it (which sets exiv2 up) and
// unloads it again. False when the module stays loaded: something else in
// this process holds it.
bool LoadReadAndUnload(const std::string& path) {
  {
    MetadataTable module(kPictureMetadataModuleFile, kPictureMetadataModuleEntry);
    const PictureMetadataModule* calls = module.Get();
    EXPECT_NE(calls, nullptr) << "the metadata module cannot be loaded";
    if (calls == nullptr) return false;
    ExifItems found;
    calls->read_exif_items(path, true, true, found);
  }
  void* still_loaded = ::dlopen(kPictureMetadataModuleFile, RTLD_NOW | RTLD_NOLOAD);
  if (still_loaded == nullptr) return true;
  ::dlclose(still_loaded);
  return false;
}

std::size_t HeapInUse() { return ::mallinfo2().uordblks; }

// The first round pays the dynamic linker's one-time costs. A second round
// gives back all but the few KB the dynamic linker keeps of every load
// (about 3.5 KB here); exiv2's XMP tables left behind would add over 20 KB.
// Run by PictureMetadataModule.UnloadingLeavesNothingOnTheHeap in a fresh
// process of this program, where no earlier test holds the module or has
// left its own allocations to blur the figures.
TEST(PictureMetadataModuleChild, DISABLED_UnloadingLeavesNothingOnTheHeap) {
  testing::TempDir dir;
  const std::string path = dir.File("picture.jpg");
  testing::WriteBytes(path, "not a picture");
  ASSERT_TRUE(LoadReadAndUnload(path)) << "nothing else in a fresh process holds the module";

  const std::size_t before = HeapInUse();
  ASSERT_TRUE(LoadReadAndUnload(path));
  const std::size_t after = HeapInUse();
  EXPECT_LE(after, before + 8192) << "a load, a read and an unload kept " << (after - before) << " bytes";
}

TEST(PictureMetadataModule, UnloadingLeavesNothingOnTheHeap) {
#ifdef FOLIVANT_SANITIZED
  GTEST_SKIP() << "the heap figures are the system allocator's; the fuzz target's leak check covers this build";
#else
  const testing::ChildTestRun child =
      testing::RunTestInChild("PictureMetadataModuleChild.DISABLED_UnloadingLeavesNothingOnTheHeap", {}, 60000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
#endif
}

}  // namespace
}  // namespace folivant::modules
