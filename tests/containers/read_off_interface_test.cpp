// A back-end's listing on the interface thread reads its archive on a
// worker: what the worker read is listed as it would have been read here,
// and an exception thrown there is reported here as the back-end's own
// failure, never ending the program.
#include "containers/read_off_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "containers/ace/ace_forward_reader.h"
#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

class ReadOffInterfaceTest : public ::testing::Test {
 protected:
  ReadOffInterfaceTest() { GetArchivePasswordState() = {}; }
  ~ReadOffInterfaceTest() override { GetArchivePasswordState() = {}; }

  std::string Comic() {
    const std::string archive = folder.File("comic.cba");
    testing::WriteBytes(archive, testing::BuildAce({{"p1.png", "one"}, {"p2.png", "two"}, {"notes.txt", "x"}}));
    return archive;
  }

  testing::TempDir folder;
  platform::ScopedMessageBoxAnswerer boxes;
};

TEST_F(ReadOffInterfaceTest, TheArchiveIsReadOnAWorkerAndItsPagesReadThroughTheKeptReader) {
  const std::string archive = Comic();
  std::vector<std::thread::id> readers;
  AceBackend backend(nullptr, [&readers](const std::string& path) {
    readers.push_back(std::this_thread::get_id());
    return ace::OpenAceFile(path);
  });
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, ListRequest{}));
  EXPECT_EQ(pages, (PageEntries{"p1.png", "p2.png"}));
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_NE(readers[0], std::this_thread::get_id()) << "the listing read the archive on the calling thread";
  // The extraction takes the file the listing opened: it opens none.
  ASSERT_TRUE(backend.Extract(archive, "p2.png", folder.path() + "/", "out", true));
  EXPECT_EQ(testing::ReadBytes(folder.File("out")), "two");
  EXPECT_EQ(readers.size(), 1u);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReadOffInterfaceTest, AnExceptionOnTheWorkerIsReportedAsTheListingsFailure) {
  const std::string archive = Comic();
  AceBackend backend(nullptr, [](const std::string&) -> std::unique_ptr<ace::AceSource> {
    throw std::runtime_error("the archive could not be read");
  });
  PageEntries pages = {"earlier"};
  EXPECT_FALSE(backend.List(archive, pages, ListRequest{}));
  EXPECT_EQ(pages, PageEntries{"earlier"});
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "the archive could not be read");
}

// Off the interface thread the read runs where it is called.
TEST_F(ReadOffInterfaceTest, OffTheInterfaceThreadTheReadRunsInPlace) {
  std::thread::id caller;
  std::thread::id reader;
  std::thread worker([&] {
    caller = std::this_thread::get_id();
    const std::optional<int> read = ReadOffInterface<int>("/nowhere", true, [&] {
      reader = std::this_thread::get_id();
      return 7;
    });
    EXPECT_EQ(read, 7);
  });
  worker.join();
  EXPECT_EQ(reader, caller);
}

}  // namespace
}  // namespace folivant
