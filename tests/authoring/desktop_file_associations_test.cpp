// The desktop's file-type associations in private XDG folders, checked with
// the desktop's own tools (xdg-mime, update-mime-database), and the
// start-time refresh running over them.
#include "authoring/desktop_file_associations.h"

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/read_write_file.h"
#include "app/text_scrambler.h"
#include "authoring/desktop_entry.h"
#include "authoring/file_associations_menu.h"
#include "platform/fs_fault.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;

// Two layers of escaping meet here. Quoting puts a backslash before a reserved character, then the
// desktop file's string rules double each backslash. So a$b becomes a\$b and then a\\$b in the
// file, and a single backslash ends up as four. A percent sign is doubled instead and needs no
// quotes, because it would otherwise start a field code such as %f.
TEST(DesktopEntry, ExecQuotesOnlyWhatTheRulesReserve) {
  const struct {
    std::string path;
    std::string exec_line_value;  // as written after "Exec="
  } cases[] = {
      {"/usr/lib/folivant/folivant", "/usr/lib/folivant/folivant %f"},
      {"/opt/My Apps/folivant", "\"/opt/My Apps/folivant\" %f"},
      {"/opt/a$b/folivant", "\"/opt/a\\\\$b/folivant\" %f"},
      {"/opt/say \"hi\"/f", "\"/opt/say \\\\\"hi\\\\\"/f\" %f"},
      {"/opt/back\\slash/f", "\"/opt/back\\\\\\\\slash/f\" %f"},
      {"/opt/tick`/f", "\"/opt/tick\\\\`/f\" %f"},
      {"/opt/100%/f", "/opt/100%%/f %f"},
      {"/opt/new\nline/f", "\"/opt/new\\nline/f\" %f"},
  };
  for (const auto& c : cases) {
    // The search text includes the line breaks on both sides, so the whole Exec line has to match
    // and not just a part of it.
    const std::string text = DesktopEntryText({"Folivant", c.path, "", {"image/png"}});
    EXPECT_NE(text.find("\nExec=" + c.exec_line_value + "\n"), std::string::npos) << text;
  }
}

TEST(DesktopEntry, TextAndMimeTypesRoundTrip) {
  const std::string text =
      DesktopEntryText({"Folivant", "/p/folivant", "/p/folivant", {"image/png", "application/x-cb7"}});
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=Folivant\nExec=/p/folivant %f\nIcon=/p/folivant\n"
            "Terminal=false\nNoDisplay=true\nMimeType=image/png;application/x-cb7;\n");
  // The list in the file ends with a semicolon. Reading it back must give two types and not a
  // third, empty one.
  EXPECT_EQ(DesktopEntryMimeTypes(text), (std::vector<std::string>{"image/png", "application/x-cb7"}));
  // No icon line without an icon.
  EXPECT_EQ(DesktopEntryText({"F", "/p/f", "", {}}).find("Icon="), std::string::npos);
}

// The input names image/png twice among the defaults, and the new opener is already second in the
// added list. The first default line is replaced where it stands and the stale one is dropped. In
// the added list the opener moves to the front without being repeated, and viewer.desktop stays
// behind it.
TEST(MimeAppsList, DefaultIsSetAndEveryOtherLineKept) {
  const std::string before =
      "# mine\n[Default Applications]\nimage/png=viewer.desktop\ntext/plain=editor.desktop\n"
      "image/png=stale.desktop\n\n[Added Associations]\nimage/png=viewer.desktop;Folivant_2_31.desktop;\n"
      "\n[Removed Associations]\nimage/gif=viewer.desktop;\n";
  const std::string after = WithDefaultOpener(before, "image/png", "Folivant_2_31.desktop");
  // The comment, the text/plain line and the removed group come through unchanged, as this is the
  // user's own file and other programs' settings live in it.
  EXPECT_EQ(after,
            "# mine\n[Default Applications]\nimage/png=Folivant_2_31.desktop;\ntext/plain=editor.desktop\n"
            "\n[Added Associations]\nimage/png=Folivant_2_31.desktop;viewer.desktop;\n"
            "\n[Removed Associations]\nimage/gif=viewer.desktop;\n");
  EXPECT_EQ(MimeAppsEntries(after, "Default Applications", "text/plain"),
            std::vector<std::string>{"editor.desktop"});
  // Missing groups are added; a second run changes nothing.
  const std::string fresh = WithDefaultOpener("", "image/bmp", "F.desktop");
  EXPECT_EQ(fresh, "[Default Applications]\nimage/bmp=F.desktop;\n\n[Added Associations]\nimage/bmp=F.desktop;\n");
  // Running it again must give identical text, otherwise each new registration would make the list
  // grow.
  EXPECT_EQ(WithDefaultOpener(fresh, "image/bmp", "F.desktop"), fresh);
  // A second type joins the groups already there, and the entry of the first type survives.
  const std::string second = WithDefaultOpener(fresh, "image/png", "F.desktop");
  EXPECT_EQ(MimeAppsEntries(second, "Default Applications", "image/bmp"), std::vector<std::string>{"F.desktop"});
  EXPECT_EQ(MimeAppsEntries(second, "Added Associations", "image/png"), std::vector<std::string>{"F.desktop"});
}

TEST(MimeTypes, TheTenExtensions) {
  // "JPG" shows that letter case is ignored. An extension outside the ten, or none at all, gives
  // an empty type and not a guess.
  const std::map<std::string, std::string> expected = {
      {"cbr", "application/vnd.comicbook-rar"}, {"cbz", "application/vnd.comicbook+zip"},
      {"cba", "application/x-cba"},             {"cb7", "application/x-cb7"},
      {"jpeg", "image/jpeg"},                   {"jpe", "image/jpeg"},
      {"JPG", "image/jpeg"},                    {"bmp", "image/bmp"},
      {"png", "image/png"},                     {"tif", "image/tiff"},
      {"gif", ""},                              {"", ""}};
  for (const auto& [ext, type] : expected) EXPECT_EQ(MimeTypeOfExtension(ext), type) << ext;
}

// Records what the menu commands register.
class RecordingAssociations final : public FileAssociations {
 public:
  void AssociateFileType(const std::string& ext, const std::string& folder, const std::string& exe_name,
                         const std::string& prog_id, const std::string& description,
                         const std::string& icon_path) override {
    // The six arguments are joined into one text per call, so a single comparison of the lists
    // checks the values, the number of calls and their order.
    calls.push_back(ext + "|" + folder + "|" + exe_name + "|" + prog_id + "|" + description + "|" + icon_path);
  }
  // The empty answer means that no program is registered for the extension.
  std::string GetExtensionProgId(const std::string&) override { return {}; }
  std::vector<std::string> calls;
};

TEST(AssociationMenus, AllRegistersPicturesThenComics) {
  RecordingAssociations associations;
  AssociateAllFileTypes(associations, {"/opt/fv", "folivant"});
  std::vector<std::string> expected;
  for (const char* ext : {"jpeg", "jpe", "jpg", "bmp", "png", "tif", "cbr", "cbz", "cba", "cb7"}) {
    // The last part is the icon: the menu command passes the program file itself, the folder and
    // the executable name joined by a slash.
    expected.push_back(std::string(ext) + "|/opt/fv|folivant|Folivant_2_31|Folivant|/opt/fv/folivant");
  }
  EXPECT_EQ(associations.calls, expected);
}

// Private XDG folders: the user's (data, config) and stand-ins for the
// system's, which nothing may write to.
class DesktopAssociationsTest : public ::testing::Test {
 protected:
  // The initialisers already use `dir_`, so it has to be declared before the other members. The
  // user's data and config folders are only named here and not created, so the code under test
  // must make them itself.
  DesktopAssociationsTest()
      : runtime_env_("XDG_RUNTIME_DIR", dir_.File("runtime")),
        folders_{dir_.File("home/.local/share"), dir_.File("home/.config"), {dir_.File("system/share")},
                 {dir_.File("system/xdg")}} {
    // The XDG rules ask for a runtime folder that only its owner can enter, hence the mode 0700
    // set next.
    fs::create_directories(dir_.File("runtime"));
    ::chmod(dir_.File("runtime").c_str(), 0700);
    fs::create_directories(dir_.File("system/share/applications"));
    fs::create_directories(dir_.File("system/xdg"));
    fs::create_directories(dir_.File("bin"));
    // The program the entry starts: xdg-mime checks that it is there.
    WriteBytes(dir_.File("bin/folivant"), "#!/bin/sh\nexit 0\n");
    ::chmod(dir_.File("bin/folivant").c_str(), 0755);
    // Another program installed system-wide that also opens comics, ahead
    // of everything in the desktop's own fallback order.
    WriteBytes(dir_.File("system/share/applications/otherviewer.desktop"),
               "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nInitialPreference=100\n"
               "MimeType=application/vnd.comicbook+zip;application/vnd.comicbook-rar;image/jpeg;\n");
  }

  // xdg-mime relies on helper programs for some queries, so all three are looked for. Where one is
  // missing, the tests that ask the desktop are skipped and do not fail.
  static bool ToolsPresent() {
    for (const char* tool : {"xdg-mime", "update-mime-database", "mimetype"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
    }
    return true;
  }

  // Runs xdg-mime with only the private folders in its environment.
  std::string XdgMime(const QStringList& arguments) {
    // It starts empty and is not a copy of the real environment. Only PATH is taken over, so
    // variables of the running desktop session cannot steer xdg-mime to the user's real settings.
    QProcessEnvironment env;
    env.insert("PATH", QProcessEnvironment::systemEnvironment().value("PATH"));
    env.insert("HOME", QString::fromStdString(dir_.File("home")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(folders_.data_home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folders_.config_home));
    env.insert("XDG_DATA_DIRS", QString::fromStdString(folders_.data_dirs[0]));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(folders_.config_dirs[0]));
    QProcess process;
    process.setProcessEnvironment(env);
    // With the null device as input, the tool cannot sit waiting for something to be typed.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start("xdg-mime", arguments);
    // After 30 seconds the process is killed and waited for, so it is not still running when the
    // QProcess object is destroyed. The text returned matches no expected answer, so the test
    // fails and does not hang.
    if (!process.waitForFinished(30000)) {
      process.kill();
      process.waitForFinished();
      return "(timed out)";
    }
    return process.readAllStandardOutput().trimmed().toStdString();
  }

  // The program file is passed as the icon too, just as the menu commands do.
  void Associate(DesktopFileAssociations& store, const std::string& ext) {
    store.AssociateFileType(ext, dir_.File("bin"), "folivant", kProgramTypeName, kProgramTypeDescription,
                            dir_.File("bin/folivant"));
  }

  // Names the default opener of `mime_type` in the user's list, with its
  // desktop entry installed in the user's folder.
  void Seed(const std::string& mime_type, const std::string& desktop_id) {
    const std::string list = folders_.config_home + "/mimeapps.list";
    fs::create_directories(folders_.config_home);
    // The new list is built from the current one, so several calls in a test add up.
    WriteBytes(list, WithDefaultOpener(ReadBytes(list), mime_type, desktop_id));
    const std::string entry = folders_.data_home + "/applications/" + desktop_id;
    // The other viewer's entry is already in the system folder and gets no copy here. An existing
    // entry is not rewritten either: when one id is seeded for two types, its MimeType line keeps
    // only the first.
    if (!testing::Exists(entry) && desktop_id != "otherviewer.desktop") {
      fs::create_directories(folders_.data_home + "/applications");
      WriteBytes(entry, DesktopEntryText({"Old", dir_.File("bin/folivant"), "", {mime_type}}));
    }
  }

  // Maps each file's path to its content, so comparing two snapshots reveals files that were
  // added, removed or changed. Folders are not recorded.
  std::map<std::string, std::string> SystemFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.File("system"))) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path().string());
    }
    return files;
  }

  // The order of these members matters: the folder is created first, because the other two take
  // their paths from it, and it is destroyed last.
  TempDir dir_;
  ScopedEnv runtime_env_;
  XdgFolders folders_;
};

// A $HOME that is unset or relative, with no XDG home variables: the user
// has no folders to write to, and nothing lands below the working folder.
TEST_F(DesktopAssociationsTest, WithoutAnAbsoluteHomeNothingIsWrittenBelowTheWorkingFolder) {
  const std::string working = dir_.File("working");
  fs::create_directories(working);
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process, which is why the old one is remembered and
  // set again before the final check.
  fs::current_path(working);
  const ScopedEnv data_home("XDG_DATA_HOME", nullptr);
  const ScopedEnv config_home("XDG_CONFIG_HOME", nullptr);
  // The cast gives both elements of the list the same type. The relative value "home" is the
  // telling case: used as it is, it would create working/home.
  for (const char* home : {static_cast<const char*>(nullptr), "home"}) {
    SCOPED_TRACE(home ? home : "(unset)");
    const ScopedEnv home_variable("HOME", home);
    // The folders are read from the environment when this is built, so it has to happen inside the
    // loop, after HOME has been changed.
    DesktopFileAssociations store(XdgFoldersFromEnvironment());
    Associate(store, "cbz");
    EXPECT_EQ(store.GetExtensionProgId("cbz"), "");
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(working));
}

TEST_F(DesktopAssociationsTest, ComicTypeIsRegisteredTheDesktopsWay) {
  if (!ToolsPresent()) GTEST_SKIP() << "xdg-mime, mimetype or update-mime-database missing (xdg-utils, libfile-mimeinfo-perl, shared-mime-info)";
  // Taken before the store exists, so the comparison at the end covers everything the registration
  // did.
  const std::map<std::string, std::string> system_before = SystemFiles();
  DesktopFileAssociations store(folders_);
  Associate(store, "cbz");

  EXPECT_EQ(store.GetExtensionProgId("cbz"), "Folivant_2_31");
  const std::string entry = ReadBytes(store.DesktopFilePath("Folivant_2_31"));
  EXPECT_NE(entry.find("\nExec=" + dir_.File("bin/folivant") + " %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/vnd.comicbook+zip;\n"), std::string::npos) << entry;
  // The program file stands for the program's own icon.
  EXPECT_NE(entry.find("\nIcon=folivant\n"), std::string::npos) << entry;

  // The desktop's own tools see it: the default opener, and the comic type
  // of a .cbz file from the user's MIME database alone (the system folder
  // holds no database here).
  EXPECT_EQ(XdgMime({"query", "default", "application/vnd.comicbook+zip"}), "Folivant_2_31.desktop");
  // The 4 and 18 bytes make an end record of 22 bytes, which is a zip archive without files. The
  // explicit length keeps the literal at its four bytes, and the zeros need a length because they
  // would end a C string.
  WriteBytes(dir_.File("Saga.cbz"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_EQ(XdgMime({"query", "filetype", QString::fromStdString(dir_.File("Saga.cbz"))}),
            "application/vnd.comicbook+zip");
  EXPECT_EQ(SystemFiles(), system_before);
}

TEST_F(DesktopAssociationsTest, EveryTypeGathersInOneEntryAndPicturesNeedNoDefinition) {
  if (!ToolsPresent()) GTEST_SKIP() << "xdg-mime, mimetype or update-mime-database missing (xdg-utils, libfile-mimeinfo-perl, shared-mime-info)";
  const std::map<std::string, std::string> system_before = SystemFiles();
  DesktopFileAssociations store(folders_);
  AssociateAllFileTypes(store, {dir_.File("bin"), "folivant"});

  for (const char* ext : {"jpeg", "jpe", "jpg", "bmp", "png", "tif", "cbr", "cbz", "cba", "cb7"}) {
    EXPECT_EQ(store.GetExtensionProgId(ext), "Folivant_2_31") << ext;
  }
  // The ten extensions give eight types, because jpeg, jpe and jpg share image/jpeg. A repeated
  // type must not be listed again, and the order is that of registration.
  EXPECT_EQ(DesktopEntryMimeTypes(ReadBytes(store.DesktopFilePath("Folivant_2_31"))),
            (std::vector<std::string>{"image/jpeg", "image/bmp", "image/png", "image/tiff",
                                      "application/vnd.comicbook-rar", "application/vnd.comicbook+zip",
                                      "application/x-cba", "application/x-cb7"}));
  // One package of the comic types; pictures need none.
  std::vector<std::string> packages;
  for (const auto& entry : fs::directory_iterator(folders_.data_home + "/mime/packages")) {
    packages.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(packages, std::vector<std::string>{"folivant-comics.xml"});
  EXPECT_EQ(XdgMime({"query", "default", "image/png"}), "Folivant_2_31.desktop");
  EXPECT_EQ(XdgMime({"query", "default", "application/x-cba"}), "Folivant_2_31.desktop");
  WriteBytes(dir_.File("old.cba"), "**ACE**");
  EXPECT_EQ(XdgMime({"query", "filetype", QString::fromStdString(dir_.File("old.cba"))}), "application/x-cba");
  EXPECT_EQ(SystemFiles(), system_before);
}

TEST_F(DesktopAssociationsTest, TheMimeDatabaseIsCompiledOnceForTheComicTypes) {
  // A stand-in compiler that counts its runs and leaves a cache behind.
  const std::string tool = dir_.File("bin/compile-mime");
  // Each run appends the folder it was given, so the number of lines in "runs" is the number of
  // runs. The cache file it leaves is what tells the store that the database has been compiled.
  WriteBytes(tool, "#!/bin/sh\necho \"$1\" >> \"" + dir_.File("runs") + "\"\ntouch \"$1/mime.cache\"\n");
  ::chmod(tool.c_str(), 0755);
  DesktopFileAssociations store(folders_, tool);
  AssociateComicFileTypes(store, {dir_.File("bin"), "folivant"});
  AssociatePictureFileTypes(store, {dir_.File("bin"), "folivant"});
  // Ten registrations leave a single line: the first comic type compiles the database, the other
  // three find it up to date and the pictures do not need it.
  EXPECT_EQ(ReadBytes(dir_.File("runs")), folders_.data_home + "/mime\n");
  // A database that went missing is compiled again.
  fs::remove(folders_.data_home + "/mime/mime.cache");
  Associate(store, "cbz");
  EXPECT_EQ(ReadBytes(dir_.File("runs")), folders_.data_home + "/mime\n" + folders_.data_home + "/mime\n");
}

// The compiler named without a folder is looked for on PATH, whose first
// folder is on a mount that does not answer: that folder is passed over and
// the compiler of the folder after it runs, the interface thread answering
// meanwhile and never asking the mount itself.
TEST_F(DesktopAssociationsTest, TheCompilerIsFoundPastAPathFolderThatDoesNotAnswer) {
  testing::HungMount mount;
  // Not every system lets a test set up such a mount. The reason is reported and the test is
  // skipped.
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  // The folder has to exist, and it is made before the mount is held, because a request to a held
  // mount gets no answer.
  mount.AddFolder("slow/bin");
  const std::string tool = dir_.File("bin/folivant-compile-mime");
  // Shell built-ins only: a program the stand-in ran would be looked for
  // on the same PATH.
  WriteBytes(tool, "#!/bin/sh\necho \"$1\" >> \"" + dir_.File("runs") + "\"\n: > \"$1/mime.cache\"\n");
  ::chmod(tool.c_str(), 0755);
  const ScopedEnv home("HOME", dir_.File("home"));
  const ScopedEnv data_home("XDG_DATA_HOME", folders_.data_home);
  const ScopedEnv config_home("XDG_CONFIG_HOME", folders_.config_home);
  // The slow folder comes first, so a plain search from left to right would get stuck before
  // reaching the real tool.
  const ScopedEnv path("PATH", mount.Slow() + "/bin:" + dir_.File("bin"));
  // From here until Release() the mount does not answer. The preparations are finished by now, so
  // only the registration can run into it.
  mount.Hold();
  DesktopFileAssociations store(folders_, "folivant-compile-mime");
  testing::InterfaceLatency latency;
  Associate(store, "cbz");
  // The longest delay is read before the mount is released, so it covers the registration and
  // nothing of what follows. The release comes before the checks, so a failing one does not leave
  // the mount held.
  const std::chrono::milliseconds longest = latency.Longest();
  mount.Release();
  EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
  // Exactly one line shows that the tool from the second folder did run, so the slow folder was
  // passed over and the search was not given up.
  EXPECT_EQ(ReadBytes(dir_.File("runs")), folders_.data_home + "/mime\n");
  EXPECT_EQ(store.GetExtensionProgId("cbz"), "Folivant_2_31");
}

TEST_F(DesktopAssociationsTest, AnIconFileIsNamedAsItIsAndNoneLeavesTheLineOut) {
  // The compiler named here does not exist. The entry files are written all the same, and they are
  // all this test looks at.
  DesktopFileAssociations store(folders_, dir_.File("bin/no-such-compiler"));
  // A real icon file keeps its full path, even with its ending in capitals. The program file, by
  // contrast, is turned into the bare name "folivant".
  store.AssociateFileType("png", dir_.File("bin"), "folivant", "Icon_Test", "F", "/icons/Folivant.SVG");
  EXPECT_NE(ReadBytes(store.DesktopFilePath("Icon_Test")).find("\nIcon=/icons/Folivant.SVG\n"), std::string::npos);
  store.AssociateFileType("png", dir_.File("bin"), "folivant", "No_Icon", "F", "");
  EXPECT_EQ(ReadBytes(store.DesktopFilePath("No_Icon")).find("Icon="), std::string::npos);
}

TEST_F(DesktopAssociationsTest, EachStepIsTriedWhenAnotherFails) {
  DesktopFileAssociations store(folders_, dir_.File("bin/no-such-compiler"));
  Associate(store, "cb7");
  // The missing compiler costs only the compiled database: the default opener and the package of
  // comic types are still in place.
  EXPECT_EQ(store.GetExtensionProgId("cb7"), "Folivant_2_31");
  EXPECT_TRUE(testing::Exists(folders_.data_home + "/mime/packages/folivant-comics.xml"));
  // A type name that would leave the applications folder is not written.
  store.AssociateFileType("png", dir_.File("bin"), "folivant", "../../evil", "F", "");
  EXPECT_FALSE(testing::Exists(dir_.File("home/.local/evil.desktop")));
  EXPECT_EQ(store.GetExtensionProgId("png"), "");
}

// The folders are made through the fault layer: one that cannot be made
// leaves its file unwritten, and the steps that need it not fail the others.
TEST_F(DesktopAssociationsTest, AFolderThatCannotBeMadeLeavesItsFileUnwritten) {
  DesktopFileAssociations store(folders_, dir_.File("bin/no-such-compiler"));
  {
    // Only the making of the two named folders fails, with EACCES. Returning 0 lets every other
    // operation through, so the MIME folder can still be made. The inner block ends the fault
    // before the results are checked.
    platform::ScopedFsFault fault([](platform::FsOp op, const std::string& path) {
      return op == platform::FsOp::MakeDir && (path.ends_with("/applications") || path.ends_with("/.config")) ? EACCES
                                                                                                             : 0;
    });
    Associate(store, "cb7");
  }
  EXPECT_FALSE(testing::Exists(folders_.data_home + "/applications"));
  EXPECT_FALSE(testing::Exists(folders_.config_home));
  EXPECT_TRUE(testing::Exists(folders_.data_home + "/mime/packages/folivant-comics.xml"));
}

// The version is read from the name: Folivant_2_30 gives 2 * 100 + 30 = 230. Names that begin
// alike but do not carry two numbers, such as Folivant_x_yz and Folivant_2, give 0.
TEST_F(DesktopAssociationsTest, RegisteredVersionIsReadFromTheDesktopsDefaults) {
  DesktopFileAssociations store(folders_);
  Seed("application/vnd.comicbook+zip", "Folivant_2_30.desktop");
  Seed("application/vnd.comicbook-rar", "otherviewer.desktop");
  Seed("image/png", "Folivant_x_yz.desktop");
  Seed("image/bmp", "Folivant_2.desktop");
  Seed("image/tiff", "Folivant_2_31.desktop");
  // A default whose entry is not installed is passed over.
  WriteBytes(folders_.config_home + "/mimeapps.list",
             WithDefaultOpener(ReadBytes(folders_.config_home + "/mimeapps.list"), "application/x-cb7",
                               "Gone_1_00.desktop"));
  // The flag matters only when no Folivant entry opens the type. With true the answer is 0, older
  // than any version, so the type gets taken over. With false it is 9999, newer than any, so the
  // type is left alone. An entry that is not installed and a type without a default count the
  // same.
  const struct {
    const char* ext;
    int claimed;
    int left;
  } cases[] = {
      {"cbz", 230, 230}, {"tif", 231, 231}, {"png", 0, 0},     {"bmp", 0, 0},
      {"cbr", 0, 9999},  {"cb7", 0, 9999},  {"jpg", 0, 9999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetAssociatedVersion(store, c.ext, true), c.claimed) << c.ext;
    EXPECT_EQ(GetAssociatedVersion(store, c.ext, false), c.left) << c.ext;
  }
}

TEST_F(DesktopAssociationsTest, StartTimeRefreshTakesComicsAndRenewsOlderVersions) {
  DesktopFileAssociations store(folders_);
  Seed("application/vnd.comicbook+zip", "Folivant_2_30.desktop");
  Seed("application/vnd.comicbook-rar", "otherviewer.desktop");
  Seed("image/jpeg", "otherviewer.desktop");
  Seed("image/bmp", "Folivant_2_30.desktop");
  ConfigStore config;
  // The start count is kept scrambled in the configuration, so the test has to store it in that
  // form.
  config.ConfigLines[CfgStartCount] = ScrambleTextA("2");
  config.AssociationRefreshPending = true;
  // No path is set on it, as the refresh is judged by the associations alone.
  CReadWriteFile unused_file;
  ConfigWriter writer(config, unused_file, store, {dir_.File("bin"), "folivant"});
  writer.tmrReWriteCfg_Timer();  // the start tick only switches the interval
  // The second tick does the refresh. With the first tick alone the associations would still be as
  // they were seeded.
  writer.tmrReWriteCfg_Timer();

  // The five cover each reason to act: cbz and bmp belonged to the older 2_30, cbr to another
  // program, and cba and cb7 to none.
  for (const char* ext : {"cbz", "cbr", "cba", "cb7", "bmp"}) {
    EXPECT_EQ(store.GetExtensionProgId(ext), "Folivant_2_31") << ext;
  }
  // A picture type another program opens, or that nothing opens, is left.
  EXPECT_EQ(store.GetExtensionProgId("jpg"), "otherviewer");
  EXPECT_EQ(store.GetExtensionProgId("png"), "");
}

}  // namespace
}  // namespace folivant
