/*
 * Builds small archives byte by byte in a temporary directory and checks what the ZIP page listing
 * and extraction functions make of them, down to the text of the message boxes. A successful
 * listing keeps a reader open, and a later extraction reads from that reader, not from the archive
 * path it is given, so the tests list first and extract afterwards. The password lives in shared
 * state that the prompt's answer reaches during a listing and that extraction reads later. The
 * fixture resets that state and captures message boxes, reader messages and slide-show stops, so a
 * test can also prove that nothing was reported.
 */
#include "containers/zip_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "containers/archive_password.h"
#include "containers/zip/zip_messages.h"
#include "platform/message_box.h"
#include "tests/containers/backend_test_support.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MessageBoxRequest;
using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::BuildZip;
using testing::RawZipEntry;
using testing::ReadBytes;
using testing::ScriptedPrompt;
using testing::StoredEntry;
using testing::TempDir;
using testing::WriteBytes;

constexpr char kPassword[] = "secret";

// Takes the entry by value, so the caller's copy stays plain. The checksum and size remain those
// of the unencrypted content; setting the password is enough for the builder to add the 12-byte
// encryption header, encrypt the data and set flag bit 0.
RawZipEntry Encrypted(RawZipEntry e) {
  e.password = kPassword;
  return e;
}

RawZipEntry Folder(const std::string& name) { return StoredEntry(name, ""); }

class ZipBackendTest : public ::testing::Test {
 protected:
  // The tests compare message texts literally, so the language is fixed once before the first of
  // them runs.
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }

  ZipBackendTest()
      : reader_messages_([this](const std::string& m) { reader_messages.push_back(m); }),
        stop_([this] { ++auto_show_stops; }) {
    // The password state outlives a test. Without this reset, a password left by one test could
    // open encrypted entries in the next and hide a prompt that was never asked.
    GetArchivePasswordState() = {};
  }

  std::string MakeZip(const std::string& name, const std::vector<RawZipEntry>& entries) {
    WriteBytes(dir_.File(name), BuildZip(entries));
    return dir_.File(name);
  }

  // Folders for names ending in "/", else entries holding "content of <name>".
  std::string MakeZipOf(const std::string& name, const std::vector<std::string>& entry_names) {
    std::vector<RawZipEntry> entries;
    // Names must not be empty, because back() on an empty string is undefined.
    for (const std::string& n : entry_names) {
      entries.push_back(n.back() == '/' ? Folder(n) : StoredEntry(n, "content of " + n));
    }
    return MakeZip(name, entries);
  }

  // Lists for the viewer with messages, as the opening engine does.
  bool ListForViewer(const std::string& archive, PageEntries& pages, PasswordPrompt* prompt = nullptr) {
    // These outputs are required by the call but dropped here. Tests that care which members were
    // chosen call ListZipPages directly.
    std::string info, presentation;
    return ListZipPages(archive, pages, true, true, true, info, presentation, false, prompt);
  }

  // Neither asks for a password nor reports, so encrypted pages are listed without a prompt. With
  // use_third_reader the listing goes to the preview's reader and leaves the one used by
  // ExtractedContent alone.
  bool ListSilently(const std::string& archive, PageEntries& pages, bool use_third_reader = false) {
    std::string info, presentation;
    return ListZipPages(archive, pages, false, false, false, info, presentation, use_third_reader);
  }

  // Extracts through the document reader without messages; the file's
  // bytes, or "<failed>".
  std::string ExtractedContent(const std::string& entry) {
    const std::string out = dir_.File("out");
    // A new number for each call, so a file left by an earlier extraction can't be taken for the
    // result of this one.
    const std::string name = "extracted" + std::to_string(++extractions_);
    if (!ExtractZipEntry("any.cbz", entry, out, name, false, false)) return "<failed>";
    return ReadBytes(out + "/" + name);
  }

  TempDir dir_;
  ScopedMessageBoxAnswerer boxes_;
  // The reader's own check messages, kept out of the boxes seen here.
  std::vector<std::string> reader_messages;
  // Declared after the vector its callback writes to. Members are destroyed in reverse order, so
  // the sink goes first; the counter and stop_ below are ordered the same way for the same reason.
  zip::ScopedZipMessageSink reader_messages_;
  int auto_show_stops = 0;
  ScopedZipAutoShowStop stop_;
  int extractions_ = 0;
};

// ---- The walk ----

struct WalkCase {
  const char* what;
  std::vector<std::string> entries;
  // When false, no description may be chosen even if the archive holds one.
  bool want_info;
  std::vector<std::string> pages;
  std::string info;          // "(kept)" when nothing may be chosen
  std::string presentation;  // likewise
};

TEST_F(ZipBackendTest, ListsPagesAndChoosesMembersInDirectoryOrder) {
  // The description cases pin down one rule: the first suitable text is taken, and a root
  // FileInfo.txt replaces an earlier choice. With release.nfo, FileInfo.txt and later.txt in that
  // order, the nfo is chosen, then FileInfo.txt takes its place, and later.txt changes nothing.
  const WalkCase cases[] = {
      {"pages in directory order, names as stored",
       {"b/2.JPG", "a.png", "dir/", "sub\\p.jpeg", "x.webp", "1.gif"},
       true,
       {"b/2.JPG", "a.png", "sub\\p.jpeg", "1.gif"},
       "(kept)",
       "(kept)"},
      {"__MACOSX pictures are not pages",
       {"__MACOSX/._1.jpg", "1.jpg", "x\\__MACOSX\\2.jpg"},
       true,
       {"1.jpg"},
       "(kept)",
       "(kept)"},
      {"comicinfo.xml in a folder is no description; a txt in a folder is",
       {"issue/ComicInfo.xml", "issue/notes.txt", "issue/1.jpg"},
       true,
       {"issue/1.jpg"},
       "issue/notes.txt",
       "(kept)"},
      {"a root FileInfo.txt after an nfo replaces it",
       {"release.nfo", "1.jpg", "FileInfo.txt", "later.txt"},
       true,
       {"1.jpg"},
       "FileInfo.txt",
       "(kept)"},
      {"a root FileInfo.txt replaces ComicInfo.xml",
       {"ComicInfo.xml", "FileInfo.txt", "1.png"},
       true,
       {"1.png"},
       "FileInfo.txt",
       "(kept)"},
      {"root ComicInfo.xml is the description",
       {"ComicInfo.xml", "1.png", "readme.txt"},
       true,
       {"1.png"},
       "ComicInfo.xml",
       "(kept)"},
      {"no description unless wanted; the slide-show member always",
       {"FileInfo.txt", "ConfigPresentation.txt", "1.png"},
       false,
       {"1.png"},
       "(kept)",
       "ConfigPresentation.txt"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = MakeZipOf("walk.cbz", c.entries);
    // The old content must be gone after a successful listing, which shows that the page list is
    // replaced, not added to. The "(kept)" values below work the other way round: they must
    // survive when no member is chosen.
    PageEntries pages = {"earlier"};
    std::string info = "(kept)", presentation = "(kept)";
    ASSERT_TRUE(ListZipPages(archive, pages, true, true, c.want_info, info, presentation, false));
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(presentation, c.presentation);
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(ZipBackendTest, LooksAtNoEntryAfterThe9999th) {
  std::vector<std::string> names;
  // Entry 10000 is still a picture, and the two text members follow as entries 10001 and 10002.
  // With the limit at 9999 the last page is p9999.jpg, and neither text member is seen although
  // both would otherwise be chosen.
  for (int i = 1; i <= 10000; ++i) names.push_back("p" + std::to_string(i) + ".jpg");
  names.push_back("FileInfo.txt");
  names.push_back("ConfigPresentation.txt");
  const std::string archive = MakeZipOf("big.cbz", names);

  PageEntries pages;
  std::string info, presentation;
  ASSERT_TRUE(ListZipPages(archive, pages, true, true, true, info, presentation, false));
  ASSERT_EQ(pages.size(), 9999u);
  EXPECT_EQ(pages.front(), "p1.jpg");
  EXPECT_EQ(pages.back(), "p9999.jpg");
  EXPECT_EQ(info, "");
  EXPECT_EQ(presentation, "");
}

// ---- Failures and their messages ----

struct FailureCase {
  const char* what;
  // A function, so that the archive is written only when its case runs.
  std::function<std::string()> make;  // the archive's path
  std::string text;   // "{path}" stands for the archive's path
  std::string title;  // "{name}" stands for its file name
  MsgIcon icon;
  // True where the container could be read but holds no page, false where it could not be read as
  // a ZIP at all.
  bool silent_result;  // the result without messages
};

std::string Expand(std::string text, const std::string& path) {
  // The file name is what follows the last slash. For a path without one, rfind gives npos, adding
  // 1 wraps to 0, and the whole path is used.
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{path}", path},
                                   {"{name}", path.substr(path.rfind('/') + 1)}}) {
    // The search starts again from the beginning after each replacement, so a value that contained
    // its own key would never let the loop end.
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  }
  return text;
}

TEST_F(ZipBackendTest, ReportsWhyNothingCanBeShown) {
  const std::string kNoPages = "It has not been found any image in compressed file";
  const FailureCase cases[] = {
      {"only __MACOSX pictures",
       [this] { return MakeZipOf("mac.cbz", {"__MACOSX/", "__MACOSX/1.jpg", "__MACOSX/2.png"}); },
       kNoPages, "{name}", MsgIcon::None, true},
      {"only texts and folders",
       [this] { return MakeZipOf("texts.cbz", {"a/", "a/readme.txt", "ComicInfo.xml"}); },
       kNoPages, "{name}", MsgIcon::None, true},
      {"only nested comic containers",
       [this] { return MakeZipOf("nested.cbz", {"vol1.cbz", "vol2.cbz"}); },
       kNoPages + "\r\nThere are other compressed files inside this file, maybe you need to decompress them before",
       "{name}", MsgIcon::None, true},
      {"not an archive",
       [this] {
         WriteBytes(dir_.File("renamed.cbz"), std::string(3000, 'x'));
         return dir_.File("renamed.cbz");
       },
       "{path}: Unknown file format", "Error", MsgIcon::Critical, false},
      {"an empty ZIP",
       [this] { return MakeZip("empty.cbz", {}); },
       "{path}: Unknown file format", "Error", MsgIcon::Critical, false},
      {"a missing file",
       [this] { return dir_.File("missing.cbz"); },
       "{path}: Unknown file format", "Error", MsgIcon::Critical, false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = c.make();
    // An answerer for each case starts with no boxes, so the counts below belong to this case
    // alone.
    ScopedMessageBoxAnswerer boxes;
    PageEntries pages = {"earlier"};
    EXPECT_FALSE(ListForViewer(archive, pages));
    EXPECT_EQ(pages, PageEntries{"earlier"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, Expand(c.text, archive));
    EXPECT_EQ(boxes.shown()[0].title, Expand(c.title, archive));
    EXPECT_EQ(boxes.shown()[0].icon, c.icon);

    // Without messages a container without pages is an empty success.
    EXPECT_EQ(ListSilently(archive, pages), c.silent_result);
    // An empty success clears the list, while a failure leaves the earlier pages in place.
    EXPECT_EQ(pages, c.silent_result ? PageEntries{} : PageEntries{"earlier"});
    // Still the one box from the viewer's listing: the silent listing added none.
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
}

TEST_F(ZipBackendTest, AnErrorWhileListingIsReportedAndNothingChanges) {
  const std::string archive = MakeZip("locked.cbz", {Encrypted(StoredEntry("1.jpg", "x"))});
  ScriptedPrompt prompt(kPassword);
  // Thrown from inside the listing, while it is asking for the password. The exception must not
  // reach the caller: it becomes a false result and, with messages on, a box with the exception's
  // text.
  prompt.on_ask = [] { throw std::runtime_error("the prompt could not be shown"); };
  PageEntries pages = {"earlier"};
  std::string info, presentation;
  EXPECT_FALSE(ListZipPages(archive, pages, true, true, true, info, presentation, false, &prompt));
  EXPECT_EQ(pages, PageEntries{"earlier"});
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "the prompt could not be shown");
  EXPECT_EQ(boxes_.shown()[0].title, "Folivant");
  EXPECT_EQ(boxes_.shown()[0].icon, MsgIcon::Exclamation);

  // The same failure with messages off still returns false, and the count of boxes stays at 1.
  EXPECT_FALSE(ListZipPages(archive, pages, true, false, true, info, presentation, false, &prompt));
  EXPECT_EQ(boxes_.shown().size(), 1u);
}

// ---- The password prompt ----

TEST_F(ZipBackendTest, AsksOnceAtTheFirstEncryptedPage) {
  // The order matters. The encrypted description comes first and must not trigger the prompt,
  // 1.jpg needs no password, 2.jpg triggers it, and 3.jpg must be covered by the same answer.
  const std::string archive = MakeZip("locked.cbz", {
                                                        Encrypted(StoredEntry("FileInfo.txt", "about")),
                                                        StoredEntry("1.jpg", "one"),
                                                        Encrypted(StoredEntry("2.jpg", "two")),
                                                        Encrypted(StoredEntry("3.jpg", "three")),
                                                    });
  ScriptedPrompt prompt(kPassword);
  PageEntries pages;
  ASSERT_TRUE(ListForViewer(archive, pages, &prompt));
  EXPECT_EQ(pages, (PageEntries{"1.jpg", "2.jpg", "3.jpg"}));
  EXPECT_EQ(prompt.asked, std::vector<std::string>{archive});
  EXPECT_EQ(prompt.path_when_asked, std::vector<std::string>{archive});
  // Extraction is given no password here, so this works only if the listing left the prompt's
  // answer in the shared password state.
  EXPECT_EQ(ExtractedContent("3.jpg"), "three");

  // Once per listing: the next listing asks again.
  ASSERT_TRUE(ListForViewer(archive, pages, &prompt));
  EXPECT_EQ(prompt.asked.size(), 2u);
  // Not asked for: the pages are listed all the same.
  ASSERT_TRUE(ListSilently(archive, pages));
  EXPECT_EQ(pages.size(), 3u);
  EXPECT_EQ(prompt.asked.size(), 2u);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(ZipBackendTest, AnEncryptedDescriptionAloneDoesNotAsk) {
  // Only encrypted pages call for a password. Both text members are encrypted and are still chosen
  // by name, since choosing them does not need their content.
  const std::string archive = MakeZip("info.cbz", {
                                                      Encrypted(StoredEntry("FileInfo.txt", "about")),
                                                      Encrypted(StoredEntry("ConfigPresentation.txt", "times")),
                                                      StoredEntry("1.jpg", "one"),
                                                  });
  ScriptedPrompt prompt(kPassword);
  PageEntries pages;
  std::string info, presentation;
  ASSERT_TRUE(ListZipPages(archive, pages, true, true, true, info, presentation, false, &prompt));
  EXPECT_TRUE(prompt.asked.empty());
  EXPECT_EQ(info, "FileInfo.txt");
  EXPECT_EQ(presentation, "ConfigPresentation.txt");
}

TEST_F(ZipBackendTest, ACancelledPromptLeavesTheOpenDocumentAlone) {
  const std::string open = MakeZipOf("open.cbz", {"1.jpg", "2.jpg"});
  // The first page has the same name as one in the open document but different content. If the
  // cancelled listing had replaced the kept reader, the extraction below would give "locked one".
  const std::string locked = MakeZip("locked.cbz", {StoredEntry("1.jpg", "locked one"),
                                                    Encrypted(StoredEntry("2.jpg", "locked two"))});
  PageEntries pages;
  ASSERT_TRUE(ListForViewer(open, pages));

  // Having no prompt at all must end the same way as a cancelled one: a false result, no message,
  // and pages, description and reader as they were.
  for (const bool no_prompt : {false, true}) {
    SCOPED_TRACE(no_prompt ? "no prompt to ask" : "cancelled");
    ScriptedPrompt cancel("");
    std::string info = "(kept)", presentation = "(kept)";
    EXPECT_FALSE(
        ListZipPages(locked, pages, true, true, true, info, presentation, false, no_prompt ? nullptr : &cancel));
    EXPECT_EQ(pages, (PageEntries{"1.jpg", "2.jpg"}));
    EXPECT_EQ(info, "(kept)");
    EXPECT_EQ(ExtractedContent("1.jpg"), "content of 1.jpg");
    EXPECT_TRUE(boxes_.shown().empty());
  }
}

// ---- The kept readers ----

TEST_F(ZipBackendTest, ExtractionReadsTheContainerListedLastWhateverFailedSince) {
  const std::string open = MakeZipOf("open.cbz", {"1.jpg"});
  // The listings fail at different points: the file is no archive, it opens but has no pages, or
  // it stops at the password. They run one after another against a single listing of the open
  // document, so the kept reader has to survive them all.
  const std::vector<std::pair<const char*, std::function<std::string()>>> failures = {
      {"not an archive",
       [&] {
         WriteBytes(dir_.File("text.cbz"), "PK but not really a ZIP");
         return dir_.File("text.cbz");
       }},
      {"no pages", [&] { return MakeZipOf("nopages.cbz", {"1.txt"}); }},
      {"cancelled", [&] { return MakeZip("locked.cbz", {Encrypted(StoredEntry("1.jpg", "other"))}); }},
  };
  PageEntries pages;
  ASSERT_TRUE(ListForViewer(open, pages));
  for (const auto& [what, make] : failures) {
    SCOPED_TRACE(what);
    ScriptedPrompt cancel("");
    EXPECT_FALSE(ListForViewer(make(), pages, &cancel));
    EXPECT_EQ(ExtractedContent("1.jpg"), "content of 1.jpg");
  }
}

TEST_F(ZipBackendTest, ThePreviewKeepsItsOwnReader) {
  // Both archives use the same entry name, so only the extracted bytes can tell which reader
  // served a request.
  const std::string document = MakeZip("document.cbz", {StoredEntry("1.jpg", "document page")});
  const std::string preview = MakeZip("preview.cbz", {StoredEntry("1.jpg", "preview page")});
  ScriptedPrompt prompt(kPassword);
  ZipBackend viewer(&prompt);
  ZipBackend library(nullptr, ZipBackend::Reader::kPreview);

  PageEntries pages;
  std::string info = "(kept)";
  ListRequest request;
  request.want_info = true;
  request.info_entry = &info;
  ASSERT_TRUE(viewer.List(document, pages, request));
  EXPECT_EQ(info, "(kept)");
  // Listed between the document's listing and its extraction. With a shared reader, d.jpg would
  // end up holding "preview page".
  ASSERT_TRUE(library.List(preview, pages, {false, false, false}));

  const std::string out = dir_.File("out");
  ASSERT_TRUE(viewer.Extract(document, "1.jpg", out, "d.jpg", true));
  ASSERT_TRUE(library.Extract(preview, "1.jpg", out, "p.jpg", true));
  EXPECT_EQ(ReadBytes(out + "/d.jpg"), "document page");
  EXPECT_EQ(ReadBytes(out + "/p.jpg"), "preview page");
}

TEST_F(ZipBackendTest, NamesAreAnsiWhenTheFirstEntryWasMadeOnNtfsByVersion23) {
  const struct {
    std::uint16_t first, second;
    bool ansi;
  } cases[] = {{0x0B17, 20, true}, {0x0B16, 0x0B17, false}, {0x0317, 0x0B17, false}, {20, 20, false}};
  // The high byte of version_made_by is the host system and the low byte the version: 0x0B17 is
  // host 0x0B with version 0x17, or 23. 0x0B16 has the right host with version 22, and 0x0317 the
  // right version with another host. In both, the second entry carries 0x0B17 and must not count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    RawZipEntry first = StoredEntry("1.jpg", "1"), second = StoredEntry("2.jpg", "2");
    first.version_made_by = c.first;
    second.version_made_by = c.second;
    PageEntries pages;
    ASSERT_TRUE(ListForViewer(MakeZip("names.cbz", {first, second}), pages));
    EXPECT_EQ(ZipNamesAreAnsi(), c.ansi);
    // A preview and a failed listing, of containers made the other way,
    // do not change the answer.
    const std::uint16_t other_version = c.ansi ? 20 : 0x0B17;
    // These archives would give the opposite answer if their entries were consulted. The first is
    // listed into the preview's reader, and the second holds no page, so its listing fails.
    RawZipEntry other_page = StoredEntry("1.jpg", "1"), other_text = StoredEntry("a.txt", "");
    other_page.version_made_by = other_version;
    other_text.version_made_by = other_version;
    ASSERT_TRUE(ListSilently(MakeZip("preview.cbz", {other_page}), pages, true));
    EXPECT_FALSE(ListForViewer(MakeZip("text.cbz", {other_text}), pages));
    EXPECT_EQ(ZipNamesAreAnsi(), c.ansi);
  }
}

TEST_F(ZipBackendTest, PageDisplayNamesComeFromTheDocumentsMembers) {
  RawZipEntry utf8 = StoredEntry("\xC3\xA9t\xC3\xA9.jpg", "3");
  // Flag bit 11 marks the stored name as UTF-8, so it must be shown without a code page
  // conversion.
  utf8.flags = 0x0800;
  PageEntries pages;
  ASSERT_TRUE(ListForViewer(MakeZip("oem.cbz", {StoredEntry("caf\x82.jpg", "1"), StoredEntry("\x82/2.jpg", "2"),
                                                utf8}),
                            pages));
  // A preview of a container with ANSI names and a member of a listed name
  // leaves them be.
  RawZipEntry preview_page = StoredEntry("caf\x82.jpg", "preview");
  preview_page.version_made_by = 0x0B17;
  ASSERT_TRUE(ListSilently(MakeZip("preview.cbz", {preview_page}), pages, true));
  // Byte 0x82 is a low quotation mark in the Windows code page 1252 and an accented e in code page
  // 850. The listed name carries the first reading, and the display name is found by looking up
  // the member and decoding its stored byte the second way. The lookup is case-sensitive, and a
  // name without a match comes back unchanged.
  const struct {
    const char* what;
    std::string listed;
    std::string shown;
  } cases[] = {
      {"a code page 850 name", "caf\xE2\x80\x9A.jpg", "caf\xC3\xA9.jpg"},
      {"a code page 850 folder", "\xE2\x80\x9A/2.jpg", "\xC3\xA9/2.jpg"},
      {"a UTF-8 name", "\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg"},
      {"a name differing in case", "CAF\xE2\x80\x9A.jpg", "CAF\xE2\x80\x9A.jpg"},
      {"a name not in the container", "other.jpg", "other.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZipPageDisplayName(c.listed), c.shown);
  }
}

// ---- Extraction ----

struct ExtractCase {
  const char* what;
  std::string entry;
  std::string password;
  // Also decides the expected result: an empty message means that the extraction succeeds and the
  // file exists.
  std::string message;  // "" when none; after "<file name>: "
};

TEST_F(ZipBackendTest, ExtractionResultsAndTheirMessages) {
  RawZipEntry unsupported = StoredEntry("bzip2.jpg", "x");
  // Only the method number is changed. The data is no real compressed stream, so the entry has to
  // be refused for its method.
  unsupported.method = 12;
  const std::string archive = MakeZip("pages.cbz", {StoredEntry("Page.jpg", "plain page"),
                                                    Encrypted(StoredEntry("locked.jpg", "locked page")),
                                                    unsupported});
  PageEntries pages;
  // Lists the encrypted page without asking, which leaves the password to be set by each case.
  ASSERT_TRUE(ListSilently(archive, pages));

  const ExtractCase cases[] = {
      {"a listed name", "Page.jpg", "", ""},
      {"an encrypted entry with its password", "locked.jpg", kPassword, ""},
      {"a name differing in case", "page.jpg", "", "Error"},
      {"a name not in the container", "nothing.jpg", "", "Error"},
      {"a wrong password", "locked.jpg", "wrong", "\u00BFWrong Password?"},
      {"no password", "locked.jpg", "", "\u00BFWrong Password?"},
      {"a method the reader lacks", "bzip2.jpg", "", "Not supported format"},
  };
  const std::string out = dir_.File("out");
  for (const ExtractCase& c : cases) {
    for (const bool report : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (report ? ", reported" : ", silent"));
      // Extraction has no password parameter, so the case's password is put where a prompt's
      // answer would be.
      GetArchivePasswordState().ArchivePassword = c.password;
      ScopedMessageBoxAnswerer boxes;
      auto_show_stops = 0;
      const std::string target = out + "/target.jpg";
      // Every round writes to the same target, and a file from an earlier success would make a
      // failed extraction look as if it had written one.
      std::filesystem::remove(target);
      // The archive named here only names the container in the message.
      const bool ok = ExtractZipEntry("/elsewhere/Named.cbz", c.entry, out, "target.jpg", report, false);
      EXPECT_EQ(ok, c.message.empty());
      EXPECT_EQ(testing::Exists(target), c.message.empty());
      // A failure that is not reported must stay wholly silent: no box, and the slide show is not
      // stopped either.
      if (c.message.empty() || !report) {
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(auto_show_stops, 0);
        continue;
      }
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, "Named.cbz: " + c.message);
      EXPECT_EQ(boxes.shown()[0].title, "Error");
      EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
      // A reported failure stops the automatic slide show exactly once.
      EXPECT_EQ(auto_show_stops, 1);
    }
  }
}

}  // namespace
}  // namespace folivant
