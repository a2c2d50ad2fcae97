// Every archive reader, handed a named pipe for an archive, refuses it at
// once: an open of the pipe would wait for a writer for ever. The readers
// are reached as the viewer reaches them (listing, extraction) and through
// the RAR handle opener, with and without a password.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "containers/ace_backend.h"
#include "containers/rar/rar_archive_handle.h"
#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "platform/message_box.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::CallWithPipeDeadline;
using testing::MakeNamedPipe;
using testing::TempDir;

TEST(NamedPipeArchiveTest, EveryReaderRefusesAPipeAtOnce) {
  TempDir dir;
  const std::string pipe = dir.File("x.cbz");
  ASSERT_TRUE(MakeNamedPipe(pipe));
  std::filesystem::create_directory(dir.File("out"));
  const std::string out = dir.File("out") + "/";
  platform::ScopedMessageBoxAnswerer boxes;
  ZipBackend zip;
  RarBackend rar;
  AceBackend ace;
  struct Case {
    const char* what;
    std::function<bool()> call;
  };
  const std::string password = "secret";
  const Case cases[] = {
      {"ZIP listing", [&] { PageEntries pages; return zip.List(pipe, pages, ListRequest{}); }},
      {"ZIP extraction", [&] { return zip.Extract(pipe, "p1.jpg", out, "p1.jpg", true); }},
      {"RAR listing", [&] { PageEntries pages; return rar.List(pipe, pages, ListRequest{}); }},
      {"RAR extraction", [&] { return rar.Extract(pipe, "p1.jpg", out, "p1.jpg", true); }},
      {"ACE listing", [&] { PageEntries pages; return ace.List(pipe, pages, ListRequest{}); }},
      {"ACE extraction", [&] { return ace.Extract(pipe, "p1.jpg", out, "p1.jpg", true); }},
      {"RAR handle",
       [&] {
         std::unique_ptr<rar::RarArchiveHandle> handle;
         return rar::OpenRarArchiveHandle(pipe, nullptr, handle) == rar::RarOpenResult::kOk || handle != nullptr;
       }},
      {"RAR handle with a password",
       [&] {
         std::unique_ptr<rar::RarArchiveHandle> handle;
         return rar::OpenRarArchiveHandle(pipe, &password, handle) == rar::RarOpenResult::kOk || handle != nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool returned = false;
    const bool succeeded = CallWithPipeDeadline(pipe, c.call, returned);
    EXPECT_TRUE(returned) << "the reader waited on the pipe";
    EXPECT_FALSE(succeeded);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

}  // namespace
}  // namespace folivant
