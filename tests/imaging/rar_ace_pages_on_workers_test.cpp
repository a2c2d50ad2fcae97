// Pages of RAR and ACE containers that the page workers prepare are
// extracted by the workers, each with a reader of its own seeded with what
// the back-end knew of the container when the job started, so that the
// interface thread asks the document's file system nothing. A page that
// fails there, for any cause, is loaded again on the interface thread,
// where its message and its password question come as before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "containers/rar_backend.h"
#include "imaging/page_viewer.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/imaging/pages_on_workers_fixtures.h"
#include "tests/imaging/viewer_fakes.h"
#include "tests/support/hung_mount.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using namespace folivant::testing;
using namespace folivant::testing::pages_on_workers;

// How a container's pages are stored.
enum class Kind {
  kRarSolid,       // RAR 5, compressed, solid
  kRarEncrypted,   // RAR 5, stored, every page encrypted with "right"
  kRarDamaged,     // RAR 5, compressed, page 3's checksum does not hold
  kAce,            // ACE, stored
  kAceDamaged,     // ACE, stored, page 3's checksum does not hold
  kAceEncrypted,   // ACE, page 3 flagged encrypted (never decrypted here)
};

ContainerFormat FormatOf(Kind kind) {
  return kind == Kind::kAce || kind == Kind::kAceDamaged || kind == Kind::kAceEncrypted ? ContainerFormat::Ace
                                                                                         : ContainerFormat::Rar;
}

std::string ContainerBytes(Kind kind) {
  switch (kind) {
    case Kind::kRarSolid:
    case Kind::kRarDamaged: {
      std::vector<Rar5Member> members;
      for (int page = 1; page <= kPages; ++page) {
        members.push_back(Rar5Member::File(PageName(page), PageBytes(page)));
        members.back().bad_crc = kind == Kind::kRarDamaged && page == 3;
      }
      Rar5WriteOptions options;
      options.solid = true;
      return WriteRar5Archive(members, options);
    }
    case Kind::kRarEncrypted: {
      std::vector<std::pair<std::string, std::string>> entries;
      for (int page = 1; page <= kPages; ++page) entries.emplace_back(PageName(page), PageBytes(page));
      return BuildEncryptedRar5(entries, "right", EncryptedRar5Options{}).bytes;
    }
    case Kind::kAce:
    case Kind::kAceDamaged:
    case Kind::kAceEncrypted: {
      std::vector<AceTestMember> members;
      for (int page = 1; page <= kPages; ++page) {
        members.emplace_back(PageName(page), PageBytes(page),
                             kind == Kind::kAceEncrypted && page == 3 ? std::uint16_t{0x4000} : std::uint16_t{0});
        members.back().bad_crc = kind == Kind::kAceDamaged && page == 3;
      }
      return BuildAce(members);
    }
  }
  return {};
}

std::string ContainerName(Kind kind) { return FormatOf(kind) == ContainerFormat::Ace ? "comic.cba" : "comic.cbr"; }

// A viewer over a RAR or ACE container listed by its back-end, as opening
// it does; its pages are prepared on the workers or loaded on the
// interface thread.
struct Side : SideBase {
  // `password`: the document's password when the viewer starts.
  Side(const std::string& document, ContainerFormat format, bool workers, const std::string& password = {})
      : SideBase(password) {
    env.container_format = format;
    counting = std::make_unique<CountingBackend>(format == ContainerFormat::Ace ? static_cast<ContainerBackend&>(ace)
                                                                                : static_cast<ContainerBackend&>(rar));
    List(*counting, document);
    env.backends = {};
    env.backends[static_cast<std::size_t>(format)] = counting.get();
    Start(document, workers);
  }

  RarBackend rar{&prompt};
  AceBackend ace{&prompt};
  std::unique_ptr<CountingBackend> counting;
};

// Every held page is the page its entry names; `placeholder`, when held,
// is a page kept in the document that could not be read.
void ExpectRightColours(const Side& side, const std::string& placeholder = {}) {
  for (const auto& [entry, colour] : side.Colours()) {
    if (entry == placeholder) continue;
    int page = 0;
    for (int i = 1; i <= kPages; ++i)
      if (entry == PageName(i)) page = i;
    ASSERT_NE(page, 0) << entry;
    EXPECT_EQ(colour, PageColour(page)) << entry;
  }
}

// On a share that answers slowly, the pages of a solid RAR container and
// of an ACE container reach the cache without the interface thread asking
// the share anything: the workers extract them.
TEST(RarAndAcePagesOnWorkers, TheInterfaceThreadAsksTheShareNothing) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  for (const Kind kind : {Kind::kRarSolid, Kind::kAce}) {
    const std::string name = ContainerName(kind);
    SCOPED_TRACE(name);
    mount.AddFile("slow/" + name, ContainerBytes(kind));
    Side side(mount.Slow() + "/" + name, FormatOf(kind), /*workers=*/true);
    ASSERT_EQ(side.pages.ListCount(), kPages);
    const AskedOfShare asked = AskedWhile(mount, [&] {
      side.Go(1);
      side.Go(2);
      side.Go(kPages);
      side.Go(3);
    });
    EXPECT_EQ(asked.from_interface, 0) << "the interface thread asked the share";
    EXPECT_GT(asked.in_all, 0) << "the pages were never read";
    EXPECT_TRUE(side.counting->extracted.empty()) << "extracted on the interface thread";
    EXPECT_EQ(side.pages.ListCount(), kPages);
    EXPECT_EQ(side.current_page, 3);
    EXPECT_EQ(side.Colours().size(), side.Held().size());
    EXPECT_GE(side.Held().size(), 2u);
    ExpectRightColours(side);
    // The copies the workers extracted are gone once placed.
    if (!side.work_folder.empty()) {
      EXPECT_TRUE(NamesIn(side.work_folder).empty());
    }
  }
}

// An encrypted RAR page that the right password opens on the worker
// proves the password, reported once its job is placed, on the interface
// thread; nothing is asked and nothing extracted there.
TEST(RarAndAcePagesOnWorkers, AnEncryptedRarPageProvesThePasswordOnTheWorker) {
  TempDir sources;
  const std::string archive = sources.File("locked.cbr");
  WriteBytes(archive, ContainerBytes(Kind::kRarEncrypted));
  Side side(archive, ContainerFormat::Rar, /*workers=*/true, "right");
  side.Go(1);
  side.Go(2);
  EXPECT_GE(side.remembered, 1);
  EXPECT_TRUE(side.counting->extracted.empty());
  EXPECT_EQ(side.prompt.asked, 0);
  EXPECT_GE(side.Held().size(), 2u);
  ExpectRightColours(side);
}

// A page that fails on the worker (a wrong password, a damaged entry, an
// encrypted ACE member) is loaded again on the interface thread: the cache,
// the page list, the messages and the password questions end up as with
// every page loaded there.
TEST(RarAndAcePagesOnWorkers, APageThatFailsOnTheWorkerIsLoadedAgainHere) {
  struct Case {
    const char* name;
    Kind kind;
    const char* given;  // the document's password when the viewer starts
  };
  const std::vector<Case> cases = {
      {"RAR, wrong password", Kind::kRarEncrypted, "wrong"},
      {"RAR, damaged entry", Kind::kRarDamaged, ""},
      {"ACE, damaged entry", Kind::kAceDamaged, ""},
      {"ACE, encrypted member", Kind::kAceEncrypted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](bool workers) {
      Outcome outcome;
      TempDir sources;
      const std::string document = sources.File(ContainerName(c.kind));
      WriteBytes(document, ContainerBytes(c.kind));
      platform::ScopedMessageBoxAnswerer boxes;
      Side side(document, FormatOf(c.kind), workers, c.given);
      side.Go(1);
      side.Go(2);
      outcome.items = side.pages.items;
      outcome.colours = side.Colours();
      // The ACE messages name the container by its path: told apart from
      // the other side's by the folder only.
      for (const platform::MessageBoxRequest& box : boxes.shown()) {
        std::string text = box.text;
        for (std::size_t at; (at = text.find(sources.path())) != std::string::npos;)
          text.replace(at, sources.path().size(), "<folder>");
        outcome.boxes.push_back(text);
      }
      outcome.asked = side.prompt.asked;
      outcome.current = side.current_page;
      outcome.extracted = side.counting->extracted;
      // An encrypted ACE member is never decrypted: the page stays,
      // shown as one that cannot be read.
      ExpectRightColours(side, c.kind == Kind::kAceEncrypted ? PageName(3) : std::string());
      return outcome;
    };
    const Outcome here = run(false);
    const Outcome workers = run(true);
    ExpectSameOutcome(workers, here);
    if (c.kind == Kind::kRarEncrypted) {
      // Asked once, on the interface thread, when the first page failed.
      EXPECT_EQ(workers.asked, 1);
      EXPECT_FALSE(workers.extracted.empty());
    } else {
      // Only page 3 failed on the workers and was told here.
      EXPECT_EQ(workers.extracted, std::vector<std::string>{PageName(3)});
      // A damaged page leaves the document; an encrypted member fails for
      // a cause that is not its own, and stays.
      EXPECT_EQ(static_cast<int>(here.items.size()), c.kind == Kind::kAceEncrypted ? kPages : kPages - 1);
      EXPECT_FALSE(here.boxes.empty()) << "the failed page was not told";
    }
  }
}

// The worker's half fails for every cause without a message and without
// leaving a file behind, and drops its copy of the password.
TEST(RarAndAcePagesOnWorkers, TheWorkerFailsQuietlyAndLeavesNothing) {
  struct Case {
    const char* name;
    Kind kind;
    int page;
    const char* given;
    bool no_work_folder;
    bool replaced;  // the container is written anew after its listing
  };
  for (const Case& c : {Case{"RAR, wrong password", Kind::kRarEncrypted, 1, "wrong", false, false},
                        Case{"RAR, damaged entry", Kind::kRarDamaged, 3, "", false, false},
                        Case{"RAR, work folder not writable", Kind::kRarEncrypted, 1, "right", true, false},
                        Case{"RAR, replaced since its listing", Kind::kRarSolid, 1, "", false, true},
                        Case{"ACE, damaged entry", Kind::kAceDamaged, 3, "", false, false},
                        Case{"ACE, encrypted member", Kind::kAceEncrypted, 3, "", false, false},
                        Case{"ACE, work folder not writable", Kind::kAce, 1, "", true, false},
                        Case{"ACE, replaced since its listing", Kind::kAce, 1, "", false, true}}) {
    SCOPED_TRACE(c.name);
    TempDir sources;
    const std::string document = sources.File(ContainerName(c.kind));
    WriteBytes(document, ContainerBytes(c.kind));
    platform::ScopedMessageBoxAnswerer boxes;
    Side side(document, FormatOf(c.kind), /*workers=*/true, c.given);
    const std::string entry = PageName(c.page);
    LocatedPage located = LocatePageForWorker(entry, document, true, side.env);
    ASSERT_TRUE(located.found);
    ASSERT_TRUE(located.on_worker);
    if (c.replaced) {
      // Another container under the same name, one page longer: its
      // entries are not where the listing found them.
      std::filesystem::remove(document);
      WriteBytes(document, ContainerBytes(c.kind) + std::string(64, '\0'));
    }
    if (c.no_work_folder) side.BlockWorkFolder();
    EXPECT_EQ(located.on_worker->password.text(), c.given);
    ExpectFailsQuietlyOnWorker(located, side, boxes, c.no_work_folder);
    EXPECT_TRUE(side.counting->extracted.empty());
  }
}

// A page that the pre-extraction holds is taken from there, looked for on
// the worker, not extracted.
TEST(RarAndAcePagesOnWorkers, APagePreExtractedIsTakenFromThere) {
  for (const Kind kind : {Kind::kRarSolid, Kind::kAce}) {
    SCOPED_TRACE(ContainerName(kind));
    TempDir sources;
    const std::string archive = sources.File(ContainerName(kind));
    WriteBytes(archive, ContainerBytes(kind));
    // The pre-extracted copy of the first page has the colour of page 5.
    const std::string cached_file = sources.File("cached p01.png");
    WriteBytes(cached_file, PageBytes(5));
    Side side(archive, FormatOf(kind), /*workers=*/true);
    side.env.cached_page_check = [cached_file](const std::string& entry) {
      return std::function<bool(std::string&)>([cached_file, entry](std::string& path) {
        EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
        if (entry != PageName(1)) return false;
        path = cached_file;
        return true;
      });
    };
    side.Go(1);
    ASSERT_NO_FATAL_FAILURE(ExpectFirstPageFromThePreExtraction(side));
    EXPECT_TRUE(side.counting->extracted.empty());
  }
}

}  // namespace
}  // namespace folivant
