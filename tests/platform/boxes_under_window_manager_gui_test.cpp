// Message boxes and the New Folder prompt under a real window manager
// (openbox with its default theme) on a private X server: the title bar
// shows the whole title, and a box comes up at its final size, centred on
// its window, with every line of its text whole. Each box is shown by a
// process of its own (tests/fixtures/box_probe.cpp), which reports what the
// window manager made of it once it stays as it is.
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTranslator>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/window_manager.h"
#include "tests/support/x_display.h"

#ifndef FOLIVANT_BOX_PROBE
#error "FOLIVANT_BOX_PROBE names the probe program"
#endif

namespace folivant::testing {
namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int CentreX() const { return x + w / 2; }
  int CentreY() const { return y + h / 2; }
};

// What the probe reported.
struct Measures {
  Rect box, frame, parent, screen;
  int hint_w = 0, hint_h = 0;
  int title_room = 0, title_text = 0;
  bool lines_whole = false;
};

bool Parse(const std::string& line, Measures& m) {
  std::istringstream in(line);
  std::string word;
  const auto rect = [&in](Rect& r) { in >> r.x >> r.y >> r.w >> r.h; };
  int whole = 0;
  in >> word;
  if (word != "box") return false;
  rect(m.box);
  in >> word;
  rect(m.frame);
  in >> word >> m.hint_w >> m.hint_h >> word;
  rect(m.parent);
  in >> word;
  rect(m.screen);
  in >> word >> m.title_room >> word >> m.title_text >> word >> whole;
  m.lines_whole = whole == 1;
  return !in.fail();
}

// "Create New Folder" as Qt's translation for `language` gives it.
std::string NewFolderTitle(const char* language) {
  QTranslator translator;
  if (!translator.load(QString("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return {};
  return translator.translate("QFileDialog", "Create New Folder").toStdString();
}

struct Case {
  std::string what;
  const char* kind;  // "box" or "prompt"
  bool parent;
  std::string title;
  std::string text;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* language : {"de", "fr", "cs"}) {
    const std::string title = NewFolderTitle(language);
    if (title.empty()) continue;
    cases.push_back({std::string("New Folder prompt, ") + language, "prompt", true, title, "Verzeichnis:"});
    cases.push_back({std::string("\"exists\" box, ") + language, "box", true, title,
                     "/home/reader/Comics/Neuer Ordner\nFile exists"});
  }
  cases.push_back({"New Folder prompt, en", "prompt", true, "Create New Folder", "Directory:"});
  const std::string long_path = "\"/home/reader/Comics/Sammlung/Eine recht lange Reihe/Ein sehr langer Titel eines "
                                "Heftes, Band 01 (Sonderausgabe).cbz\"";
  const struct {
    const char* language;
    const char* title;
    std::string text;
  } not_found[] = {
      {"en", "Open cbz, cbr, cba, cb7, zip, rar, ace, 7z", long_path + " not found"},
      {"de", "Öffnen cbz, cbr, cba, cb7, zip, rar, ace, 7z",
       long_path + " nicht gefunden\nBitte prüfen Sie, ob der Pfad und der Name der Datei richtig sind."},
      {"sr", "Otvori cbz, cbr, cba, cb7, zip, rar, ace, 7z", long_path + " nije pronađen"},
  };
  for (const auto& box : not_found) {
    for (const bool parent : {true, false}) {
      cases.push_back({std::string("\"not found\" box, ") + box.language + (parent ? "" : ", no window"), "box",
                       parent, box.title, box.text});
    }
  }
  cases.push_back({"permission box, cs", "box", true, "Chyba při kopírování souboru",
                   "Nelze kopírovat \"/home/reader/Comics/Sešit 01.cbz\": Operace zamítnuta (nedostatečná "
                   "oprávnění)."});
  return cases;
}

class BoxesUnderWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << "Xvfb is not available";
    ::mkdir(home_.File("config").c_str(), 0700);
    ::mkdir(home_.File("runtime").c_str(), 0700);
    wm_ = std::make_unique<WindowManager>(x_.name(), home_.File("config"));
    if (!wm_->ok()) GTEST_SKIP() << wm_->why();
  }

  // Shows the case's box in the probe and gives what it reported.
  bool Probe(const Case& c, Measures& measures) {
    std::vector<Measures> all;
    if (!Run({c.kind, c.parent ? "1" : "0", QString::fromStdString(c.title), QString::fromStdString(c.text)}, all)) {
      return false;
    }
    measures = all.front();
    return true;
  }

  // Runs the probe with `arguments`; what it reported of each box, in turn.
  bool Run(const QStringList& arguments, std::vector<Measures>& reported) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(x_.name()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", QString::fromStdString(home_.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_.File("config")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.File("runtime")));
    env.remove("BOX_PROBE_HOLD_MS");
    probe.setProcessEnvironment(env);
    probe.start(FOLIVANT_BOX_PROBE, arguments);
    if (!probe.waitForFinished(300000)) {
      probe.kill();
      probe.waitForFinished();
      ADD_FAILURE() << "the probe did not end";
      return false;
    }
    std::istringstream lines(probe.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
      Measures measures;
      if (!Parse(line, measures)) {
        ADD_FAILURE() << "the probe said: " << line << " " << probe.readAllStandardError().toStdString();
        return false;
      }
      reported.push_back(measures);
    }
    if (reported.empty()) ADD_FAILURE() << "the probe said nothing: " << probe.readAllStandardError().toStdString();
    return !reported.empty();
  }

  XDisplay x_;
  TempDir home_;
  std::unique_ptr<WindowManager> wm_;
};

// The title area openbox gives the window holds the whole title in its
// title font.
TEST_F(BoxesUnderWindowManagerTest, TitlesShowWhole) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what + ": " + c.title);
    Measures m;
    if (!Probe(c, m)) continue;
    EXPECT_GE(m.title_room, m.title_text);
  }
}

// Every box at least as large as its layout asks, every line of its text
// whole, centred on its window (a box without one lies on the screen
// whole), the frame within the screen.
TEST_F(BoxesUnderWindowManagerTest, BoxesShowWholeAndCentred) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Measures m;
    if (!Probe(c, m)) continue;
    EXPECT_GE(m.box.w, m.hint_w);
    EXPECT_GE(m.box.h, m.hint_h);
    EXPECT_TRUE(m.lines_whole);
    EXPECT_GE(m.frame.x, m.screen.x);
    EXPECT_GE(m.frame.y, m.screen.y);
    EXPECT_LE(m.frame.x + m.frame.w, m.screen.x + m.screen.w);
    EXPECT_LE(m.frame.y + m.frame.h, m.screen.y + m.screen.h);
    if (c.parent) {
      // Centred across; down, Qt places the box's window (not its frame)
      // around the centre, which puts the frame a title bar higher.
      EXPECT_NEAR(m.frame.CentreX(), m.parent.CentreX(), 4);
      EXPECT_NEAR(m.frame.CentreY(), m.parent.CentreY(), 40);
    }
  }
}

// The interface language switched while the program runs, then New Folder
// with the name of a folder that is there, again and again: each "exists"
// box comes up at its final size, wide enough for its title, centred on its
// window, as alike as the boxes of a program started in the language.
TEST_F(BoxesUnderWindowManagerTest, ExistsBoxesAfterALiveLanguageSwitchAreAllAlikeAndCentred) {
  constexpr int kShows = 20;
  for (const char* language : {"fr", "de", "cs"}) {
    SCOPED_TRACE(language);
    if (NewFolderTitle(language).empty()) continue;
    std::vector<Measures> shows;
    // A short path, so that the title is what the box's width is for.
    if (!Run({"switched", language, QString::number(kShows), "/c/New\nFile exists"}, shows)) continue;
    EXPECT_EQ(shows.size(), static_cast<std::size_t>(kShows));
    int wrong = 0;
    for (std::size_t i = 0; i < shows.size(); ++i) {
      SCOPED_TRACE("show " + std::to_string(i + 1));
      const Measures& m = shows[i];
      const Measures& first = shows.front();
      const bool right = m.title_room >= m.title_text && m.box.w >= m.hint_w && m.lines_whole &&
                         std::abs(m.frame.CentreX() - m.parent.CentreX()) <= 4 &&
                         std::abs(m.frame.CentreY() - m.parent.CentreY()) <= 40 && m.frame.x == first.frame.x &&
                         m.frame.y == first.frame.y && m.frame.w == first.frame.w && m.frame.h == first.frame.h;
      if (!right) {
        ++wrong;
        ADD_FAILURE() << "frame " << m.frame.x << "," << m.frame.y << " " << m.frame.w << "x" << m.frame.h
                      << " (first " << first.frame.x << "," << first.frame.y << " " << first.frame.w << "x"
                      << first.frame.h << "), title room " << m.title_room << " for " << m.title_text;
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << shows.size();
  }
}

}  // namespace
}  // namespace folivant::testing
