// Description and slide-show members of any size, read through the opening
// engine with the real ZIP back-end: a small comic whose member inflates to
// tens of megabytes of line ends opens at once with its members cut to what
// their readers use, leaves nothing in the work folder, and ordinary members
// read as they always did. Running out of memory on a member skips it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "containers/member_text.h"
#include "containers/opening_engine.h"
#include "containers/zip/zip_writer.h"
#include "containers/zip_backend.h"
#include "platform/message_box.h"
#include "tests/containers/opening_fakes.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

// A back-end that hands every call to another one and records how large
// each extracted member was on disk; it can also run out of memory once a
// member is extracted.
class SizeRecordingBackend final : public ContainerBackend {
 public:
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    return inner->List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    return Record(inner->Extract(archive, entry, dest_folder, dest_name, report_errors), dest_folder + dest_name);
  }
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override {
    return Record(inner->ExtractStart(archive, entry, dest_folder, dest_name, max_bytes), dest_folder + dest_name);
  }

  ContainerBackend* inner = nullptr;
  bool out_of_memory = false;
  std::vector<std::uint64_t> sizes;

 private:
  bool Record(bool extracted, const std::string& path) {
    struct stat st;
    if (extracted && ::stat(path.c_str(), &st) == 0) sizes.push_back(static_cast<std::uint64_t>(st.st_size));
    if (out_of_memory) throw std::bad_alloc();
    return extracted;
  }
};

std::string Presentation() { return PresentationBanner() + "\r\n0\r\n3\r\nword\r\n0.05\r\n"; }

class HostileMembersTest : public testing::EngineFixture {
 protected:
  HostileMembersTest() {
    recorder.inner = &real_zip;
    OpeningEngineParts parts;
    parts.state = state.Pointers();
    parts.page_list = &pages;
    parts.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &recorder;
    parts.text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    parts.handle = testing::kOwnHandle;
    engine = std::make_unique<OpeningEngine>(std::move(parts), &window);
  }

  // A CBZ of two pages and the given members (name, content), deflated.
  std::string Comic(const std::vector<std::pair<std::string, std::string>>& members) {
    const std::string path = docs.File("Saga " + std::to_string(++comics) + ".cbz");
    zip::ZipWriter writer;
    EXPECT_TRUE(writer.Create(path));
    for (const char* page : {"p1.jpg", "p2.jpg"}) {
      EXPECT_EQ(writer.AddBytes(page, "not decoded here", 1700000000, 0), zip::ZipAddResult::kAdded);
    }
    for (const auto& [name, content] : members) {
      EXPECT_EQ(writer.AddBytes(name, content, 1700000000, 9), zip::ZipAddResult::kAdded);
    }
    EXPECT_TRUE(writer.Finish());
    return path;
  }

  void ExpectWorkFolderEmpty() {
    const std::string& folder = state.folders.RunWorkFolder;
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
  }

  // The slide show of Presentation(): no wrap-around, 3 s for pages 1 and
  // 2, 0.1 s from page 3 on, and the question asked.
  void ExpectPresentationLoaded(const ScopedMessageBoxAnswerer& boxes) {
    EXPECT_EQ(state.globals.PageTimes[1], 3);
    EXPECT_EQ(state.globals.PageTimes[2], 3);
    EXPECT_EQ(state.globals.PageTimes[3], 0.1);
    EXPECT_EQ(state.globals.PageTimes[9999], 0.1);
    EXPECT_FALSE(state.globals.LoopPages);
    EXPECT_EQ(boxes.shown().size(), 1u);
  }

  ZipBackend real_zip;
  SizeRecordingBackend recorder;
  int comics = 0;
  ScopedDecimalSeparator point{"."};
};

TEST_F(HostileMembersTest, MembersOfTensOfMegabytesOfLineEndsAreCut) {
  // 48 MiB of CR each, a few dozen KB once packed: the description after
  // its real lines, the slide show after its times.
  const std::string flood(48u << 20, '\r');
  const std::string comic = Comic({{"FileInfo.txt", "AUTHOR-> Ann Writer\r\nA fine book.\r\n" + flood},
                                   {"ConfigPresentation.txt", Presentation() + flood}});
  ASSERT_LT(std::filesystem::file_size(comic), 1u << 20);
  state.globals.LoopPages = true;

  ScopedMessageBoxAnswerer boxes({MsgResult::No});
  OpenHere(comic, 1);

  EXPECT_EQ(state.DocumentKind, kDocumentContainer);
  ASSERT_EQ(recorder.sizes.size(), 2u);
  for (const std::uint64_t size : recorder.sizes) EXPECT_EQ(size, kMemberByteCap) << "extracted no more than read";
  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0].author, "Ann Writer");
  const std::string& comment = window.descriptions[0].comment;
  EXPECT_EQ(comment.size(), kMemberTextCap) << "the comment is cut to what the window holds";
  EXPECT_EQ(comment.substr(0, 16), "A fine book.\r\n\r\n");
  EXPECT_EQ(comment.find_first_not_of("\r\n", 14), std::string::npos);
  ExpectPresentationLoaded(boxes);
  ExpectWorkFolderEmpty();
}

TEST_F(HostileMembersTest, OrdinaryMembersReadAsBefore) {
  const std::string description = "AUTHOR-> Ann Writer\r\nDATE-> 2001\r\nTYPE-> Comic\r\nA fine book.\r\n";
  const std::string comic = Comic({{"FileInfo.txt", description + DescriptionBanner() + "after the banner\r\n"},
                                   {"ConfigPresentation.txt", Presentation()}});
  ScopedMessageBoxAnswerer boxes({MsgResult::No});
  OpenHere(comic, 1);

  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0],
            (DescriptionWindowText{"FileInfo.txt", "Ann Writer", "2001", "Comic", "A fine book.\r\n"}));
  EXPECT_EQ(state.details.OpenContainerInfo, (ContainerInfo{"Ann Writer", "2001", "Comic"}));
  ExpectPresentationLoaded(boxes);
  // A member within the cap is extracted whole.
  EXPECT_EQ(recorder.sizes,
            (std::vector<std::uint64_t>{description.size() + DescriptionBanner().size() + 18, Presentation().size()}));
  ExpectWorkFolderEmpty();
}

TEST_F(HostileMembersTest, LinesEndedByLfAloneOrCrAloneAreLines) {
  const std::string comic =
      Comic({{"FileInfo.txt", "AUTHOR-> Ann Writer\nDATE-> 2001\rA fine book.\n"},
             {"ConfigPresentation.txt", "\n0\n3\rword\n0.05\n"}});
  ScopedMessageBoxAnswerer boxes({MsgResult::No});
  OpenHere(comic, 1);

  ASSERT_EQ(window.descriptions.size(), 1u);
  EXPECT_EQ(window.descriptions[0],
            (DescriptionWindowText{"FileInfo.txt", "Ann Writer", "2001", "-", "A fine book.\r\n"}));
  ExpectPresentationLoaded(boxes);
  ExpectWorkFolderEmpty();
}

TEST_F(HostileMembersTest, RunningOutOfMemoryOnAMemberSkipsIt) {
  const std::string comic = Comic({{"FileInfo.txt", "AUTHOR-> Ann Writer\r\n"},
                                   {"ConfigPresentation.txt", Presentation()}});
  recorder.out_of_memory = true;
  ScopedMessageBoxAnswerer boxes;
  OpenHere(comic, 1);

  EXPECT_EQ(state.DocumentKind, kDocumentContainer) << "the container opens all the same";
  EXPECT_EQ(recorder.sizes.size(), 2u) << "both members were extracted";
  EXPECT_TRUE(window.descriptions.empty());
  EXPECT_FALSE(state.globals.PresentationActive);
  EXPECT_TRUE(boxes.shown().empty());
  ExpectWorkFolderEmpty();
}

}  // namespace
}  // namespace folivant
