// The container writer on the RAR road, with a stand-in for the outside
// rar program (Debian has none): a script named "rar" that records each
// call's arguments and standard input, keeps a copy of every file it is
// given, and then behaves as the test asks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/comic_archive_writer.h"
#include "authoring/create_archive_job.h"
#include "authoring/rar_program.h"
#include "containers/page_list_control.h"
#include "platform/path_parts.h"
#include "tests/authoring/authoring_fixtures.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

using testing::Exists;
using testing::IsRunTemporaryOf;
using testing::PageBytes;
using testing::PageNames;
using testing::ReadBytes;
using testing::RecordingProgressWindow;
using testing::RunTemporariesOf;
using testing::TempDir;
using testing::TestEnvironment;
using testing::WriteBytes;
using testing::WritePages;

// How the stand-in ends each call.
enum class Behaviour {
  kWrites,         // appends what it was given to the archive, exit 0
  kExitsAtOnce,    // writes nothing, exit 0
  kFails,          // appends, then exit 2
  kHangs,          // waits until it is killed
};

class StandInRar {
 public:
  // The script numbers a call by counting the call-*.args files already there, so the first is
  // call 0. The first argument after "--" becomes the archive and the ones after it are copied;
  // the loop tests in reverse order so that neither "--" nor the archive is taken for a page.
  // "cat" reads standard input to its end, so a caller that kept the pipe open would stop the
  // script there.
  explicit StandInRar(Behaviour behaviour) {
    const char* body = "";
    switch (behaviour) {
      // "files" is set only once the loop has met the archive's own path, and the append is tested
      // before that, so the switches are skipped and the archive is not appended to itself.
      case Behaviour::kWrites: body = "for f in \"$@\"; do [ -n \"$files\" ] && cat \"$f\" >> \"$archive\"; "
                                      "[ \"$f\" = \"$archive\" ] && files=1; done; "
                                      "head -c 200 /dev/zero >> \"$archive\"; exit 0"; break;
      case Behaviour::kExitsAtOnce: body = "exit 0"; break;
      case Behaviour::kFails: body = "printf x >> \"$archive\"; exit 2"; break;
      // "exec" puts sleep in the shell's own process, so the number in the pid file is that of the
      // process that goes on running. Without it, killing the shell could leave sleep behind.
      case Behaviour::kHangs: body = "echo $$ > \"$dir/pid\"; exec sleep 60"; break;
    }
    // Each call n leaves call-n.args (one argument a line), call-n.stdin
    // and a copy of each file after the archive in got/.
    const std::string script =
        "#!/bin/sh\n"
        "dir=\"$(dirname \"$0\")\"\n"
        "n=$(ls \"$dir\" | grep -c '^call-.*\\.args$')\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/call-$n.args\"\n"
        "cat > \"$dir/call-$n.stdin\"\n"
        "archive=; seen=; for a in \"$@\"; do\n"
        "  if [ -n \"$archive\" ]; then cp \"$a\" \"$dir/got/\"; fi\n"
        "  if [ -n \"$seen\" ] && [ -z \"$archive\" ]; then archive=\"$a\"; fi\n"
        "  [ \"$a\" = \"--\" ] && seen=1\n"
        "done\n" +
        std::string(body) + "\n";
    program_ = folder_.File("rar");
    WriteBytes(program_, script);
    ::chmod(program_.c_str(), 0755);
    ::mkdir(folder_.File("got").c_str(), 0755);
  }

  const std::string& program() const { return program_; }
  std::string folder() const { return folder_.path(); }

  // The .args file is written at the start of a call, so a call that fails or is killed later
  // still counts. With call-0 and call-1 there, n stops at 2.
  int Calls() const {
    int n = 0;
    while (Exists(folder_.File("call-" + std::to_string(n) + ".args"))) ++n;
    return n;
  }
  // Index 0 is the "a" command, as the program's own path is not recorded. One line is one
  // argument only while no argument holds a line break.
  std::vector<std::string> Arguments(int call) const {
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(folder_.File("call-" + std::to_string(call) + ".args")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Stdin(int call) const { return ReadBytes(folder_.File("call-" + std::to_string(call) + ".stdin")); }
  std::string Got(const std::string& name) const { return ReadBytes(folder_.File("got/" + name)); }

 private:
  TempDir folder_;
  std::string program_;
};

VectorPageList ListOf(const std::vector<std::string>& items) {
  VectorPageList list;
  list.items = items;
  return list;
}

// The slideshow and the author each add a member file with a call of its own, and 25 pages make
// three batches, so the run takes 2 + 3 = 5 calls.
TEST(RarRoadTest, MembersThenPagesInBatchesOfTenWithThePasswordOnStandardInput) {
  TempDir pictures;
  std::vector<std::string> names = PageNames(25);
  names[4] = "p05[x].jpg";  // brackets stay on this road
  const VectorPageList list = ListOf(WritePages(pictures.path(), names));
  StandInRar rar(Behaviour::kWrites);
  TestEnvironment t;
  t.choices.NewContainerProtection = kProtectionPassword;
  // "#" and "!" never occur in the temporary paths the arguments hold.
  t.choices.NewContainerPassword = "s3cr#t!";
  t.choices.NewContainerAuthor = "Ann";
  t.env.with_slideshow = true;
  TempDir out;
  const std::string target = out.File("book.cbr");
  RecordingProgressWindow window;

  ASSERT_EQ(CreateRarArchive(list, target, rar.program(), t.env, window), CreateArchiveResult::kCreated);
  EXPECT_EQ(window.log.back(), "Finalizar ok");
  ASSERT_EQ(rar.Calls(), 5);
  // Every call writes the run's own temporary.
  ASSERT_GE(rar.Arguments(0).size(), 4u);
  const std::string temporary = rar.Arguments(0)[3];
  EXPECT_TRUE(IsRunTemporaryOf(temporary, target)) << temporary;

  // The members: no password, one process each, from the run's folder.
  for (int call = 0; call < 2; ++call) {
    const std::vector<std::string> args = rar.Arguments(call);
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"a", "-ep", "--", temporary}));
    EXPECT_EQ(args[4].rfind(t.work.path() + "/", 0), 0u);
    EXPECT_EQ(rar.Stdin(call), "") << "no password is asked for";
  }
  EXPECT_NE(rar.Arguments(0)[4].find("/ConfigPresentation.txt"), std::string::npos);
  EXPECT_NE(rar.Arguments(1)[4].find("/FileInfo.txt"), std::string::npos);
  EXPECT_EQ(rar.Got("FileInfo.txt"), "AUTHOR-> Ann\r\n");

  // The pages: 10, 10 and 5, in order, copies under their entry names,
  // "-p" without a value and the password written to the standard input.
  const std::size_t batch_sizes[] = {10, 10, 5};
  // Counts on across the batches, so a page dropped, repeated or moved at a batch boundary is
  // noticed: call 3 begins at page 10 and call 4 at page 20.
  std::size_t page = 0;
  for (int call = 2; call < 5; ++call) {
    SCOPED_TRACE(call);
    const std::vector<std::string> args = rar.Arguments(call);
    ASSERT_EQ(args.size(), 5 + batch_sizes[call - 2]);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
              (std::vector<std::string>{"a", "-ep", "-p", "--", temporary}));
    for (std::size_t k = 5; k < args.size(); ++k, ++page) {
      // The folder is taken from the batch's first page, up to and including the last slash, so
      // the copies of one batch must share a folder.
      EXPECT_EQ(args[k], args[5].substr(0, args[5].rfind('/') + 1) + names[page]);
      EXPECT_TRUE(rar.Got(names[page]) == PageBytes(static_cast<int>(page)));
    }
    // The password goes in twice because rar asks for it and then asks again to confirm it; a line
    // feed ends each answer.
    EXPECT_EQ(rar.Stdin(call), "s3cr#t!\ns3cr#t!\n");
    for (const std::string& arg : args) EXPECT_EQ(arg.find("s3cr#t!"), std::string::npos) << "the password is no argument";
  }
  EXPECT_TRUE(Exists(target));
  EXPECT_FALSE(Exists(temporary));
  EXPECT_TRUE(t.WorkFolderEmpty()) << "member files and page copies are deleted";
}

// A target named with bytes that are not UTF-8 reaches rar as those bytes,
// and rar is given each page whole from pages so named (Latin-1,
// Shift-JIS, a lone continuation byte, beside a valid UTF-8 name), under
// the names the writer gives their copies.
TEST(RarRoadTest, NamesThatAreNotUtf8ReachRarAsTheirBytes) {
  TempDir pictures;
  // A hex escape runs on over the hex digits that follow it. Here each one ends at a dot or a
  // backslash; a letter from a to f straight after it would be swallowed.
  const std::vector<std::string> names = {"caf\xE9.jpg", "\x93\xfa\x96\x7b.jpg", "a\x80.jpg", "caf\xC3\xA9.jpg"};
  const VectorPageList list = ListOf(WritePages(pictures.path(), names));
  StandInRar rar(Behaviour::kWrites);
  TestEnvironment t;
  TempDir out;
  const std::string target = out.File("caf\xE9.cbr");
  RecordingProgressWindow window;

  ASSERT_EQ(CreateRarArchive(list, target, rar.program(), t.env, window), CreateArchiveResult::kCreated);
  ASSERT_EQ(rar.Calls(), 1);
  const std::vector<std::string> args = rar.Arguments(0);
  ASSERT_EQ(args.size(), 4 + names.size());
  EXPECT_TRUE(IsRunTemporaryOf(args[3], target)) << args[3];
  for (std::size_t page = 0; page < names.size(); ++page) {
    SCOPED_TRACE(names[page]);
    EXPECT_EQ(args[4 + page].rfind(t.work.path() + "/", 0), 0u) << args[4 + page];
    // The test takes the copy's name from the arguments and the page from its position, so the
    // bytes prove that the right file was read for that page.
    EXPECT_TRUE(rar.Got(GetFileNamePart(args[4 + page])) == PageBytes(static_cast<int>(page)));
  }
  EXPECT_TRUE(Exists(target));
  EXPECT_TRUE(t.failures.empty());
  EXPECT_TRUE(t.WorkFolderEmpty());
}

// A UTF-8 name and its Windows-1252 look-alike, in an order that needs no
// prefix for itself: the pages' copies in the work folder, and the names
// rar adds them under, are three, each with its own page's bytes.
TEST(RarRoadTest, PagesWhoseNamesLookAlikeStayApartInTheWorkFolder) {
  TempDir pictures;
  const std::vector<std::string> names = {"caf\xC3\xA9.jpg", "caf\xE9.jpg", "page.jpg"};
  const VectorPageList list = ListOf(WritePages(pictures.path(), names));
  StandInRar rar(Behaviour::kWrites);
  TestEnvironment t;
  TempDir out;
  RecordingProgressWindow window;

  ASSERT_EQ(CreateRarArchive(list, out.File("b.cbr"), rar.program(), t.env, window), CreateArchiveResult::kCreated);
  ASSERT_EQ(rar.Calls(), 1);
  const std::vector<std::string> args = rar.Arguments(0);
  ASSERT_EQ(args.size(), 4 + names.size());
  // The first two names come out as the same UTF-8 text, so the numbers keep their copies apart.
  // They follow the page's place and go on page.jpg too, though it clashes with nothing.
  const std::vector<std::string> expected = {"01_caf\xC3\xA9.jpg", "02_caf\xC3\xA9.jpg", "03_page.jpg"};
  for (std::size_t page = 0; page < names.size(); ++page) {
    SCOPED_TRACE(page + 1);
    EXPECT_EQ(GetFileNamePart(args[4 + page]), expected[page]);
    EXPECT_TRUE(rar.Got(expected[page]) == PageBytes(static_cast<int>(page)));
  }
  EXPECT_TRUE(t.skipped.empty());
  EXPECT_TRUE(t.WorkFolderEmpty());
}

// Twelve pages make two batches, 10 and 2, which is what tells the cases apart. Exit 0 lets both
// run and the short archive is noticed only afterwards, giving 2 calls; exit 2 stops after the
// first, giving 1.
TEST(RarRoadTest, FailuresLeaveAnExistingTargetAlone) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(12)));
  struct Case {
    const char* name;
    Behaviour behaviour;
    int calls;
  } cases[] = {
      {"a program that exits at once without writing: the archive is too short", Behaviour::kExitsAtOnce, 2},
      {"an exit code other than 0 ends the run at that batch", Behaviour::kFails, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInRar rar(c.behaviour);
    TestEnvironment t;
    TempDir out;
    WriteBytes(out.File("book.cbr"), "old");
    RecordingProgressWindow window;
    EXPECT_EQ(CreateRarArchive(list, out.File("book.cbr"), rar.program(), t.env, window),
              CreateArchiveResult::kFailed);
    EXPECT_EQ(window.log.back(), "Finalizar error");
    EXPECT_EQ(rar.Calls(), c.calls);
    EXPECT_EQ(ReadBytes(out.File("book.cbr")), "old");
    // The failing case did write a byte to its temporary, so an empty list shows that the writer
    // deleted it.
    EXPECT_EQ(RunTemporariesOf(out.File("book.cbr")), std::vector<std::string>{});
    EXPECT_TRUE(t.WorkFolderEmpty());
  }
}

TEST(RarRoadTest, CancelKillsTheRunningProgramAndDeletesItsArchive) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(3)));
  StandInRar rar(Behaviour::kHangs);
  TestEnvironment t;
  TempDir out;
  WriteBytes(out.File("book.cbr"), "old");
  // Resembles a temporary of this target but was there before the run, so the clean-up must not go
  // by a name pattern.
  WriteBytes(out.File("book.fltmp.cbr"), "left by a crash");
  RecordingProgressWindow window;
  // The user presses Cancel while the program runs.
  int polls = 0;
  t.env.yield = [&] {
    // The pid file appears only once the script has reached its last line, and && leaves the count
    // alone until then. The third poll after that cancels, so the cancel meets a program that has
    // started.
    if (Exists(rar.folder() + "/pid") && ++polls == 3) window.cancelled = true;
  };
  EXPECT_EQ(CreateRarArchive(list, out.File("book.cbr"), rar.program(), t.env, window),
            CreateArchiveResult::kCancelled);
  // atoi gives 0 for an empty text, and kill with pid 0 would address the test's own process
  // group, so the number must be checked first.
  const pid_t pid = static_cast<pid_t>(std::atoi(ReadBytes(rar.folder() + "/pid").c_str()));
  ASSERT_GT(pid, 0);
  // Signal 0 sends nothing and only asks whether the process exists. A killed child that nobody
  // has waited for still counts as existing, so the writer must also have reaped it.
  EXPECT_NE(::kill(pid, 0), 0) << "the program is gone";
  EXPECT_EQ(ReadBytes(out.File("book.cbr")), "old");
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbr")), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(out.File("book.fltmp.cbr")), "left by a crash") << "not the run's own";
  EXPECT_EQ(window.log.back(), "Finalizar ok");
  EXPECT_TRUE(t.WorkFolderEmpty());
}

// The cache claims to have both pages, but the path it gives for a.jpg names no file. The writer
// must fall back to extraction for that page alone and still take b.jpg from the cache.
TEST(RarRoadTest, ACachedPageThatCannotBeCopiedIsExtracted) {
  TempDir cache;
  WriteBytes(cache.File("b.jpg"), PageBytes(1));
  StandInRar rar(Behaviour::kWrites);
  TestEnvironment t;
  t.env.document_kind = 2;
  t.env.find_cached_page = [&](const std::string& entry, std::string& path) {
    path = cache.File(entry == "a.jpg" ? "a-deleted.jpg" : "b.jpg");
    return true;
  };
  std::vector<std::string> extracted;
  t.env.extract_entry = [&](const std::string&, const std::string& entry, const std::string& folder,
                            const std::string& name) {
    extracted.push_back(entry);
    // Folder and name are joined without a separator, so the writer has to pass a folder that ends
    // in a slash.
    WriteBytes(folder + name, PageBytes(0));
    return true;
  };
  VectorPageList list = ListOf({"a.jpg", "b.jpg"});
  list.tag = "/comics/open.cbr";
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateRarArchive(list, out.File("n.cbr"), rar.program(), t.env, window), CreateArchiveResult::kCreated);
  EXPECT_EQ(extracted, std::vector<std::string>{"a.jpg"});
  EXPECT_TRUE(rar.Got("a.jpg") == PageBytes(0));
  EXPECT_TRUE(rar.Got("b.jpg") == PageBytes(1));
  EXPECT_TRUE(Exists(cache.File("b.jpg"))) << "the cache's file is copied, not moved";
  EXPECT_TRUE(t.WorkFolderEmpty());
}

TEST(RarRoadTest, AProgramThatCannotRunIsShownInABox) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(2)));
  TempDir other;
  WriteBytes(other.File("winrar"), "#!/bin/sh\nexit 0\n");
  ::chmod(other.File("winrar").c_str(), 0755);
  WriteBytes(other.File("rar"), "#!/bin/sh\nexit 0\n");  // not executable
  for (const std::string& program : {other.File("winrar"), other.File("rar"), other.File("missing/rar")}) {
    SCOPED_TRACE(program);
    TestEnvironment t;
    TempDir out;
    RecordingProgressWindow window;
    EXPECT_EQ(CreateRarArchive(list, out.File("b.cbr"), program, t.env, window), CreateArchiveResult::kFailed);
    // The log holds nothing but the unload: the refusal comes before any progress is shown, and
    // the one recorded failure is what tells the user.
    EXPECT_EQ(window.log, std::vector<std::string>{"Unload"});
    EXPECT_EQ(t.failures.size(), 1u);
    EXPECT_FALSE(Exists(out.File("b.cbr")));
  }
}

TEST(RarRoadTest, FindsTheConfiguredProgramElseTheOneOnThePath) {
  StandInRar configured(Behaviour::kWrites);
  StandInRar on_path(Behaviour::kWrites);
  testing::ScopedEnv path("PATH", on_path.folder() + ":/usr/bin:/bin");
  EXPECT_EQ(FindRarProgram(configured.program()), configured.program());
  EXPECT_EQ(FindRarProgram(""), on_path.program());
  EXPECT_EQ(FindRarProgram("/nonexistent/rar"), on_path.program());
  testing::ScopedEnv no_path("PATH", "/nonexistent");
  EXPECT_EQ(FindRarProgram(""), "");
  EXPECT_TRUE(IsRarProgram(configured.program()));
  EXPECT_FALSE(IsRarProgram(configured.folder()));
}

// "--" ends the switches. Without it rar would read "-p.jpg" as the password switch with the value
// ".jpg", and the page would not be added.
TEST(RarRoadTest, NamesThatLookLikeSwitchesStayNames) {
  EXPECT_EQ(RarAddArguments("-x.cbr", {"-p.jpg"}, false),
            (std::vector<std::string>{"a", "-ep", "--", "-x.cbr", "-p.jpg"}));
  // "-p" has to stand before "--"; after it, it would be taken for a file name.
  EXPECT_EQ(RarAddArguments("/a/b.cbr", {"/w/1.jpg", "/w/2.jpg"}, true),
            (std::vector<std::string>{"a", "-ep", "-p", "--", "/a/b.cbr", "/w/1.jpg", "/w/2.jpg"}));
}

}  // namespace
}  // namespace folivant
