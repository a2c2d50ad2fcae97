// Pages whose names are as long as a file name can be, or longer than this
// system allows (names made on another system), through every back-end:
// each page loads through the page loader, whatever its name, the copies
// in the work and pre-extraction folders always under names that fit, and
// nothing is said to the reader.
#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/file_name_fit.h"
#include "containers/ace_backend.h"
#include "containers/background_extraction.h"
#include "containers/cached_page_name.h"
#include "containers/rar_backend.h"
#include "containers/sevenz_backend.h"
#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/utf8.h"
#include "settings/icons/resource_pictures.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetExtension;

namespace {

using namespace folivant::testing;

const std::string kJa = "\xE3\x81\xAE";  // one Japanese character, three bytes

struct Member {
  std::string name;
  QRgb colour;
};

// Short, 249 and 255 bytes (the file system holds them, but nothing added
// to them), 302 bytes of UTF-8 (no file here can have that name), and a
// folder whose name is longer than a file name can be.
const std::vector<Member>& Members() {
  static const std::vector<Member> members = {
      {"p001.png", qRgb(250, 0, 0)},
      {"p002_" + Repeat("a", 240) + ".png", qRgb(0, 250, 0)},
      {"p003_" + Repeat("b", 246) + ".png", qRgb(0, 0, 250)},
      {"p004" + Repeat(kJa, 98) + ".png", qRgb(250, 250, 0)},
      {Repeat("d", 300) + "/p005.png", qRgb(0, 250, 250)},
  };
  return members;
}

std::string PagePng(QRgb colour) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  return Encoded(image, "png");
}

// Every file name below `folder`, at any depth.
std::vector<std::string> FileNamesBelow(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class LongMemberNames : public ::testing::Test, public LoadingSetup {
 protected:
  std::string MakeZip() {
    std::vector<RawZipEntry> entries;
    for (const Member& m : Members()) {
      RawZipEntry e = StoredEntry(m.name, PagePng(m.colour));
      e.flags |= 0x0800;  // UTF-8 names
      entries.push_back(e);
    }
    const std::string path = dir.File("long.cbz");
    WriteBytes(path, BuildZip(entries));
    return path;
  }
  std::string MakeRar() {
    std::vector<Rar5Member> members;
    for (const Member& m : Members()) members.push_back(Rar5Member::File(m.name, PagePng(m.colour)));
    const std::string path = dir.File("long.cbr");
    WriteBytes(path, WriteRar5Archive(members, {}));
    return path;
  }
  std::string MakeAce() {
    std::vector<AceTestMember> members;
    for (const Member& m : Members()) members.emplace_back(m.name, PagePng(m.colour));
    const std::string path = dir.File("long.cba");
    WriteBytes(path, BuildAce(members));
    return path;
  }
  // Each member from standard input: the long names cannot be files here.
  std::optional<std::string> MakeSevenZip() {
    if (QStandardPaths::findExecutable("7zz").isEmpty()) return std::nullopt;
    const std::string path = dir.File("long.cb7");
    for (const Member& m : Members()) {
      if (!testing::AddToSevenZip(path, m.name, PagePng(m.colour))) return std::nullopt;
    }
    return path;
  }

  // The member an entry as listed stands for, by the page number its name
  // starts with (an ACE archive's names are read in its code page, so a
  // UTF-8 name comes out other than it went in).
  static const Member& MemberOf(const std::string& entry) {
    const std::string name = GetEntryFileNamePart(entry);
    for (const Member& m : Members()) {
      if (name.compare(0, 4, GetEntryFileNamePart(m.name), 0, 4) == 0) return m;
    }
    ADD_FAILURE() << "no member for " << entry;
    return Members().front();
  }
};

TEST_F(LongMemberNames, WorkNamesFitWhateverTheEntryName) {
  const std::string long_ascii = "scans/" + Repeat("x", 300) + ".jpg";
  const std::string long_utf8 = "scans/" + Repeat(kJa, 100) + ".jpeg";
  for (const ContainerFormat format :
       {ContainerFormat::Zip, ContainerFormat::Rar, ContainerFormat::Ace, ContainerFormat::SevenZip}) {
    for (const Member& m : Members()) {
      const std::string name = WorkFileName(m.name, format);
      SCOPED_TRACE(name);
      // Room for the number each copy gets ("4294967295.").
      EXPECT_LE(name.size() + 11, 255u);
      EXPECT_NE(name.find(".fltmp."), std::string::npos);
      EXPECT_EQ(name.find('/'), std::string::npos);
      EXPECT_EQ(name.substr(name.size() - 4), ".png");
      EXPECT_TRUE(platform::IsValidUtf8(name));
    }
    // Two long names that differ only past the cut keep apart.
    EXPECT_NE(WorkFileName(long_ascii, format), WorkFileName("scans/" + Repeat("x", 299) + "y.jpg", format));
    EXPECT_EQ(WorkFileName(long_utf8, format).substr(WorkFileName(long_utf8, format).size() - 5), ".jpeg");
  }
  // A name that leaves the room keeps today's work name.
  EXPECT_EQ(WorkFileName("a/" + Repeat("k", 233) + ".jpg", ContainerFormat::SevenZip),
            Repeat("k", 233) + ".fltmp.jpg");
}

// Every page of each back-end's comic loads with its own picture, through
// the work folder, which is empty again after each; a name that 7zz itself
// cannot write is read whole all the same. Nothing is said.
TEST_F(LongMemberNames, EveryBackEndLoadsThePagesWhateverTheirNames) {
  ZipBackend zip;
  RarBackend rar;
  AceBackend ace;
  SevenZipBackend sevenz([this] { return dir.File("sevenz") + "/"; });
  std::filesystem::create_directories(dir.File("sevenz"));
  struct Comic {
    std::string path;
    ContainerFormat format;
    ContainerBackend* backend;
  };
  std::vector<Comic> comics = {{MakeZip(), ContainerFormat::Zip, &zip},
                               {MakeRar(), ContainerFormat::Rar, &rar},
                               {MakeAce(), ContainerFormat::Ace, &ace}};
  if (const std::optional<std::string> cb7 = MakeSevenZip()) {
    comics.push_back({*cb7, ContainerFormat::SevenZip, &sevenz});
  } else {
    ADD_FAILURE() << "7zz (package 7zip) is missing or failed: the 7z comic is not tried";
  }

  for (const Comic& comic : comics) {
    SCOPED_TRACE(comic.path);
    platform::ScopedMessageBoxAnswerer boxes;
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = true;
    ASSERT_TRUE(comic.backend->List(comic.path, listed, request));
    ASSERT_EQ(listed.size(), Members().size());
    env.container_format = comic.format;
    env.backends = {};
    env.backends[static_cast<std::size_t>(comic.format)] = comic.backend;
    for (const std::string& entry : listed) {
      const Member& member = MemberOf(entry);
      SCOPED_TRACE(member.name);
      QImage picture;
      ASSERT_TRUE(LoadPageImage(picture, entry, comic.path, true, 0, false, true, env));
      ASSERT_FALSE(picture.isNull());
      EXPECT_NE(picture, DrawPagePlaceholder(false));
      EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFFu, member.colour & 0xFFFFFFu);
      EXPECT_TRUE(NamesIn(work_folder).empty());
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  }
}

// The pre-extraction child writes every page of a ZIP, RAR or ACE comic
// into its folder, each under a name that fits (its partial name first),
// where the viewer's lookup finds it.
TEST_F(LongMemberNames, PreExtractionWritesEveryPageWhereTheLookupFindsIt) {
  ZipBackend zip;
  RarBackend rar;
  AceBackend ace;
  struct Comic {
    std::string path;
    ContainerFormat format;
    ContainerBackend* backend;
  };
  const Comic comics[] = {{MakeZip(), ContainerFormat::Zip, &zip},
                          {MakeRar(), ContainerFormat::Rar, &rar},
                          {MakeAce(), ContainerFormat::Ace, &ace}};
  for (const Comic& comic : comics) {
    SCOPED_TRACE(comic.path);
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    ASSERT_TRUE(comic.backend->List(comic.path, listed, request));
    ASSERT_EQ(listed.size(), Members().size());
    const std::string cache_folder = dir.File("cache-" + GetExtension(comic.path)) + "/";
    std::filesystem::create_directories(cache_folder);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const Member& member = MemberOf(listed[i]);
      SCOPED_TRACE(member.name);
      EXPECT_TRUE(PreExtractPage(static_cast<int>(i) + 1, listed, comic.path, cache_folder, *comic.backend,
                                 comic.format, nullptr));
      const std::optional<std::string> name = CachedPageName(listed[i], comic.format);
      ASSERT_TRUE(name.has_value());
      const QImage picture(QString::fromStdString(cache_folder + *name));
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFFu, member.colour & 0xFFFFFFu);
    }
    for (const std::string& name : FileNamesBelow(cache_folder)) {
      EXPECT_EQ(name.find(".fltmp"), std::string::npos) << "a partial file is left: " << name;
    }
  }
}

}  // namespace
}  // namespace folivant
