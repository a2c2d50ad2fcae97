// A comic whose reads fail past its first 4 KiB (a disk with a bad sector
// there, a share that fails mid-file), opened by every road of the real
// main window offscreen: the command line, the open dialog, the previous
// and next container, and the reopen of a comic that changed on disk. Its
// first byte reads, so only the format's own reads (the ZIP directory, the
// RAR and ACE headers) meet the failure: each road tells the reader that
// the file cannot be read and why, in the interface language, never that
// it is of no known format, and the document on view stays. A file that
// truly is of no known format still says so. The reads fail through the
// program's fault layer, and for real on a FUSE mount of the test's own.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/remembered_lists.h"
#include "containers/engine_document_opening.h"
#include "platform/fs_fault.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;

constexpr int kEnglish = 0;
constexpr int kFrench = 4;
// Where the reads of a failing comic begin to fail.
constexpr std::uint64_t kReadable = 4096;

// Bytes that no format takes for its own and that do not compress.
std::string Filler(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

struct Language {
  const char* name;
  int index;
  std::string title;
  std::string cannot_be_read;
  std::string reason;
  std::string unknown_format;
};

const std::vector<Language>& Languages() {
  static const std::vector<Language> languages = {
      {"English", kEnglish, "Error", "File cannot be read", "Input/output error", "Unknown file format"},
      {"French", kFrench, "Erreur", "Le fichier ne peut pas être lu", "Erreur d'entrée/sortie",
       "Format de fichier inconnu"},
  };
  return languages;
}

// How the reads of a comic fail.
enum class Failing { kFaultLayer, kMount };

class UnreadableComicTest : public testing::RealOpeningTest, public ::testing::WithParamInterface<Failing> {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (GetParam() == Failing::kMount) {
      mount_ = std::make_unique<testing::HungMount>();
      if (!mount_->Mounted()) GTEST_SKIP() << mount_->Why();
    }
    ShowForReading();
    documents_ = std::make_unique<EngineDocumentOpening>(
        EngineDocumentOpening::Parts{engine.get(), &harness.store, &lists_, {}});
  }

  void TearDown() override {
    LanguageCatalogue().SetLanguageSelected(kEnglish);
    documents_.reset();
    RealOpeningTest::TearDown();
    mount_.reset();
  }

  // A folder of its own for each case: nothing the kernel kept of another
  // case answers for it.
  std::string NewFolder() {
    const std::string name = "case" + std::to_string(++cases_);
    if (mount_) {
      mount_->AddFolder("quick/" + name);
      return mount_->Quick() + "/" + name + "/";
    }
    const std::string folder = docs.File(name) + "/";
    std::filesystem::create_directories(folder);
    return folder;
  }

  // Puts `bytes` at `folder` + `name`; with `failing`, reads of it fail
  // past its first kReadable bytes from now on.
  std::string Place(const std::string& folder, const std::string& name, const std::string& bytes, bool failing) {
    const std::string path = folder + name;
    if (mount_) {
      const std::string relative = path.substr(mount_->Root().size() + 1);
      mount_->AddFile(relative, bytes);
      if (failing) mount_->FailReadsPast(relative, static_cast<long long>(kReadable));
    } else {
      testing::WriteBytes(path, bytes);
      if (failing) failing_.insert(path);
    }
    return path;
  }

  // A readable comic of two pages, with an entry that is no page (nor a description) after
  // them, so that its directory lies past kReadable.
  std::string ComicBytes(unsigned seed) {
    const std::string made = staging.File("made" + std::to_string(++made_) + ".cbz");
    EXPECT_TRUE(testing::MakeZip(made, {{"p1.png", testing::PlainPngPage(20, 30, qRgb(200, 0, 0))},
                                        {"p2.png", testing::PlainPngPage(20, 30, qRgb(0, 200, 0))},
                                        {"extra.dat", Filler(3 * kReadable, seed)}}));
    return testing::ReadBytes(made);
  }

  static std::string RarBytes() {
    return testing::WriteRar5Archive({testing::Rar5Member::File("p1.png", testing::PlainPngPage(20, 30, qRgb(1, 2, 3))),
                                      testing::Rar5Member::File("extra.dat", Filler(3 * kReadable, 7)),
                                      testing::Rar5Member::File("p2.png", testing::PlainPngPage(20, 30, qRgb(3, 2, 1)))});
  }

  static std::string AceBytes() {
    return testing::BuildAce({{"p1.png", testing::PlainPngPage(20, 30, qRgb(1, 2, 3))},
                              {"extra.dat", Filler(3 * kReadable, 9)},
                              {"p2.png", testing::PlainPngPage(20, 30, qRgb(3, 2, 1))}});
  }

  // The reads of the failing files fail past kReadable while it lives
  // (those of the mount's fail on the mount itself).
  std::unique_ptr<platform::ScopedFsReadFault> FailReads() {
    if (mount_) return nullptr;
    return std::make_unique<platform::ScopedFsReadFault>(
        [failing = failing_](const std::string& path, std::uint64_t offset, std::size_t size) {
          return failing.count(path) != 0 && offset + size > kReadable ? EIO : 0;
        });
  }

  // Opens `comic` and waits until it shows, with nothing said.
  void OpenQuietly(const std::string& comic) {
    const ScopedMessageBoxAnswerer quiet;
    Open(comic);
    Settle();
    ASSERT_TRUE(quiet.shown().empty()) << quiet.shown().front().text;
    ASSERT_EQ(pages.Tag(), comic);
  }

  void Settle() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return !GetViewerGlobals().PageChangeBusy && !opening->DocumentChangeWaiting() &&
                 opening->Viewer().PagesBeingPrepared() == 0;
        },
        10000));
  }

  static std::string Texts(const ScopedMessageBoxAnswerer& boxes) {
    std::string texts;
    for (const platform::MessageBoxRequest& box : boxes.shown()) texts += "[" + box.text + "] ";
    return texts;
  }

  std::unique_ptr<testing::HungMount> mount_;
  RememberedLists lists_;
  std::unique_ptr<EngineDocumentOpening> documents_;
  std::set<std::string> failing_;
  int cases_ = 0;
  int made_ = 0;
};

// The roads that open a comic, each from the document on view it starts
// from: the failing comic b.cbz lies between a.cbz and c.cbz.
struct Road {
  const char* name;
  // The comic on view before the road is taken (empty: none).
  const char* on_view;
  std::function<void(const std::string& failing)> take;
};

TEST_P(UnreadableComicTest, EveryRoadTellsWhyAComicCannotBeReadNotAnUnknownFormat) {
  const std::vector<Road> roads = {
      {"command line", "",
       [this](const std::string& path) {
         documents_->OpenDocumentAtRememberedPage(path, false, true, kImageModeQueue, false);
       }},
      {"open dialog", "",
       [this](const std::string& path) {
         const platform::ScopedOpenFilesDialogAnswerer dialogs({{{path}, path.substr(0, path.rfind('/') + 1), 1}});
         window->Table().Click("MenuAbrirComprimido");
         EXPECT_EQ(dialogs.shown().size(), 1u);
       }},
      {"next container", "a.cbz", [this](const std::string&) { window->Table().Click("mnuNextCBFile"); }},
      {"previous container", "c.cbz", [this](const std::string&) { window->Table().Click("mnuPrevCBFile"); }},
  };
  for (const Language& language : Languages()) {
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(language.name) + ", " + road.name);
      LanguageCatalogue().SetLanguageSelected(language.index);
      const std::string folder = NewFolder();
      Place(folder, "a.cbz", ComicBytes(1), false);
      const std::string failing = Place(folder, "b.cbz", ComicBytes(2), true);
      Place(folder, "c.cbz", ComicBytes(3), false);
      const std::string on_view = *road.on_view != '\0' ? folder + road.on_view : std::string();
      if (on_view.empty()) {
        opening->CloseDocument();
        QApplication::processEvents();
      } else {
        OpenQuietly(on_view);
      }

      ScopedMessageBoxAnswerer boxes;
      {
        const auto fault = FailReads();
        road.take(failing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 10000));
        Settle();
      }
      ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
      EXPECT_EQ(boxes.shown()[0].title, language.title);
      EXPECT_EQ(boxes.shown()[0].text, language.cannot_be_read + ": " + failing + "\n" + language.reason + ".");
      EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
      // The document on view stays.
      if (on_view.empty()) {
        EXPECT_EQ(DocumentKind, kDocumentNone);
      } else {
        EXPECT_EQ(pages.Tag(), on_view);
        EXPECT_EQ(pages.ListCount(), 2);
      }
    }
  }
}

// The RAR and ACE readers meet the failure in the headers past the first
// entry, 7zz in the header at the end; a file of no known format (of bytes
// that read) still says so.
TEST_P(UnreadableComicTest, EveryFormatTellsAReadThatFailsAndAFileOfNoFormatStaysUnknown) {
  struct Case {
    const char* name;
    std::string bytes;
    bool failing;
    bool unknown;
  };
  std::vector<Case> cases = {
      {"b.cbz", ComicBytes(4), true, false},
      {"b.cbr", RarBytes(), true, false},
      {"b.cba", AceBytes(), true, false},
      {"junk.cbz", Filler(3 * kReadable, 11), false, true},
  };
  // 7z archives are read by Debian's 7zz, which the fault layer does not
  // reach: only the mount fails its reads.
  if (mount_) {
    const std::string seven = staging.File("b.cb7");
    ASSERT_TRUE(testing::MakeSevenZip(seven, staging.File("seven"),
                                      {{"p1.png", testing::PlainPngPage(20, 30, qRgb(1, 2, 3))},
                                       {"extra.dat", Filler(3 * kReadable, 13)}}));
    cases.push_back({"b.cb7", testing::ReadBytes(seven), true, false});
  }
  for (const Language& language : Languages()) {
    LanguageCatalogue().SetLanguageSelected(language.index);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language.name) + ", " + c.name);
      const std::string path = Place(NewFolder(), c.name, c.bytes, c.failing);
      ScopedMessageBoxAnswerer boxes;
      {
        const auto fault = FailReads();
        const platform::ScopedOpenFilesDialogAnswerer dialogs({{{path}, path.substr(0, path.rfind('/') + 1), 1}});
        window->Table().Click("MenuAbrirComprimido");
        Settle();
      }
      ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
      EXPECT_EQ(boxes.shown()[0].title, language.title);
      if (c.unknown) {
        EXPECT_EQ(boxes.shown()[0].text, path + ": " + language.unknown_format);
      } else {
        EXPECT_EQ(boxes.shown()[0].text, language.cannot_be_read + ": " + path + "\n" + language.reason + ".");
      }
      EXPECT_EQ(DocumentKind, kDocumentNone);
    }
  }
}

// The comic on view is replaced on disk by one whose reads fail past its
// first 4 KiB: the reopen at the next page change closes it and tells why.
TEST_P(UnreadableComicTest, AChangedComicThatCannotBeReadAgainIsClosedWithItsReason) {
  for (const Language& language : Languages()) {
    SCOPED_TRACE(language.name);
    LanguageCatalogue().SetLanguageSelected(language.index);
    const std::string folder = NewFolder();
    const std::string comic = Place(folder, "changing.cbz", ComicBytes(5), false);
    OpenQuietly(comic);
    ASSERT_EQ(CurrentPage, 1);
    // Replaced, as a sync client replaces a file: the new one fails.
    std::string replaced = ComicBytes(6);
    replaced += std::string(1, '\0');
    if (mount_) {
      Place(folder, "changing.cbz", replaced, true);
    } else {
      const std::string fresh = Place(folder, "fresh.cbz", replaced, false);
      ASSERT_EQ(std::rename(fresh.c_str(), comic.c_str()), 0);
      failing_.insert(comic);
    }

    ScopedMessageBoxAnswerer boxes;
    {
      const auto fault = FailReads();
      QTest::keyClick(window, Qt::Key_End);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 10000));
      Settle();
    }
    failing_.clear();
    ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
    EXPECT_EQ(boxes.shown()[0].title, language.title);
    EXPECT_EQ(boxes.shown()[0].text, language.cannot_be_read + ": " + comic + "\n" + language.reason + ".");
    EXPECT_EQ(DocumentKind, kDocumentNone);
  }
}

INSTANTIATE_TEST_SUITE_P(Reads, UnreadableComicTest, ::testing::Values(Failing::kFaultLayer, Failing::kMount),
                         [](const ::testing::TestParamInfo<Failing>& info) {
                           return info.param == Failing::kFaultLayer ? "FaultLayer" : "Mount";
                         });

}  // namespace
}  // namespace folivant
