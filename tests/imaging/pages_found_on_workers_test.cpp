// Pages of a ZIP container, of a 7z container, of a PDF or of a folder of
// pictures that the page workers prepare are found by the workers: the ZIP
// entry is extracted there with a reader of the worker's own, the 7z page
// placed there from the unpack made when the container was listed, the
// loose picture (a PDF's page picture) looked for there, so that the
// interface thread asks the document's file system nothing. A page
// that cannot be found there, for any cause, is loaded again on the
// interface thread and ends up as it would with every page loaded there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "containers/archive_password.h"
#include "containers/document_watch.h"
#include "containers/sevenz_backend.h"
#include "containers/zip/password_bytes.h"
#include "containers/zip/zip_writer.h"
#include "containers/zip_backend.h"
#include "imaging/page_viewer.h"
#include "platform/message_box.h"
#include "tests/imaging/pages_on_workers_fixtures.h"
#include "tests/imaging/viewer_fakes.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/hung_mount.h"

namespace folivant {
namespace {

using namespace folivant::testing;
using namespace folivant::testing::pages_on_workers;

// Writes the pages into `folder`; their paths, in order.
std::vector<std::string> WritePages(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  for (int page = 1; page <= kPages; ++page) {
    paths.push_back(folder + "/" + PageName(page));
    WriteBytes(paths.back(), PageBytes(page));
  }
  return paths;
}

// A ZIP container of the pages, stored, each encrypted with `password`
// when one is given.
void WriteContainer(const std::string& archive, const std::string& sources, const std::string& password = {}) {
  const std::vector<std::string> paths = WritePages(sources);
  zip::ZipWriter writer;
  ASSERT_TRUE(writer.Create(archive));
  const std::string key = password.empty() ? std::string() : zip::PasswordByteForms(password).front();
  for (int page = 1; page <= kPages; ++page) {
    writer.AddFile(paths[static_cast<std::size_t>(page - 1)], PageName(page), key, 0);
  }
  ASSERT_TRUE(writer.Finish());
}

// The name of page `page` in the 7z container: page 3 has a name longer
// than a file name can be, so that it is read whole into a work file of
// its own when the container is listed.
std::string SevenZipPageName(int page) {
  if (page != 3) return PageName(page);
  std::string name;
  for (int i = 0; i < 90; ++i) name += "\xE3\x81\xAE";
  return name + PageName(page);
}

// A 7z container of the pages, made by Debian's 7zz.
void WriteSevenZip(const std::string& archive) {
  for (int page = 1; page <= kPages; ++page) {
    ASSERT_TRUE(AddToSevenZip(archive, SevenZipPageName(page), PageBytes(page)));
  }
}

// Changes a byte in the middle of the stored page `page` of `archive`: its
// CRC no longer holds.
void DamagePage(const std::string& archive, int page) {
  std::string bytes = ReadBytes(archive);
  const std::string stored = PageBytes(page);
  const std::size_t at = bytes.find(stored);
  ASSERT_NE(at, std::string::npos);
  bytes[at + stored.size() / 2] ^= 0x55;
  WriteBytes(archive, bytes);
}

// What a document is: a folder of pictures (a PDF's pages, made into a
// folder of pictures when it is opened), a ZIP or a 7z container.
enum class Kind { kFolder, kPdf, kZip, kSevenZip };

Kind KindOf(const std::string& document) {
  if (std::filesystem::is_directory(document)) return Kind::kFolder;
  return document.ends_with(".cb7") ? Kind::kSevenZip : Kind::kZip;
}

// A viewer over a ZIP container listed by the ZIP back-end of the document
// reader, as opening it does, or over a 7z container listed by the 7z
// back-end (unpacked into `unpack_base`) and watched as the opening
// engine watches it, or over a folder of pictures (a PDF's pages); its
// pages are prepared on the workers or loaded on the interface thread.
struct Side : SideBase {
  // `password`: the document's password when the viewer starts.
  Side(const std::string& document, bool workers, const std::string& password = {}, Kind kind = Kind::kZip,
       const std::string& unpack_base = {})
      : SideBase(password), sevenz([unpack_base] { return unpack_base; }, {}, "7zz", &config) {
    if (kind == Kind::kZip) kind = KindOf(document);
    if (kind == Kind::kFolder || kind == Kind::kPdf) {
      document_kind = kind == Kind::kPdf ? kDocumentPdf : kDocumentImages;
      env.document_kind = document_kind;
      for (int page = 1; page <= kPages; ++page) pages.items.push_back(document + "/" + PageName(page));
    } else if (kind == Kind::kSevenZip) {
      List(sevenz, document, /*allow_prompt=*/true);
      watch.Watch(document, DocumentWatch::Identify(document));
      env.container_format = ContainerFormat::SevenZip;
      env.backends[static_cast<std::size_t>(ContainerFormat::SevenZip)] = &counting_sevenz;
    } else {
      List(zip, document);
      env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &counting;
      env.zip_directory = [] { return DocumentZipDirectory(); };
    }
    Start(document, workers);
  }

  ZipBackend zip{&prompt};
  CountingBackend counting{zip};
  SevenZipBackend sevenz;
  DocumentWatch watch;
  WatchedBackend watched_sevenz{sevenz, watch};
  CountingBackend counting_sevenz{watched_sevenz};
};

// Every held page is the page its entry names.
void ExpectRightColours(const Side& side) {
  for (const auto& [entry, colour] : side.Colours()) {
    int page = 0;
    for (int i = 1; i <= kPages; ++i) {
      const std::string name = PageName(i);
      if (entry.size() >= name.size() && entry.compare(entry.size() - name.size(), std::string::npos, name) == 0)
        page = i;
    }
    EXPECT_EQ(colour, PageColour(page)) << entry;
  }
}

// On a share that answers slowly, the pages of a ZIP container, of a 7z
// container, of a PDF and of a folder of pictures reach the cache without
// the interface thread asking the share anything: the workers extract,
// place and look for them. The 7z container lies on the share, watched as
// the opening engine watches it, and is unpacked into a local folder; the
// PDF's pages are pictures in a folder on the share (the cache folder of a
// home on a share), as its conversion leaves them.
TEST(PagesFoundOnWorkers, TheInterfaceThreadAsksTheShareNothing) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  TempDir sources;
  WriteContainer(sources.File("comic.cbz"), sources.File("zip pages"));
  mount.AddFile("slow/comic.cbz", ReadBytes(sources.File("comic.cbz")));
  WriteSevenZip(sources.File("comic.cb7"));
  mount.AddFile("slow/comic.cb7", ReadBytes(sources.File("comic.cb7")));
  std::filesystem::create_directories(sources.File("unpack"));
  for (const char* folder : {"loose", "pdf pages"}) {
    mount.AddFolder(std::string("slow/") + folder);
    for (int page = 1; page <= kPages; ++page) {
      mount.AddFile(std::string("slow/") + folder + "/" + PageName(page), PageBytes(page));
    }
  }

  const std::vector<std::pair<std::string, Kind>> documents = {{mount.Slow() + "/comic.cbz", Kind::kZip},
                                                               {mount.Slow() + "/comic.cb7", Kind::kSevenZip},
                                                               {mount.Slow() + "/loose", Kind::kFolder},
                                                               {mount.Slow() + "/pdf pages", Kind::kPdf}};
  for (const auto& [document, kind] : documents) {
    SCOPED_TRACE(document);
    Side side(document, /*workers=*/true, {}, kind, sources.File("unpack") + "/");
    ASSERT_EQ(side.pages.ListCount(), kPages);
    const AskedOfShare asked = AskedWhile(mount, [&] {
      side.Go(1);
      side.Go(2);
      side.Go(kPages);
    });
    EXPECT_EQ(asked.from_interface, 0) << "the interface thread asked the share";
    if (kind == Kind::kSevenZip) {
      // Every page comes from the unpack: nothing at all is asked of the share.
      EXPECT_EQ(asked.in_all, 0) << "the share was asked";
    } else {
      EXPECT_GT(asked.in_all, 0) << "the pages were never read";
    }
    EXPECT_TRUE(side.counting.extracted.empty()) << "extracted on the interface thread";
    EXPECT_TRUE(side.counting_sevenz.extracted.empty()) << "extracted on the interface thread";
    EXPECT_EQ(side.pages.ListCount(), kPages);
    EXPECT_EQ(side.current_page, kPages);
    EXPECT_EQ(side.Colours().size(), side.Held().size());
    EXPECT_GE(side.Held().size(), 2u);
    ExpectRightColours(side);
    // The copies the workers extracted are gone once placed.
    if (!side.work_folder.empty()) {
      EXPECT_TRUE(NamesIn(side.work_folder).empty());
    }
  }
}

// A page that proves the password is reported once its job is placed, on
// the interface thread, and no page is extracted there.
TEST(PagesFoundOnWorkers, APageThatProvesThePasswordIsReportedHere) {
  TempDir sources;
  const std::string archive = sources.File("locked.cbz");
  WriteContainer(archive, sources.File("pages"), "right");
  Side side(archive, /*workers=*/true, "right");
  side.Go(1);
  EXPECT_GE(side.remembered, 1);
  EXPECT_TRUE(side.counting.extracted.empty());
  EXPECT_EQ(side.prompt.asked, 0);
  ExpectRightColours(side);
}

// A page that the pre-extraction holds is taken from there, not extracted:
// looked for on the worker when the lookup comes in two halves, here when
// there is only the lookup of the interface thread.
TEST(PagesFoundOnWorkers, APagePreExtractedIsTakenFromThere) {
  for (const bool split : {true, false}) {
    SCOPED_TRACE(split ? "looked for on the worker" : "looked for here");
    TempDir sources;
    const std::string archive = sources.File("comic.cbz");
    WriteContainer(archive, sources.File("pages"));
    // The pre-extracted copy of the first page has the colour of page 5.
    const std::string cached_file = sources.File("cached p01.png");
    WriteBytes(cached_file, PageBytes(5));
    Side side(archive, /*workers=*/true);
    std::mutex mutex;
    std::vector<bool> here;
    const auto look = [&, cached_file](const std::string& entry, std::string& path) {
      const std::lock_guard<std::mutex> lock(mutex);
      here.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
      if (entry != "p01.png") return false;
      path = cached_file;
      return true;
    };
    if (split) {
      side.env.cached_page_check = [look](const std::string& entry) {
        return std::function<bool(std::string&)>([look, entry](std::string& path) { return look(entry, path); });
      };
    } else {
      side.env.find_cached_page = look;
    }
    side.Go(1);
    ASSERT_NO_FATAL_FAILURE(ExpectFirstPageFromThePreExtraction(side));
    EXPECT_TRUE(side.counting.extracted.empty());
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(here.empty());
    for (const bool on_interface : here) EXPECT_EQ(on_interface, !split);
  }
}

// A page whose file the worker cannot find (a damaged entry, a wrong
// password, a loose picture gone) is loaded again on the interface thread:
// the cache, the page list, the messages and the password questions end up
// as with every page loaded there.
TEST(PagesFoundOnWorkers, APageThatFailsOnTheWorkerIsLoadedAgainHere) {
  struct Case {
    const char* name;
    bool folder;
    const char* password;  // the archive's
    const char* given;     // the document's when the viewer starts
    bool damage;           // page 3's bytes are changed after the listing
    bool remove;           // page 3 is deleted after the listing
    Kind kind = Kind::kZip;
  };
  const std::vector<Case> cases = {
      {"damaged entry", false, "", "", true, false},
      {"wrong password", false, "right", "wrong", false, false},
      {"loose picture gone", true, "", "", false, true},
      {"PDF page picture gone", true, "", "", false, true, Kind::kPdf},
      // Page 3 of the 7z container is a page read whole into a work file.
      {"7z page gone from the unpack", false, "", "", false, true, Kind::kSevenZip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One container for both sides: its encryption headers are random,
    // and a wrong password passes their check byte one time in 256.
    TempDir made;
    const bool sevenz = c.kind == Kind::kSevenZip;
    const std::string container = sevenz ? "comic.cb7" : "comic.cbz";
    if (sevenz) {
      WriteSevenZip(made.File(container));
    } else if (!c.folder) {
      WriteContainer(made.File(container), made.File("pages"), c.password);
    }
    const auto run = [&](bool workers) {
      Outcome outcome;
      TempDir sources;
      const std::string document = c.folder ? sources.File("loose") : sources.File(container);
      if (c.folder) {
        WritePages(document);
      } else {
        std::filesystem::copy_file(made.File(container), document);
      }
      std::filesystem::create_directories(sources.File("unpack"));
      platform::ScopedMessageBoxAnswerer boxes;
      Side side(document, workers, c.given, c.folder && c.kind == Kind::kZip ? Kind::kFolder : c.kind,
                sources.File("unpack") + "/");
      if (c.damage) DamagePage(document, 3);
      if (c.remove && sevenz) {
        for (const std::string& item : side.pages.items) {
          if (item.ends_with(PageName(3))) {
            EXPECT_TRUE(std::filesystem::remove(side.sevenz.UnpackedFile(item)));
          }
        }
      } else if (c.remove) {
        std::filesystem::remove(document + "/" + PageName(3));
      }
      side.Go(1);
      side.Go(2);
      // Names relative to the document, the same on both sides.
      for (const std::string& item : side.pages.items) outcome.items.push_back(item.substr(item.rfind('/') + 1));
      for (const auto& [entry, colour] : side.Colours()) outcome.colours[entry.substr(entry.rfind('/') + 1)] = colour;
      for (const platform::MessageBoxRequest& box : boxes.shown()) {
        std::string text = box.text;
        if (const std::size_t at = text.find(sources.path()); at != std::string::npos) {
          text.replace(at, sources.path().size(), "<sources>");
        }
        outcome.boxes.push_back(text);
      }
      outcome.asked = side.prompt.asked;
      outcome.current = side.current_page;
      outcome.extracted = side.counting.extracted;
      for (const std::string& entry : side.counting_sevenz.extracted) {
        outcome.extracted.push_back(entry.substr(entry.size() - PageName(3).size()));
      }
      ExpectRightColours(side);
      return outcome;
    };
    const Outcome here = run(false);
    const Outcome workers = run(true);
    ExpectSameOutcome(workers, here);
    if (c.damage || c.remove) {
      EXPECT_EQ(static_cast<int>(here.items.size()), kPages - 1) << "the page that cannot be read stayed";
      EXPECT_FALSE(here.boxes.empty() && (c.damage || sevenz)) << "the page that cannot be read was not told";
    }
    // Only what failed on the workers was extracted here: the damaged
    // page, or the pages started before the password was put right.
    if (c.damage || (c.remove && sevenz)) {
      EXPECT_EQ(workers.extracted, std::vector<std::string>{"p03.png"});
    } else if (!c.folder) {
      EXPECT_FALSE(workers.extracted.empty());
      EXPECT_EQ(workers.asked, 1);
    }
  }
}

// The worker's half fails for every cause without a message and without
// leaving a file behind, and drops its copy of the password.
TEST(PagesFoundOnWorkers, TheWorkerFailsQuietlyAndLeavesNothing) {
  struct Case {
    const char* name;
    const char* given;
    bool damage;
    bool no_work_folder;
    bool loose_gone;
  };
  for (const Case& c : {Case{"wrong password", "wrong", false, false, false},
                        Case{"damaged entry", "", true, false, false},
                        Case{"work folder not writable", "right", false, true, false},
                        Case{"loose picture gone", "", false, false, true}}) {
    SCOPED_TRACE(c.name);
    TempDir sources;
    const std::string document = c.loose_gone ? sources.File("loose") : sources.File("comic.cbz");
    if (c.loose_gone) {
      WritePages(document);
    } else {
      // Encrypted, but for the damaged entry, which is stored as it is.
      WriteContainer(document, sources.File("pages"), c.damage ? "" : "right");
    }
    platform::ScopedMessageBoxAnswerer boxes;
    Side side(document, /*workers=*/true, c.given);
    if (c.damage) DamagePage(document, 1);
    const std::string entry = side.pages.items.at(0);
    LocatedPage located = LocatePageForWorker(entry, document, true, side.env);
    ASSERT_TRUE(located.found);
    ASSERT_TRUE(located.on_worker);
    if (c.loose_gone) std::filesystem::remove(entry);
    if (c.no_work_folder) side.BlockWorkFolder();
    EXPECT_EQ(located.on_worker->password.text(), c.given);
    ExpectFailsQuietlyOnWorker(located, side, boxes, c.no_work_folder);
    EXPECT_TRUE(side.counting.extracted.empty());
  }
}

}  // namespace
}  // namespace folivant
