// Pages of RAR and ACE containers that the page workers prepare are
// extracted by the workers, each with a reader of its own seeded with what
// the back-end knew of the container when the job started, so that the
// interface thread asks the document's file system nothing. A page that
// fails there, for any cause, is loaded again on the interface thread,
// where its message and its password question come as before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "containers/rar_backend.h"
#include "imaging/page_viewer.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/imaging/viewer_fakes.h"
#include "tests/support/hung_mount.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using namespace folivant::testing;

constexpr int kPages = 6;

// The red of page `page`: each page of the fixtures is one colour.
QRgb PageColour(int page) { return qRgb(20 * page, 0, 0); }

std::string PageBytes(int page) {
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(PageColour(page));
  return Encoded(picture, "png");
}

std::string PageName(int page) { return "p0" + std::to_string(page) + ".png"; }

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

// Hands every call on to the back-end, counting the extractions asked of
// it: they are the ones made on the interface thread.
class CountingBackend : public ContainerBackend {
 public:
  explicit CountingBackend(ContainerBackend& inner) : inner_(inner) {}
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    return inner_.List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    extracted.push_back(entry);
    return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  }
  bool AskPasswordAgain(const std::string& archive) override { return inner_.AskPasswordAgain(archive); }
  std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& archive) override {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    return inner_.ExtractionForWorker(archive);
  }

  std::vector<std::string> extracted;

 private:
  ContainerBackend& inner_;
};

// Answers every password question with "right".
class AnsweringPrompt : public PasswordPrompt {
 public:
  bool AskPassword(const std::string& /*archive*/) override {
    ++asked;
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ArchivePasswordState& state = GetArchivePasswordState();
    state.ArchivePassword = "right";
    state.PasswordEntered = true;
    return true;
  }
  int asked = 0;
};

// A viewer over a RAR or ACE container listed by its back-end, as opening
// it does; its pages are prepared on the workers or loaded on the
// interface thread.
struct Side : ViewerSetup {
  // `password`: the document's password when the viewer starts.
  Side(const std::string& document, ContainerFormat format, bool workers, const std::string& password = {})
      : ViewerSetup(0) {
    GetArchivePasswordState().StartDocument();
    GetArchivePasswordState().ArchivePassword = password;
    GetArchivePasswordState().RememberOnceOpened = [this] {
      ++remembered;
      EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    };
    env.container_format = format;
    counting = std::make_unique<CountingBackend>(format == ContainerFormat::Ace ? static_cast<ContainerBackend&>(ace)
                                                                                : static_cast<ContainerBackend&>(rar));
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    EXPECT_TRUE(counting->List(document, listed, request));
    pages.items = listed;
    env.backends = {};
    env.backends[static_cast<std::size_t>(format)] = counting.get();
    pages.tag = document;
    window.side_list = pages.items;
    Viewer().PreparePagesOnWorkers(workers);
  }
  ~Side() { GetArchivePasswordState().StartDocument(); }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  void Go(int page) {
    Viewer().GoToPage(page);
    Viewer().FinishPreparedPages();
  }

  // The colour of each held page, by its page-list entry.
  std::map<std::string, QRgb> Colours() const {
    std::map<std::string, QRgb> colours;
    for (const PictureCache& slot : cache) {
      if (slot.mPagNumber == -1) continue;
      const QImage& picture = slot.mPictureData;
      colours[pages.items.at(static_cast<std::size_t>(slot.mPagNumber - 1))] =
          picture.isNull() ? 0 : picture.pixel(0, 0);
    }
    return colours;
  }

  AnsweringPrompt prompt;
  RarBackend rar{&prompt};
  AceBackend ace{&prompt};
  std::unique_ptr<CountingBackend> counting;
  int remembered = 0;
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
    const int asked_here = mount.FromInterfaceThread();
    const int asked = mount.Asked();
    mount.Delay(20);
    side.Go(1);
    side.Go(2);
    side.Go(kPages);
    side.Go(3);
    const int asked_here_after = mount.FromInterfaceThread();
    const int asked_after = mount.Asked();
    mount.Release();
    EXPECT_EQ(asked_here_after, asked_here) << "the interface thread asked the share";
    EXPECT_GT(asked_after, asked) << "the pages were never read";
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
    struct Outcome {
      std::vector<std::string> items;
      std::map<std::string, QRgb> colours;
      std::vector<std::string> boxes;
      int asked = 0;
      int current = 0;
      std::vector<std::string> extracted;
    };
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
    EXPECT_EQ(workers.items, here.items);
    EXPECT_EQ(workers.colours, here.colours);
    EXPECT_EQ(workers.boxes, here.boxes);
    EXPECT_EQ(workers.asked, here.asked);
    EXPECT_EQ(workers.current, here.current);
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
    if (c.no_work_folder) {
      // A file where the work folder was: nothing can be written there.
      std::string folder = side.work_folder;
      if (!folder.empty() && folder.back() == '/') folder.pop_back();
      std::filesystem::remove_all(folder);
      WriteBytes(folder, "not a folder");
    }
    EXPECT_EQ(located.on_worker->password.text(), c.given);
    bool found = true;
    std::thread worker([&] { found = FindPageOnWorker(located); });
    worker.join();
    EXPECT_FALSE(found);
    EXPECT_TRUE(located.file.empty());
    EXPECT_FALSE(located.on_worker) << "the password copy was kept";
    EXPECT_FALSE(located.proved_password);
    EXPECT_TRUE(boxes.shown().empty());
    if (!c.no_work_folder && !side.work_folder.empty()) {
      EXPECT_TRUE(NamesIn(side.work_folder).empty());
    }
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
    const std::map<std::string, QRgb> colours = side.Colours();
    ASSERT_EQ(colours.count(PageName(1)), 1u);
    EXPECT_EQ(colours.at(PageName(1)), PageColour(5));
    EXPECT_EQ(colours.at(PageName(2)), PageColour(2));
    EXPECT_TRUE(side.counting->extracted.empty());
  }
}

}  // namespace
}  // namespace folivant
