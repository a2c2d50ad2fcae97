// The RAR and ACE back-ends let go of a container once it is no longer on
// view (LetGoOfAllBut): the reader they keep and the readers the page
// workers put back close their files, and a reader a worker still reads
// with when the container is left closes once its job ends, instead of
// going back to a shelf of the container left. The container on view
// keeps its readers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "containers/ace_backend.h"
#include "containers/container_backend.h"
#include "containers/rar_backend.h"
#include "platform/background_close.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// The descriptors open on `path` once the closes handed to the closing
// threads so far are made.
int DescriptorsOn(const std::string& path) {
  EXPECT_TRUE(platform::WaitForBackgroundCloses()) << "a close was never made";
  return testing::DescriptorsOn(path);
}

// Holds the readers' opens, once they have opened their file, while held:
// a reader then holds the file as one does whose read waits on a share
// that does not answer.
class OpenGate {
 public:
  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    --waiting_;
  }
  bool WaitForOneWaiting() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return waiting_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
};

struct Format {
  const char* name;
  const char* extension;
  std::function<std::string()> bytes;
  std::function<std::unique_ptr<ContainerBackend>(std::shared_ptr<OpenGate>)> backend;
};

std::vector<std::pair<std::string, std::string>> Members() {
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 1; i <= 4; ++i) members.emplace_back("p" + std::to_string(i) + ".png", "page " + std::to_string(i));
  return members;
}

std::vector<Format> Formats() {
  return {
      {"ACE", ".cba",
       [] {
         std::vector<testing::AceTestMember> members;
         for (const auto& [name, bytes] : Members()) members.emplace_back(name, bytes);
         return testing::BuildAce(members);
       },
       [](std::shared_ptr<OpenGate> gate) -> std::unique_ptr<ContainerBackend> {
         return std::make_unique<AceBackend>(nullptr, [gate](const std::string& path) {
           std::unique_ptr<ace::AceSource> source = ace::OpenAceFile(path);
           gate->Pass();
           return source;
         });
       }},
      {"RAR", ".cbr",
       [] {
         std::vector<testing::Rar5Member> members;
         for (const auto& [name, bytes] : Members()) members.push_back(testing::Rar5Member::File(name, bytes));
         testing::Rar5WriteOptions solid;
         solid.solid = true;
         return testing::WriteRar5Archive(members, solid);
       },
       [](std::shared_ptr<OpenGate> gate) -> std::unique_ptr<ContainerBackend> {
         return std::make_unique<RarBackend>(
             nullptr, [gate](const std::string& path, const std::string* password,
                             std::unique_ptr<rar::RarArchiveHandle>& handle) {
               const rar::RarOpenResult result = rar::OpenRarHandle(path, password, handle);
               gate->Pass();
               return result;
             });
       }},
  };
}

class LeftContainerReadersTest : public ::testing::Test {
 protected:
  PageEntries List(ContainerBackend& backend, const std::string& archive) {
    PageEntries entries;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    EXPECT_TRUE(backend.List(archive, entries, request)) << archive;
    return entries;
  }
  // Extracts `entry` as a page worker does, with the extraction given.
  bool OnWorker(WorkerExtraction& extraction, const std::string& entry) {
    bool proved = false;
    return extraction.Extract(entry, out.path() + "/", "w" + std::to_string(++written) + ".png", "", proved);
  }

  testing::TempDir dir;
  testing::TempDir out;
  int written = 0;
};

// The kept reader and a worker's idle reader hold the container read; once
// another is on view, neither holds it. While it is on view, they stay.
TEST_F(LeftContainerReadersTest, AContainerLeftIsHeldByNoReader) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const std::string archive = dir.File(std::string("a") + format.extension);
    testing::WriteBytes(archive, format.bytes());
    const std::unique_ptr<ContainerBackend> backend = format.backend(std::make_shared<OpenGate>());
    const PageEntries entries = List(*backend, archive);
    ASSERT_EQ(entries.size(), 4u);
    ASSERT_TRUE(backend->Extract(archive, entries[0], out.path() + "/", "kept.png", false));
    const std::shared_ptr<WorkerExtraction> extraction = backend->ExtractionForWorker(archive);
    ASSERT_NE(extraction, nullptr);
    ASSERT_TRUE(OnWorker(*extraction, entries[2]));
    const int held = DescriptorsOn(archive);
    EXPECT_GE(held, 2) << "the kept reader and the worker's idle one hold the container";

    backend->LetGoOfAllBut(archive);
    EXPECT_EQ(DescriptorsOn(archive), held) << "the container on view lost its readers";

    backend->LetGoOfAllBut(dir.File("another.cbz"));
    EXPECT_EQ(DescriptorsOn(archive), 0);
    // The extraction made before still works, with a reader of its own
    // that goes with its job.
    ASSERT_TRUE(OnWorker(*extraction, entries[3]));
    EXPECT_EQ(DescriptorsOn(archive), 0);
  }
}

// A worker's reader still reading when the container is left (its read
// waits on a share) closes once its job ends.
TEST_F(LeftContainerReadersTest, AReaderInUseWhenItsContainerIsLeftGoesWithItsJob) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const std::string archive = dir.File(std::string("b") + format.extension);
    testing::WriteBytes(archive, format.bytes());
    const auto gate = std::make_shared<OpenGate>();
    const std::unique_ptr<ContainerBackend> backend = format.backend(gate);
    const PageEntries entries = List(*backend, archive);
    ASSERT_EQ(entries.size(), 4u);
    const std::shared_ptr<WorkerExtraction> extraction = backend->ExtractionForWorker(archive);
    ASSERT_NE(extraction, nullptr);

    gate->Hold();
    bool extracted = false;
    std::thread worker([&] { extracted = OnWorker(*extraction, entries[1]); });
    const bool waiting = gate->WaitForOneWaiting();
    EXPECT_TRUE(waiting) << "the worker never opened the container";
    backend->LetGoOfAllBut("");
    gate->Release();
    worker.join();
    EXPECT_TRUE(extracted);
    EXPECT_EQ(DescriptorsOn(archive), 0) << "the worker's reader went back to the shelf of a container left";
  }
}

}  // namespace
}  // namespace folivant
