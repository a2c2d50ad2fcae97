// Loading the program's modules at their first use: the search, a missing
// module tried again at the next call, tables of another layout refused,
// and one load when several threads ask at once.
#include "platform/runtime_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/fixtures/sample_module.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::SampleModuleTable;
using SampleTable = ModuleTable<SampleModuleTable>;

constexpr char kEntry[] = "folivant_sample_module";

TEST(RuntimeModule, LooksBesideTheExecutableThenByName) {
  const std::vector<std::string> candidates = RuntimeModule::CandidatesFor("libx.so");
  ASSERT_EQ(candidates.size(), 2u);
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates[0], (exe.parent_path() / "libx.so").string());
  EXPECT_EQ(candidates[1], "libx.so");
}

class RuntimeModuleInFolder : public ::testing::Test {
 protected:
  void PutModuleInPlace() { std::filesystem::copy_file(FOLIVANT_SAMPLE_MODULE, path_); }
  testing::TempDir dir_;
  const std::string path_ = dir_.File("libfolivant_sample.so");
};

TEST_F(RuntimeModuleInFolder, MissingModuleIsTriedAgainAtTheNextCall) {
  SampleTable table("libfolivant_sample.so", {path_, "libfolivant-sample-not-installed.so"}, kEntry);
  EXPECT_EQ(table.Get(), nullptr);
  EXPECT_EQ(table.Get(), nullptr);
  std::string error;
  EXPECT_EQ(table.module().Symbol(kEntry, &error), nullptr);
  // The dynamic linker's own words about the last candidate.
  EXPECT_NE(error.find("libfolivant-sample-not-installed.so"), std::string::npos) << error;
  EXPECT_EQ(table.module().loaded_path(), "");

  PutModuleInPlace();
  const SampleModuleTable* calls = table.Get();
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls->multiply(6, 7), 42);
  EXPECT_EQ(table.module().loaded_path(), path_);
  EXPECT_EQ(table.Get(), calls);
}

TEST_F(RuntimeModuleInFolder, MissingEntryAndOtherLayoutsAreRefused) {
  PutModuleInPlace();
  SampleTable older("libfolivant_sample.so", {path_}, "folivant_sample_module_older");
  EXPECT_EQ(older.Get(), nullptr);
  SampleTable absent_entry("libfolivant_sample.so", {path_}, "folivant_no_such_entry");
  EXPECT_EQ(absent_entry.Get(), nullptr);
  std::string error;
  EXPECT_EQ(absent_entry.module().Symbol("folivant_no_such_entry", &error), nullptr);
  EXPECT_NE(error.find("folivant_no_such_entry"), std::string::npos) << error;
}

TEST_F(RuntimeModuleInFolder, ThreadsAskingAtOnceLoadItOnce) {
  PutModuleInPlace();
  constexpr int kThreads = 8;
  std::vector<const SampleModuleTable*> seen(kThreads, nullptr);
  {
    SampleTable table("libfolivant_sample.so", {path_}, kEntry);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        seen[i] = table.Get();
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const SampleModuleTable* calls : seen) EXPECT_EQ(calls, seen[0]);
    EXPECT_EQ(seen[0]->multiply(3, 5), 15);
    void* mapped = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(mapped, nullptr);
    ::dlclose(mapped);
  }
  // Loaded once: the one close when the table goes unmaps the module. A
  // second load would have left it mapped.
  EXPECT_EQ(::dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace folivant::platform
