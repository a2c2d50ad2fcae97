/*
 * Runs the start-up procedure against a fake set of steps and checks which steps it takes, in what
 * order and with what text. RunStartup gets a list of command arguments and a RecordingSteps,
 * whose fields decide how the system answers and whose log of calls is then compared or searched.
 * The later tests call the smaller rules directly, with lambdas in place of the file system and
 * the remembered pages. IsExtractionChild and DocumentFromOtherInstance outlive a single run, so a
 * test that checks one of them first sets it to the opposite of what it expects.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/run_flags.h"

namespace folivant {
namespace {

// Records every step the procedure takes, with the arguments that matter.
class RecordingSteps final : public StartupSteps {
 public:
  // What the fake system answers.
  bool another_running = false;
  // Successive answers of GetRunningInstanceWindow; the last one repeats.
  std::vector<WindowHandle> published = {0};
  HandoffResult send_result = HandoffResult::kDelivered;
  ConfigLineArray lines;
  // Paths that PathExists confirms, compared as exact text; whatever is not listed here counts as
  // missing.
  std::set<std::string> existing;
  // Given for whichever path is asked about, so a test that must tell this page from the
  // configured one has to choose a different number.
  int remembered_page = 1;
  std::string working_folder = "/home/reader/pics";

  // Log in call order. WorkingFolder, ConfigLines and PathExists leave no entry, so comparing the
  // whole log says nothing about when or how often those are asked.
  std::vector<std::string> calls;
  std::vector<float> pauses;

  // Matches the start of an entry, not the whole of it: "Send" finds a send to whatever window and
  // path. A longer path with the same beginning matches too, so where the end of a path matters
  // the caller adds the text that follows it, such as " 011".
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.starts_with(prefix); }));
  }
  bool Called(const std::string& prefix) const { return Count(prefix) > 0; }

  void StartPreExtractionChild(const PreExtractArguments& a) override {
    calls.push_back("Child " + a.archive + "|" + a.folder + "|" + a.page);
  }
  bool IsAnotherInstanceRunning() override {
    calls.push_back("IsAnotherInstanceRunning");
    return another_running;
  }
  void SweepStaleWorkFolders() override { calls.push_back("Sweep"); }
  WindowHandle GetRunningInstanceWindow() override {
    // The number of earlier reads in the log is the index of this answer, so it must be counted
    // before the new entry is added. With {0, 77} the first read finds no entry and gives 0, the
    // second finds one and gives 77, and later ones stay at 77. Clearing calls therefore restarts
    // the sequence. The list must not be empty, because size() - 1 would wrap around and the index
    // would fall outside it.
    const std::size_t read = static_cast<std::size_t>(Count("GetRunningInstanceWindow"));
    calls.push_back("GetRunningInstanceWindow");
    return published[std::min(read, published.size() - 1)];
  }
  std::string WorkingFolder() override { return working_folder; }
  HandoffResult SendPathToRunningInstance(WindowHandle handle, const std::string& path) override {
    calls.push_back("Send " + std::to_string(handle) + " " + path);
    return send_result;
  }
  void PauseWithEvents(float seconds) override {
    calls.push_back("Pause");
    pauses.push_back(seconds);
  }
  void LoadResourceWindow() override { calls.push_back("LoadResourceWindow"); }
  void BeginRun() override { calls.push_back("BeginRun"); }
  void LoadConfiguration() override { calls.push_back("LoadConfiguration"); }
  const ConfigLineArray& ConfigLines() override { return lines; }
  void LoadRememberedLists() override { calls.push_back("LoadRememberedLists"); }
  void CreateRunWorkFolder() override { calls.push_back("CreateRunWorkFolder"); }
  void ScheduleStaleTemporaryCleanUp() override { calls.push_back("ScheduleStaleTemporaryCleanUp"); }
  void StartGdiPlus() override { calls.push_back("StartGdiPlus"); }
  bool PathExists(const std::string& path) override { return existing.contains(path); }
  int GetRememberedPage(const std::string& path) override {
    calls.push_back("GetRememberedPage " + path);
    return remembered_page;
  }
  void ShowSplashWindow() override { calls.push_back("ShowSplashWindow"); }
  void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
  void YieldToEvents() override { calls.push_back("Yield"); }
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override {
    // The booleans print as 0 or 1 and run together with the image mode. " 011 page 1 0" thus
    // means not from this window, bring to front, image mode 1, page 1, not appended.
    calls.push_back("OpenDocument " + path + " " + std::to_string(from_this_window) +
                    std::to_string(bring_to_front) + std::to_string(image_mode) + " page " +
                    std::to_string(page) + " " + std::to_string(append));
  }
  void RemindNewVersion() override { calls.push_back("RemindNewVersion"); }
};

// The steps expected between the instance check and the first window. Both parts of the order test
// share this list, so a step added to or moved within the preparation is changed here once.
const std::vector<std::string> kViewerPreparation = {
    "LoadResourceWindow", "BeginRun", "LoadConfiguration", "LoadRememberedLists", "CreateRunWorkFolder",
    "ScheduleStaleTemporaryCleanUp", "StartGdiPlus"};

// Takes the first list by value and extends that copy, so kViewerPreparation can be passed again
// and again without growing.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- Run modes ----------------------------------------------------------------

TEST(Startup, ChildStartsOnlyItsWork) {
  // The fake reports another running instance, yet the log below must hold the child entry alone:
  // child mode has to be decided before the instance check. The book's name contains a blank and
  // must still arrive as one argument.
  RecordingSteps steps;
  steps.another_running = true;
  IsExtractionChild = false;
  DocumentFromOtherInstance = true;
  EXPECT_EQ(RunStartup({"-ext", "/c/my book.cbz", "-fol", "/t/FLCACHE_1_77/", "-pag", "12"}, steps),
            StartupOutcome::kExtractionChild);
  // No instance test, sweep, hand-off, configuration, catalogue, window or
  // work folder.
  EXPECT_EQ(steps.calls, std::vector<std::string>{"Child /c/my book.cbz|/t/FLCACHE_1_77/|12"});
  // The flag was false before the run, so true here shows that RunStartup set it. Both flags are
  // then put back for the tests that follow; the checks are EXPECT and not ASSERT, so a failure
  // does not skip this reset.
  EXPECT_TRUE(IsExtractionChild);
  IsExtractionChild = false;
  DocumentFromOtherInstance = false;
}

TEST(Startup, ArgumentsThatOnlyResembleAChildStartAViewerWithThemAsDocument) {
  // Child mode takes exactly six separate arguments, with the three option names in this order and
  // in lower case. Each entry breaks one of these conditions and has to fall through to the
  // viewer, which joins the arguments with blanks and treats the result as a file name.
  const std::vector<std::vector<std::string>> cases = {
      {"-ext /c/a.cbz -fol /t/ -pag 1"},                     // one text, as a shell-less caller might pass
      {"-ext", "/c/a.cbz", "-fol", "/t/"},                   // no page
      {"-ext", "/c/a.cbz", "-fol", "/t/", "-pag", "1", "x"},  // one too many
      {"-fol", "/t/", "-ext", "/c/a.cbz", "-pag", "1"},      // another order
      {"-EXT", "/c/a.cbz", "-FOL", "/t/", "-PAG", "1"},      // another case
      {"-ext", "/c/a.cbz"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(JoinCommandLine(arguments));
    RecordingSteps steps;
    // Set to the wrong value first, so that the check below proves a viewer start clears it and
    // does not merely find it false.
    IsExtractionChild = true;
    EXPECT_EQ(RunStartup(arguments, steps), StartupOutcome::kViewer);
    EXPECT_FALSE(IsExtractionChild);
    EXPECT_FALSE(steps.Called("Child"));
    EXPECT_TRUE(steps.Called("LoadConfiguration"));
    // A document named relative to the folder the program runs in.
    EXPECT_TRUE(steps.Called("OpenDocument " + steps.working_folder + "/" + JoinCommandLine(arguments) +
                             " 011 page 1 0"));
  }
}

TEST(Startup, ViewerRunsEveryStepInOrder) {
  {
    SCOPED_TRACE("without a document: the splash window");
    RecordingSteps steps;
    // Left true as if by an earlier run; the check at the end of this block shows that a viewer
    // start resets it.
    DocumentFromOtherInstance = true;
    EXPECT_EQ(RunStartup({}, steps), StartupOutcome::kViewer);
    EXPECT_EQ(steps.calls, Concat(Concat({"IsAnotherInstanceRunning", "Sweep"}, kViewerPreparation),
                                  {"ShowSplashWindow"}));
    EXPECT_FALSE(DocumentFromOtherInstance);
  }
  {
    SCOPED_TRACE("with a document: the main window, then the document");
    RecordingSteps steps;
    // Two arguments form one path: a name with a blank that was passed without quotes is put
    // together again as "/books/Saga 01.cbz". The remembered page is looked up before the main
    // window appears, and events are let through both before and after the document opens.
    EXPECT_EQ(RunStartup({"/books/Saga", "01.cbz"}, steps), StartupOutcome::kViewer);
    EXPECT_EQ(steps.calls,
              Concat(Concat({"IsAnotherInstanceRunning", "Sweep"}, kViewerPreparation),
                     {"GetRememberedPage /books/Saga 01.cbz", "ShowMainWindow", "Yield",
                      "OpenDocument /books/Saga 01.cbz 011 page 1 0", "Yield", "RemindNewVersion"}));
  }
}

// ---- Hand-off ---------------------------------------------------------------------

struct HandoffCase {
  const char* name;
  std::vector<std::string> arguments;
  // Successive window reads, as in RecordingSteps: the last value repeats, so {0} means that no
  // window is ever published.
  std::vector<WindowHandle> published;
  HandoffResult send_result;
  // Expected:
  int pauses;
  // Whether the path was offered to window 77, not whether it was accepted. With kNotDelivered it
  // is sent and this process still goes on as a viewer.
  bool sent;
  StartupOutcome outcome;
};

// `zeros` reads without a published window, then `handle`.
std::vector<WindowHandle> Then(int zeros, WindowHandle handle) {
  // Then(20, 77) gives twenty zeros and then 77, so the handle is seen on the 21st read, after 20
  // pauses. Then(21, 77) puts it one read later, which the procedure no longer makes.
  std::vector<WindowHandle> answers(static_cast<std::size_t>(zeros), 0);
  answers.push_back(handle);
  return answers;
}

TEST(Startup, HandOffToTheRunningInstance) {
  constexpr auto kDelivered = HandoffResult::kDelivered;
  constexpr auto kNotDelivered = HandoffResult::kNotDelivered;
  constexpr auto kGone = StartupOutcome::kHandedOver;
  constexpr auto kOwn = StartupOutcome::kViewer;
  // The limit is 21 reads with 20 pauses between them. A container name gets a single read: with
  // {0, 77} a second read would find the window, so no pause and no send show that it was not
  // made. The extension is what follows the last dot of the raw text, so a closing quote or a
  // later folder separator makes the name wait like a picture.
  const std::vector<HandoffCase> cases = {
      {"published picture", {"/p/cover.jpg"}, {77}, kDelivered, 0, true, kGone},
      {"picture published while waiting", {"/p/cover.jpg"}, {0, 0, 0, 0, 0, 77}, kDelivered, 5, true, kGone},
      {"picture never published", {"/p/cover.jpg"}, {0}, kDelivered, 20, false, kOwn},
      {"published on the last try", {"/p/cover.jpg"}, Then(20, 77), kDelivered, 20, true, kGone},
      {"published too late", {"/p/cover.jpg"}, Then(21, 77), kDelivered, 20, false, kOwn},
      {"folder", {"/books/vol 1/"}, {0}, kDelivered, 20, false, kOwn},
      {"pdf", {"/p/a.pdf"}, {0}, kDelivered, 20, false, kOwn},
      {"container does not wait", {"/c/a.cbz"}, {0, 77}, kDelivered, 0, false, kOwn},
      {"container in capitals", {"/c/A.CB7"}, {0, 77}, kDelivered, 0, false, kOwn},
      {"7z does not wait", {"/c/a.7z"}, {0}, kDelivered, 0, false, kOwn},
      {"published container", {"/c/a.cbr"}, {77}, kDelivered, 0, true, kGone},
      {"dot in a folder name only", {"/c/x.cbz/inner"}, {0}, kDelivered, 20, false, kOwn},
      {"quoted container counts as a picture", {"\"/c/a.cbz\""}, {0}, kDelivered, 20, false, kOwn},
      {"stale value: nobody takes the path", {"/p/cover.jpg"}, {77}, kNotDelivered, 0, true, kOwn},
  };
  for (const HandoffCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSteps steps;
    steps.another_running = true;
    steps.published = c.published;
    steps.send_result = c.send_result;
    EXPECT_EQ(RunStartup(c.arguments, steps), c.outcome);
    // At 0.1 second each, the full 20 pauses make a wait of about two seconds before this process
    // opens the document itself.
    EXPECT_EQ(steps.Count("Pause"), c.pauses);
    for (float seconds : steps.pauses) EXPECT_FLOAT_EQ(seconds, 0.1f);
    EXPECT_EQ(steps.Called("Send 77 " + JoinCommandLine(c.arguments)), c.sent);
    EXPECT_FALSE(steps.Called("Sweep")) << "another instance may be using its folders";
    if (c.outcome == kGone) {
      // Ends having read no configuration and shown no window.
      EXPECT_EQ(steps.calls.back(), "Send 77 " + JoinCommandLine(c.arguments));
      EXPECT_FALSE(steps.Called("LoadResourceWindow"));
      EXPECT_FALSE(steps.Called("LoadConfiguration"));
    } else {
      // The prefix ends with the path, so the page and the display flags are left to other tests.
      EXPECT_TRUE(steps.Called("OpenDocument " + JoinCommandLine(c.arguments)));
    }
  }
}

// A relative name means the same document wherever it goes: handed over,
// opened here, looked up in the remembered pages.
TEST(Startup, RelativeCommandLineIsHandedOverAndOpenedHereAbsolute) {
  // Arguments as given, paired with the absolute name expected in all three situations below.
  // "-reverse" is included because an unknown option is simply a file name here.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"page01.jpg"}, "/home/reader/pics/page01.jpg"},
      {{"my", "page.jpg"}, "/home/reader/pics/my page.jpg"},
      {{"-reverse"}, "/home/reader/pics/-reverse"},
      {{"/p/cover.jpg"}, "/p/cover.jpg"},
  };
  for (const auto& [arguments, handed_over] : cases) {
    SCOPED_TRACE(handed_over);
    RecordingSteps steps;
    steps.another_running = true;
    steps.published = {77};
    EXPECT_EQ(RunStartup(arguments, steps), StartupOutcome::kHandedOver);
    EXPECT_EQ(steps.calls.back(), "Send 77 " + handed_over);

    // Nobody takes it: this process opens the name in its own folder.
    RecordingSteps alone = steps;
    // The copy keeps the running instance and its window but also the log of the first run.
    // Without clearing it, Called could be satisfied by old entries, and the window reads would be
    // counted on from there.
    alone.calls.clear();
    alone.send_result = HandoffResult::kNotDelivered;
    EXPECT_EQ(RunStartup(arguments, alone), StartupOutcome::kViewer);
    EXPECT_TRUE(alone.Called("OpenDocument " + handed_over + " 011"));
    EXPECT_TRUE(alone.Called("GetRememberedPage " + handed_over));

    // The only instance.
    RecordingSteps only;
    EXPECT_EQ(RunStartup(arguments, only), StartupOutcome::kViewer);
    EXPECT_TRUE(only.Called("OpenDocument " + handed_over + " 011"));
  }
}

TEST(Startup, NoHandOffWithoutAPathOrWithoutAnotherInstance) {
  {
    SCOPED_TRACE("another instance, no path");
    RecordingSteps steps;
    steps.another_running = true;
    // A window is available, so the missing read below is due to the empty command line alone. The
    // sweep is still left out, since it depends on the other instance and not on the path.
    steps.published = {77};
    EXPECT_EQ(RunStartup({}, steps), StartupOutcome::kViewer);
    EXPECT_FALSE(steps.Called("GetRunningInstanceWindow"));
    EXPECT_FALSE(steps.Called("Sweep"));
    EXPECT_TRUE(steps.Called("ShowSplashWindow"));
  }
  {
    SCOPED_TRACE("a path, no other instance");
    RecordingSteps steps;
    // The published value counts for nothing unless the instance check says yes: it is not even
    // read, and the work folders are swept as in a normal first start.
    steps.published = {77};  // left by a viewer that crashed
    EXPECT_EQ(RunStartup({"/p/cover.jpg"}, steps), StartupOutcome::kViewer);
    EXPECT_FALSE(steps.Called("GetRunningInstanceWindow"));
    EXPECT_FALSE(steps.Called("Send"));
    EXPECT_TRUE(steps.Called("Sweep"));
  }
}

// ---- Start document and page ---------------------------------------------------------

struct StartCase {
  const char* name;
  // This and the next two fields are the texts stored for the resume flag, the last document's
  // path and its page, in that order.
  std::string line95;
  std::string line96;
  std::string line97;
  bool last_exists;
  std::string command_line;
  StartDocument expected;
  // Whether the remembered page has to be looked up. It must not be when the page comes from the
  // configuration or when there is nothing to open.
  bool asks_remembered_page;
};

TEST(Startup, StartDocumentAndPage) {
  const std::string last = "/c/Last.cbz";
  // The page number tells where it came from: 7 is the configured page, 42 the remembered one and
  // 1 the fallback. The configured page applies only if the flag is exactly "1", the last document
  // exists and the command line is empty or names that same path byte for byte. A configured page
  // outside 1 to 32767, or one that is not a number, gives 1; 40000 is neither wrapped nor cut
  // down to the limit.
  const std::vector<StartCase> cases = {
      {"nothing to open", "0", last, "7", true, "", {"", 1}, false},
      {"resume the last document", "1", last, "7", true, "", {last, 7}, false},
      {"last document gone: splash", "1", last, "7", false, "", {"", 1}, false},
      {"resume on, no last document", "1", "", "7", false, "", {"", 1}, false},
      {"command line names the last document", "1", last, "7", true, last, {last, 7}, false},
      {"another document: its remembered page", "1", last, "7", true, "/c/Other.cbz", {"/c/Other.cbz", 42},
       true},
      {"last document gone: its remembered page", "1", last, "7", false, "/c/Other.cbz", {"/c/Other.cbz", 42},
       true},
      {"resume off: the last document's remembered page", "0", last, "7", true, last, {last, 42}, true},
      {"resume off: another document's remembered page", "0", last, "7", true, "/c/Other.cbz",
       {"/c/Other.cbz", 42}, true},
      {"same path differing in case is another path", "1", last, "7", true, "/c/last.cbz", {"/c/last.cbz", 42},
       true},
      {"page with blanks", "1", last, " 12 ", true, "", {last, 12}, false},
      {"page above 16 bits", "1", last, "40000", true, "", {last, 1}, false},
      {"highest 16-bit page", "1", last, "32767", true, "", {last, 32767}, false},
      {"page 0", "1", last, "0", true, "", {last, 1}, false},
      {"page not a number", "1", last, "seven", true, last, {last, 1}, false},
      {"resume flag not exactly 1", "1 ", last, "7", true, "", {"", 1}, false},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigLineArray lines;
    lines[CfgResumeLastDocument] = c.line95;
    lines[CfgLastDocumentPath] = c.line96;
    lines[CfgLastDocumentPage] = c.line97;
    int asked = 0;
    // The existence lambda confirms only the last document, so the cases that open /c/Other.cbz
    // also show that a path from the command line is taken without having to exist.
    const StartDocument start = ChooseStartDocument(
        c.command_line, lines, [&](const std::string& p) { return c.last_exists && p == c.line96 && !p.empty(); },
        [&](const std::string& p) {
          ++asked;
          EXPECT_EQ(p, c.command_line);
          return 42;
        });
    EXPECT_EQ(start, c.expected);
    EXPECT_EQ(asked > 0, c.asks_remembered_page);
  }
}

TEST(Startup, ResumedDocumentOpensAtItsPageThroughTheProcedure) {
  RecordingSteps steps;
  steps.lines[CfgResumeLastDocument] = "1";
  steps.lines[CfgLastDocumentPath] = "/c/Last.cbz";
  steps.lines[CfgLastDocumentPage] = "9";
  steps.existing = {"/c/Last.cbz"};
  // Differs from the configured page 9, so the opened page shows which source was used: 9 when
  // resuming, 5 when the command line names another document.
  steps.remembered_page = 5;
  EXPECT_EQ(RunStartup({}, steps), StartupOutcome::kViewer);
  EXPECT_TRUE(steps.Called("OpenDocument /c/Last.cbz 011 page 9 0"));
  EXPECT_FALSE(steps.Called("ShowSplashWindow"));

  RecordingSteps other = steps;
  // The copied log still holds the OpenDocument entry of the first run; it is emptied so that the
  // checks below see this run only.
  other.calls.clear();
  EXPECT_EQ(RunStartup({"/c/Other.cbz"}, other), StartupOutcome::kViewer);
  EXPECT_TRUE(other.Called("GetRememberedPage /c/Other.cbz"));
  EXPECT_TRUE(other.Called("OpenDocument /c/Other.cbz 011 page 5 0"));
}

// ---- Small rules -----------------------------------------------------------------------

TEST(Startup, CommandLineIsMadeAbsolute) {
  struct Case {
    const char* name;
    std::string command_line;
    std::string working_folder;
    // Names the existence lambda confirms, written just as they are on the command line and not
    // yet made absolute.
    std::set<std::string> existing;
    std::string expected;
  };
  const std::string w = "/home/reader/pics";
  // The folder goes in front of the name but inside any blanks and quotes around it, so the
  // receiver can still strip those: a quoted "page 1.jpg" keeps its quotes around the whole
  // absolute path. A leading blank is ambiguous and the file system decides: if " page01.jpg"
  // exists, the blank belongs to the name and follows the slash, otherwise it stays in front of
  // the folder. Without a known working folder the text is returned unchanged.
  const std::vector<Case> cases = {
      {"plain name", "page01.jpg", w, {}, w + "/page01.jpg"},
      {"below the folder", "vol 1/page01.jpg", w, {}, w + "/vol 1/page01.jpg"},
      {"dot parts go, dot-dot parts stay", "./a/../page01.jpg", w, {}, w + "/a/../page01.jpg"},
      {"dot prefix", "./page01.jpg", w, {}, w + "/page01.jpg"},
      {"dot parts inside", "vol/./././page01.jpg", w, {}, w + "/vol/page01.jpg"},
      {"dot prefix of an existing name", "./page01.jpg", w, {"./page01.jpg"}, w + "/page01.jpg"},
      {"a trailing dot stays", "vol/.", w, {}, w + "/vol/."},
      {"dots inside a name stay", "./.hidden/a.b.jpg", w, {}, w + "/.hidden/a.b.jpg"},
      {"quoted with a dot prefix", "\"./page 1.jpg\"", w, {}, "\"" + w + "/page 1.jpg\""},
      {"option-like name", "-reverse", w, {}, w + "/-reverse"},
      {"bytes kept", "caf\xE9\n\xFF.jpg", "/h/\xC3\xA9t\xE9", {}, "/h/\xC3\xA9t\xE9/caf\xE9\n\xFF.jpg"},
      {"working folder is the root", "page01.jpg", "/", {}, "/page01.jpg"},
      {"absolute stays", "/p/page01.jpg", w, {}, "/p/page01.jpg"},
      {"empty stays", "", w, {}, ""},
      {"blanks only stay", "   ", w, {}, "   "},
      {"unknown working folder", "page01.jpg", "", {}, "page01.jpg"},
      // The receiver tries the name as given, then cleaned of blanks around
      // it and of double quotes at its ends.
      {"quoted", "\"page 1.jpg\"", w, {}, "\"" + w + "/page 1.jpg\""},
      {"blanks and quotes", "  \"page 1.jpg\"  ", w, {}, "  \"" + w + "/page 1.jpg\"  "},
      {"quoted absolute stays", " \"/p/page01.jpg\"", w, {}, " \"/p/page01.jpg\""},
      {"a quote alone stays", "\"", w, {}, "\""},
      {"leading blank missing as given", " page01.jpg", w, {}, " " + w + "/page01.jpg"},
      {"leading blank existing as given", " page01.jpg", w, {" page01.jpg"}, w + "/ page01.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    EXPECT_EQ(AbsoluteCommandLine(c.command_line, c.working_folder,
                                  [&](const std::string& path) {
                                    asked = true;
                                    return c.existing.contains(path);
                                  }),
              c.expected);
    // The start asks this on the interface thread: a name that reads the
    // same cleaned is not asked about.
    if (!c.command_line.starts_with(' ') && !c.command_line.starts_with('"')) {
      EXPECT_FALSE(asked);
    }
  }
}

TEST(Startup, QtSeesOnlyTheProgramNameAndTheReaderGetsEveryArgument) {
  // Several of these are options Qt would recognise and take out of the list, which would lose
  // documents with such names. The empty argument, the line break and the byte that is not UTF-8
  // must come through unchanged as well.
  std::vector<std::string> given = {"/usr/bin/folivant", "-reverse", "-platform", "comic.cbz", "-style",
                                    "fusion", "--help", "", "line\nbreak \xFF.jpg"};
  std::vector<char*> argv;
  // The pointers refer to the strings inside given, so that vector must not change while argv is
  // in use. The closing null follows the layout main receives.
  for (std::string& argument : given) argv.push_back(argument.data());
  argv.push_back(nullptr);

  EXPECT_EQ(CommandArguments(static_cast<int>(given.size()), argv.data()),
            std::vector<std::string>(given.begin() + 1, given.end()));

  // Qt keeps its argv: it must not point into storage the caller frees.
  std::string program = given[0];
  const QtApplicationArguments qt = QtArgumentsFor(program.c_str());
  // Overwrites the characters in place, at the same length. If the result still pointed into
  // program, the comparison below would read a row of x instead of the name.
  program.assign(program.size(), 'x');
  EXPECT_EQ(qt.argc, 1);
  EXPECT_STREQ(qt.argv[0], "/usr/bin/folivant");
  EXPECT_EQ(qt.argv[1], nullptr);

  // Started with no arguments at all, not even a name.
  EXPECT_TRUE(CommandArguments(0, argv.data()).empty());
  // With no name to pass on, a fixed one takes its place, so argc is still 1 and argv[0] is a real
  // string, which Qt needs.
  const QtApplicationArguments nameless = QtArgumentsFor(nullptr);
  EXPECT_EQ(nameless.argc, 1);
  EXPECT_STREQ(nameless.argv[0], "Folivant");
  EXPECT_EQ(nameless.argv[1], nullptr);
}

TEST(Startup, CommandLineAndContainerExtensions) {
  EXPECT_EQ(JoinCommandLine({}), "");
  EXPECT_EQ(JoinCommandLine({"/books/My", "Comic.cbz"}), "/books/My Comic.cbz");
  // An empty argument still gets its separator, which leaves two blanks in a row.
  EXPECT_EQ(JoinCommandLine({"a", "", "b"}), "a  b");

  // Only the text after the last dot counts, in upper or lower case: "/x.jpg/a.tar.Rar" is a
  // container because of its final "Rar".
  for (const char* yes : {"a.cb7", "a.7z", "a.zip", "a.cbz", "a.rar", "a.cbr", "a.ace", "a.cba", "A.ZIP",
                          "/x.jpg/a.tar.Rar"}) {
    EXPECT_TRUE(IsContainerCommandLine(yes)) << yes;
  }
  // The text is judged as it stands, without trimming: a trailing blank or closing quote becomes
  // part of the extension and spoils the match. An extension on a folder does not count for the
  // name inside it.
  for (const char* no : {"", "a", "a.jpg", "a.pdf", "a.cbz ", "\"a.cbz\"", "/c.cbz/inner", "a.cbzz", "a."}) {
    EXPECT_FALSE(IsContainerCommandLine(no)) << no;
  }
}

}  // namespace
}  // namespace folivant
