// The folder scan on real folders: which files count as pictures, the visit
// order, the 9,999 cap, folders that cannot be listed, the stop request and
// the progress caption with its turns of the message loop.
#include "containers/folder_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::FsOp;
using platform::ScopedFsFault;
using testing::TempDir;
using Entries = std::vector<std::string>;

// Records what the scan asks of its window; the stop key is "pressed" during
// the given turn of the message loop (1 = the first).
class RecordingProgress : public FolderScanProgress {
 public:
  bool full_screen = false;
  bool cancelled = false;
  int cancel_during_yield = 0;
  Entries events;

  bool Cancelled() override { return cancelled; }
  bool FullScreen() override { return full_screen; }
  void ShowLoadingCaption(std::optional<std::size_t> count) override {
    events.push_back(count ? "caption " + std::to_string(*count) : "caption");
  }
  void Yield() override {
    events.push_back("yield");
    if (++yields_ == cancel_during_yield) cancelled = true;
  }

 private:
  int yields_ = 0;
};

// Empty files at the given paths below `root`, with their folders.
void MakeFiles(const TempDir& root, const Entries& names) {
  for (const std::string& name : names) {
    fs::create_directories(fs::path(root.File(name)).parent_path());
    testing::WriteBytes(root.File(name), "");
  }
}

// The paths with the root folder and its "/" taken off ("." for the root).
Entries Relative(const TempDir& root, const Entries& paths) {
  Entries out;
  for (const std::string& path : paths) {
    if (path == root.path())
      out.push_back(".");
    else
      out.push_back(path.rfind(root.path() + "/", 0) == 0 ? path.substr(root.path().size() + 1) : "OUTSIDE " + path);
  }
  return out;
}

Entries Scan(const TempDir& root, bool recursive, RecordingProgress& progress) {
  Entries raw;
  ScanFolderForPages(root.path(), recursive, raw, progress);
  return Relative(root, raw);
}

TEST(FolderScan, ListsPictureFilesAsTheFileListsDo) {
  TempDir root;
  MakeFiles(root, {"a.JPG", "B.png", "c.jpeg", "d.JPE", "e.tif", "f.gif", "g.bmp", "notes.txt", "h.tiff", ".hidden.jpg",
                   ".hiddendir/x.jpg", "dir.jpg/inner.jpg", "sub/p.jpg"});
  ASSERT_EQ(::mkfifo(root.File("pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink(root.File("a.JPG"), root.File("link.jpg"));
  fs::create_symlink(root.File("missing.jpg"), root.File("broken.jpg"));
  fs::create_directory_symlink(root.File("sub"), root.File("folderlink"));
  fs::create_directory_symlink(root.File("sub"), root.File("folderlink.jpg"));
  fs::create_directory_symlink(root.path(), root.File("sub/loop"));  // back to the top

  const Entries own = {"a.JPG", "B.png", "c.jpeg", "d.JPE", "e.tif", "f.gif", "g.bmp", "link.jpg"};
  RecordingProgress progress;
  EXPECT_EQ(Scan(root, false, progress), own);

  Entries all = own;
  all.insert(all.end(), {"dir.jpg/inner.jpg", "sub/p.jpg"});
  EXPECT_EQ(Scan(root, true, progress), all) << "links to folders are not entered, so the loop ends";

  Entries raw;
  ScanFolderForPages(root.path() + "/", false, raw, progress);
  EXPECT_EQ(Relative(root, raw), own) << "a trailing separator is not doubled";
}

// A picture the reader named is listed even when its name starts with ".",
// by the scan's own rules; every other hidden name stays out.
TEST(FolderScan, ANamedHiddenPictureIsListedWithTheVisibleOnes) {
  TempDir root;
  MakeFiles(root, {".x.jpg", "y.jpg", "z.jpg", ".w.png", ".notes.txt", ".hdir/a.jpg", "sub/.s.jpg", "sub/t.jpg"});
  fs::create_symlink(root.File("y.jpg"), root.File(".link.jpg"));
  fs::create_directory(root.File(".dir.jpg"));
  struct Case {
    const char* trace;
    std::string named;
    bool recursive;
    Entries listed;
  } cases[] = {
      {"nothing named", "", false, {"y.jpg", "z.jpg"}},
      {"a visible picture named", root.File("y.jpg"), false, {"y.jpg", "z.jpg"}},
      {"a hidden picture named", root.File(".x.jpg"), false, {".x.jpg", "y.jpg", "z.jpg"}},
      {"and with sub-folders", root.File(".x.jpg"), true, {".x.jpg", "y.jpg", "z.jpg", "sub/t.jpg"}},
      {"a link to a picture, as the scan takes links", root.File(".link.jpg"), false, {".link.jpg", "y.jpg", "z.jpg"}},
      {"a hidden name that is no picture", root.File(".notes.txt"), false, {"y.jpg", "z.jpg"}},
      {"a hidden folder named like a picture", root.File(".dir.jpg"), false, {"y.jpg", "z.jpg"}},
      {"a hidden picture that is not there", root.File(".gone.jpg"), false, {"y.jpg", "z.jpg"}},
      {"a hidden picture of a sub-folder", root.File("sub/.s.jpg"), true, {"y.jpg", "z.jpg", "sub/t.jpg"}},
      {"a picture inside a hidden folder", root.File(".hdir/a.jpg"), true, {"y.jpg", "z.jpg", "sub/t.jpg"}},
      {"the folder itself", root.File("."), false, {"y.jpg", "z.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    RecordingProgress progress;
    Entries raw;
    ScanFolderForPages(root.path(), c.recursive, raw, progress, c.named);
    EXPECT_EQ(Relative(root, raw), c.listed);
  }
  // The folder may be given with its trailing separator, as the opening
  // gives the folder of a picture.
  RecordingProgress progress;
  Entries raw;
  ScanFolderForPages(root.path() + "/", false, raw, progress, root.File(".x.jpg"));
  EXPECT_EQ(Relative(root, raw), (Entries{".x.jpg", "y.jpg", "z.jpg"}));
}

TEST(FolderScan, VisitsSubFoldersDepthFirstInNameOrder) {
  TempDir root;
  MakeFiles(root, {"b.jpg", "a.jpg", "A.jpg", "Beta/x.jpg", "alpha/inner/z.jpg", "alpha/y.jpg", "alpha/Y2.jpg"});
  RecordingProgress progress;
  EXPECT_EQ(Scan(root, true, progress),
            (Entries{"A.jpg", "a.jpg", "b.jpg", "alpha/y.jpg", "alpha/Y2.jpg", "alpha/inner/z.jpg", "Beta/x.jpg"}));
}

TEST(FolderScan, PicturesOnlyInSubFoldersNeedRecursion) {
  TempDir root;
  MakeFiles(root, {"notes.txt", "sub/a.jpg", "sub/deeper/b.png"});
  RecordingProgress flat;
  EXPECT_EQ(Scan(root, false, flat), Entries{});
  EXPECT_EQ(flat.events, Entries{}) << "no pictures: no caption and no yield";
  RecordingProgress deep;
  EXPECT_EQ(Scan(root, true, deep), (Entries{"sub/a.jpg", "sub/deeper/b.png"}));
}

// Folders the scan opened, in order, relative to `root`.
class OpenRecorder {
 public:
  explicit OpenRecorder(const TempDir& root)
      : root_(root), fault_([this](FsOp op, const std::string& path) {
          if (op == FsOp::Open) opened_.push_back(path);
          return 0;
        }) {}
  Entries Opened() const { return Relative(root_, opened_); }

 private:
  const TempDir& root_;
  Entries opened_;
  ScopedFsFault fault_;
};

TEST(FolderScan, TenThousandFiveHundredPicturesGiveTheCap) {
  TempDir root;
  Entries names;
  for (int i = 0; i < 10500; ++i) names.push_back("page" + std::to_string(100000 + i) + ".jpg");
  names.push_back("sub/late.jpg");
  MakeFiles(root, names);

  OpenRecorder opens(root);
  Entries raw;
  RecordingProgress progress;
  ScanFolderForPages(root.path(), true, raw, progress);
  ASSERT_EQ(raw.size(), kFolderScanLimit);
  EXPECT_EQ(raw.front(), root.File("page100000.jpg"));
  EXPECT_EQ(raw.back(), root.File("page109998.jpg"));
  EXPECT_EQ(opens.Opened(), Entries{"."}) << "the top folder only; the sub-folder is not visited once capped";
}

TEST(FolderScan, CapCountsEntriesAlreadyThereAndStopsTheVisits) {
  TempDir root;
  MakeFiles(root, {"a/1.jpg", "a/2.jpg", "a/3.jpg", "b/1.jpg", "b/2.jpg", "b/3.jpg", "b/4.jpg", "c/1.jpg"});
  OpenRecorder opens(root);
  Entries raw(kFolderScanLimit - 5, "earlier");
  RecordingProgress progress;
  ScanFolderForPages(root.path(), true, raw, progress);
  ASSERT_EQ(raw.size(), kFolderScanLimit);
  EXPECT_EQ(raw.front(), "earlier");
  EXPECT_EQ(Relative(root, Entries(raw.end() - 5, raw.end())),
            (Entries{"a/1.jpg", "a/2.jpg", "a/3.jpg", "b/1.jpg", "b/2.jpg"}));
  EXPECT_EQ(opens.Opened(), (Entries{".", "a", "b"})) << "c is not opened once the list is full";
}

TEST(FolderScan, FolderThatCannotBeListedIsSkipped) {
  TempDir root;
  MakeFiles(root, {"top.jpg", "a/a.jpg", "bad/bad.jpg", "bad/deep/deep.jpg", "c/c.jpg"});
  RecordingProgress progress;
  {
    ScopedFsFault fault(
        [&](FsOp op, const std::string& path) { return op == FsOp::Open && path == root.File("bad") ? EACCES : 0; });
    EXPECT_EQ(Scan(root, true, progress), (Entries{"top.jpg", "a/a.jpg", "c/c.jpg"}))
        << "neither its pictures nor its sub-folders; the scan goes on";
  }
  {
    ScopedFsFault fault(
        [&](FsOp op, const std::string& path) { return op == FsOp::Open && path == root.path() ? EIO : 0; });
    RecordingProgress failed;
    EXPECT_EQ(Scan(root, true, failed), Entries{});
    EXPECT_EQ(failed.events, Entries{});
  }
  Entries raw = {"kept"};
  ScanFolderForPages(root.File("no-such-folder"), true, raw, progress);
  ScanFolderForPages(root.File("top.jpg"), true, raw, progress);
  ScanFolderForPages("", true, raw, progress);
  EXPECT_EQ(raw, Entries{"kept"});
}

TEST(FolderScan, StopRequestEndsTheScanAfterTheCurrentFolder) {
  TempDir root;
  MakeFiles(root, {"r.jpg", "a/a.jpg", "a/inner/i.jpg", "b/b.jpg"});
  struct Case {
    int cancel_during_yield;  // 0: never
    Entries expected;
  };
  const Case cases[] = {
      {1, {"r.jpg"}},
      {2, {"r.jpg", "a/a.jpg"}},
      {3, {"r.jpg", "a/a.jpg", "a/inner/i.jpg"}},
      {0, {"r.jpg", "a/a.jpg", "a/inner/i.jpg", "b/b.jpg"}},
  };
  for (const Case& c : cases) {
    RecordingProgress progress;
    progress.cancel_during_yield = c.cancel_during_yield;
    EXPECT_EQ(Scan(root, true, progress), c.expected) << "stop during yield " << c.cancel_during_yield;
  }

  RecordingProgress stopped;
  stopped.cancelled = true;
  Entries raw = {"kept"};
  ScanFolderForPages(root.path(), true, raw, stopped);
  EXPECT_EQ(raw, Entries{"kept"}) << "a stop request set before the scan: nothing is read";
  EXPECT_EQ(stopped.events, Entries{});
}

TEST(FolderScan, CaptionFollowsTheCountInFiftiesRoundedHalvesToEven) {
  struct Case {
    std::size_t before;
    int pictures;
    bool full_screen;
    Entries events;
  };
  const Case cases[] = {
      {0, 3, false, {"caption", "yield"}},        // an empty list: the bare loading text
      {24, 1, false, {"yield"}},                  // 0.5 -> 0 and 0.48 -> 0
      {74, 2, false, {"caption 76", "yield"}},    // 1.52 -> 2 against 1.48 -> 1
      {74, 1, false, {"caption 75", "yield"}},    // 1.5 -> 2 against 1
      {125, 1, false, {"caption 126", "yield"}},  // 2.52 -> 3 against 2.5 -> 2
      {100, 24, false, {"yield"}},                // 2.48 -> 2 against 2
      {10, 0, false, {}},                         // no pictures: nothing at all
      {0, 3, true, {}},                           // full screen: neither caption nor yield
      {74, 2, true, {}},
  };
  for (const Case& c : cases) {
    TempDir root;
    Entries names;
    for (int i = 0; i < c.pictures; ++i) names.push_back("p" + std::to_string(i) + ".png");
    MakeFiles(root, names);
    RecordingProgress progress;
    progress.full_screen = c.full_screen;
    Entries raw(c.before, "earlier");
    ScanFolderForPages(root.path(), false, raw, progress);
    EXPECT_EQ(raw.size(), c.before + static_cast<std::size_t>(c.pictures));
    EXPECT_EQ(progress.events, c.events) << "before " << c.before << ", pictures " << c.pictures
                                         << (c.full_screen ? ", full screen" : "");
  }
}

TEST(FolderScan, YieldsOncePerFolderWithPictures) {
  TempDir root;
  Entries names = {"top1.jpg", "top2.jpg", "empty/notes.txt", "many/inner/x.jpg"};
  for (int i = 0; i < 60; ++i) names.push_back("many/m" + std::to_string(i) + ".jpg");
  MakeFiles(root, names);
  RecordingProgress progress;
  EXPECT_EQ(Scan(root, true, progress).size(), 63u);
  // top: 2 (bare caption); many: 2 + 60 = 62 (1.24 -> 1 against 0.04 -> 0);
  // many/inner: 63 (1.26 -> 1, no change).
  EXPECT_EQ(progress.events, (Entries{"caption", "yield", "caption 62", "yield", "yield"}));

  RecordingProgress full_screen;
  full_screen.full_screen = true;
  EXPECT_EQ(Scan(root, true, full_screen).size(), 63u);
  EXPECT_EQ(full_screen.events, Entries{});
}

}  // namespace
}  // namespace folivant
