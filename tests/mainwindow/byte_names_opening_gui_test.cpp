// Documents whose file or folder names are bytes that are not UTF-8, as a
// file system holds them, reach the viewer by every road a reader takes: the
// command line of a start, the hand-off of a second start, the recent-file
// menu, a drop on the window and the previous and next container of a
// folder so named. Through the real main window offscreen, the real opening
// engine and back-ends, the program's own start-up procedure and hand-off
// receiver: each road opens the document named by the exact bytes, with all
// its pages, and page 1 shows its own colour. A road that loses the bytes
// names nothing (the open fails) or names another file (the colour is
// wrong).
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QVariant>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "program/main_window_wiring.h"
#include "app/manage_files.h"
#include "app/startup.h"
#include "containers/engine_document_opening.h"
#include "imaging/page_cache.h"
#include "mainwindow/frm_pdf.h"
#include "mainwindow/main_window_start.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/posted_events.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
using platform::GetFolderPartOrPath;

namespace {

using namespace std::chrono_literals;
using platform::ScopedMessageBoxAnswerer;

// The names of the table: bytes of other code pages, bytes no encoding
// makes, and a valid UTF-8 name beside them, which must open as it always
// did.
struct ByteName {
  const char* label;
  std::string bytes;
};

const std::vector<ByteName>& Names() {
  static const std::vector<ByteName> names = {
      {"Latin-1", "caf\xE9"},
      {"CP437", "\x82t\x82"},
      {"Shift-JIS", "\x93\xFA\x96\x7B"},
      {"lone continuation byte", "a\x80z"},
      {"overlong sequence", "\xC0\xAF"},
      {"UTF-8", "caf\xC3\xA9"},
  };
  return names;
}

enum class Kind { kCbz, kCbr, kCba, kCb7, kPdf, kPicture, kPictureFolder };

const char* KindLabel(Kind kind) {
  switch (kind) {
    case Kind::kCbz: return "cbz";
    case Kind::kCbr: return "cbr";
    case Kind::kCba: return "cba";
    case Kind::kCb7: return "cb7";
    case Kind::kPdf: return "pdf";
    case Kind::kPicture: return "picture";
    case Kind::kPictureFolder: return "folder";
  }
  return "";
}

bool IsContainer(Kind kind) { return kind == Kind::kCbz || kind == Kind::kCbr || kind == Kind::kCba || kind == Kind::kCb7; }

// The previous and next container steps list .cbz, .cbr and .cba files.
bool IsNeighbour(Kind kind) { return kind == Kind::kCbz || kind == Kind::kCbr || kind == Kind::kCba; }

// A PDF of one 8 x 8 picture per page, each of one colour, which the
// converter writes out as it is.
std::string OneColourPdf(const std::vector<QRgb>& colours) {
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t p = 0; p < colours.size(); ++p) kids += std::to_string(3 + 3 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(colours.size()) + " >>");
  for (std::size_t p = 0; p < colours.size(); ++p) {
    const std::size_t page = 3 + 3 * p;
    const std::string content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " +
                      std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    std::string pixels;
    for (int i = 0; i < 64; ++i) {
      pixels += static_cast<char>(qRed(colours[p]));
      pixels += static_cast<char>(qGreen(colours[p]));
      pixels += static_cast<char>(qBlue(colours[p]));
    }
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Length " +
                      std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
  }
  return testing::PdfFromObjects(objects);
}

// "file://" and the path %-escaped as a URL carries it: every byte but the
// unreserved ones and "/".
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      url += c;
    } else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      url += escape;
    }
  }
  return url;
}

// A drag's data as the desktop hands it to the program: the text/uri-list
// bytes as the source sent them. (QMimeData::setData would parse the list
// into URLs at once, reading its bytes as UTF-8.)
class DesktopUriList final : public QMimeData {
 public:
  explicit DesktopUriList(std::string bytes) : bytes_(std::move(bytes)) {}
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
  bool hasFormat(const QString& type) const override { return type == QStringLiteral("text/uri-list"); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type != QStringLiteral("text/uri-list")) return {};
    return QByteArray::fromStdString(bytes_);
  }

 private:
  std::string bytes_;
};

// Drags `uri_list` onto the page view and drops it there; true when the
// window took the drag.
bool DragAndDrop(QWidget* target, const std::string& uri_list) {
  DesktopUriList data(uri_list);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted();
}

// One document of the table.
struct Document {
  std::string path;
  // The pages' paths, for loose pictures.
  std::vector<std::string> pictures;
  int page_count = 2;
  QRgb colour = 0;  // of page 1
};

// The start-up procedure of a launch with one argument, on the program's
// own steps where they concern the path: the arguments as the C runtime
// gives them, the working folder, the hand-off to the instance that runs
// (when `handoff_to` is not 0) and the document calls the program installs.
class LaunchSteps final : public StartupSteps {
 public:
  LaunchSteps(std::string working_folder, DocumentOpening& documents, const ConfigLineArray& lines,
              WindowHandle handoff_to)
      : working_folder_(std::move(working_folder)), documents_(documents), lines_(lines), handoff_to_(handoff_to) {}

  void StartPreExtractionChild(const PreExtractArguments&) override {}
  bool IsAnotherInstanceRunning() override { return handoff_to_ != 0; }
  void SweepStaleWorkFolders() override {}
  WindowHandle GetRunningInstanceWindow() override { return handoff_to_; }
  std::string WorkingFolder() override { return working_folder_; }
  HandoffResult SendPathToRunningInstance(WindowHandle handle, const std::string& path) override {
    return folivant::SendPathToRunningInstance(handle, path);
  }
  void PauseWithEvents(float) override {}
  void LoadResourceWindow() override {}
  void BeginRun() override {}
  void LoadConfiguration() override {}
  const ConfigLineArray& ConfigLines() override { return lines_; }
  void LoadRememberedLists() override {}
  void CreateRunWorkFolder() override {}
  void ScheduleStaleTemporaryCleanUp() override {}
  void StartGdiPlus() override {}
  bool PathExists(const std::string& path) override { return folivant::PathExists(path); }
  int GetRememberedPage(const std::string& path) override { return documents_.GetRememberedPage(path); }
  void ShowSplashWindow() override {}
  void ShowMainWindow() override {}
  void YieldToEvents() override {
    if (handoff_to_ == 0) QCoreApplication::processEvents();
  }
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode, int page,
                    bool append) override {
    // A launch that hands over never opens a document itself.
    if (handoff_to_ != 0) return;
    documents_.OpenDocument(path, from_this_window, bring_to_front, image_mode, page, append);
  }
  void RemindNewVersion() override {}

 private:
  std::string working_folder_;
  DocumentOpening& documents_;
  const ConfigLineArray& lines_;
  WindowHandle handoff_to_;
};

// Runs the start-up procedure as `program argument` would.
StartupOutcome Launch(const std::string& argument, LaunchSteps& steps) {
  std::string program = "folivant";
  std::string copy = argument;
  char* argv[] = {program.data(), copy.data(), nullptr};
  return RunStartup(CommandArguments(2, argv), steps);
}

constexpr WindowHandle kReceivingHandle = 24681;

class ByteNamesTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgUseComplexPdfConverter] = "0";
    GetRunFolders().PdfPageFolder.clear();
    ShowForReading();
    // The PDF import window is closed as soon as its run has ended.
    pdf_closer_.setInterval(5);
    QObject::connect(&pdf_closer_, &QTimer::timeout, [] {
      auto* dialog = qobject_cast<frmPDF*>(QApplication::activeModalWidget());
      if (dialog != nullptr && dialog->cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CLOSE")) {
        QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
      }
    });
    pdf_closer_.start();
    documents_ = std::make_unique<EngineDocumentOpening>(
        EngineDocumentOpening::Parts{engine.get(), &harness.store, &lists_, {}});
    wiring_ = std::make_unique<ProgramMainWindowServices>(*documents_, kReceivingHandle);
    wiring_->HookWindows(*window);
    ASSERT_TRUE(wiring_->Hook() != nullptr && wiring_->Hook()->IsTakingHandoffs());
  }

  void TearDown() override {
    pdf_closer_.stop();
    if (window != nullptr && wiring_) wiring_->UnhookWindows(*window);
    GetRunFolders().PdfPageFolder.clear();
    RealOpeningTest::TearDown();
  }

  static QRgb ColourOf(Kind kind, std::size_t name, int page) {
    return qRgb(30 + 30 * static_cast<int>(kind), 20 + 35 * static_cast<int>(name), page == 1 ? 60 : 200);
  }

  // Makes the document of `kind` named `name` (the table's `index`th)
  // in a folder so named: library/<kind>-<name>/<name>.<extension>, for
  // a folder of pictures library/<kind>-<name>/<name>/ with the pages
  // <name>1.png and <name>2.png. Made under plain names, then renamed with
  // the bytes, as the tools that make them take their names as text.
  Document Make(Kind kind, const std::string& name, std::size_t index) {
    const std::string folder = library.File(std::string(KindLabel(kind)) + "-" + name);
    std::filesystem::create_directory(folder);
    const QRgb first = ColourOf(kind, index, 1);
    const QRgb second = ColourOf(kind, index, 2);
    const testing::PageFiles pages = {{"p1.png", testing::PlainPngPage(24, 16, first)},
                                      {"p2.png", testing::PlainPngPage(24, 16, second)}};
    Document document;
    document.colour = first;
    const std::string plain = staging.File("made-" + std::to_string(made_++));
    switch (kind) {
      case Kind::kCbz:
        document.path = folder + "/" + name + ".cbz";
        EXPECT_TRUE(testing::MakeZip(plain, pages));
        break;
      case Kind::kCbr: {
        document.path = folder + "/" + name + ".cbr";
        std::vector<testing::Rar5Member> members;
        for (const auto& [page, bytes] : pages) members.push_back(testing::Rar5Member::File(page, bytes));
        testing::WriteBytes(plain, testing::WriteRar5Archive(members, {}));
        break;
      }
      case Kind::kCba:
        document.path = folder + "/" + name + ".cba";
        testing::WriteBytes(plain, testing::BuildAce({{pages[0].first, pages[0].second},
                                                      {pages[1].first, pages[1].second}}));
        break;
      case Kind::kCb7:
        document.path = folder + "/" + name + ".cb7";
        EXPECT_TRUE(testing::MakeSevenZip(plain + ".7z", plain + ".d", pages));
        std::filesystem::rename(plain + ".7z", plain);
        break;
      case Kind::kPdf:
        document.path = folder + "/" + name + ".pdf";
        testing::WriteBytes(plain, OneColourPdf({first, second}));
        break;
      case Kind::kPicture:
        document.path = folder + "/" + name + ".png";
        document.pictures = {document.path};
        document.page_count = 1;
        testing::WriteBytes(plain, pages[0].second);
        break;
      case Kind::kPictureFolder:
        document.path = folder + "/" + name;
        std::filesystem::create_directory(plain);
        for (int page = 1; page <= 2; ++page) {
          const std::string picture = name + std::to_string(page) + ".png";
          testing::WriteBytes(plain + "/" + picture, pages[static_cast<std::size_t>(page - 1)].second);
          document.pictures.push_back(document.path + "/" + picture);
        }
        break;
    }
    std::filesystem::rename(plain, document.path);
    return document;
  }

  // Page 1 as the page loader decoded it for the view: its colour at
  // (5, 5), once it is `expected` or the wait is over.
  std::optional<QRgb> PageOneColour(QRgb expected) {
    std::optional<QRgb> seen;
    for (int round = 0; round < 500; ++round) {
      if (CurrentPage == 1 && !GetViewerGlobals().PageChangeBusy && !window->timerVerImagEncoladas->isActive()) {
        for (const PictureCache& slot : PageCache()) {
          if (slot.mPagNumber != 1 || slot.mPictureData.isNull()) continue;
          seen = slot.mPictureData.pixel(5, 5) & 0xFFFFFFu;
          if (*seen == (expected & 0xFFFFFFu)) return seen;
        }
      }
      QTest::qWait(10);
    }
    return seen;
  }

  void ExpectOpened(Kind kind, const Document& document, const ScopedMessageBoxAnswerer& boxes) {
    // A picture from outside is shown by the queued-display timer: the
    // page is waited for first.
    EXPECT_EQ(PageOneColour(document.colour), document.colour & 0xFFFFFFu) << "page 1 is not the document's own";
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    if (IsContainer(kind)) {
      EXPECT_EQ(DocumentKind, kDocumentContainer);
      EXPECT_EQ(pages.Tag(), document.path);
    } else if (kind == Kind::kPdf) {
      EXPECT_EQ(DocumentKind, kDocumentPdf);
      EXPECT_EQ(*state.OpenPdfPath, document.path);
    } else {
      EXPECT_EQ(DocumentKind, kDocumentImages);
      EXPECT_EQ(pages.Items(), document.pictures);
    }
    EXPECT_EQ(pages.ListCount(), document.page_count);
  }

  // What a start leaves for the next road: no document on view, so that a
  // launch's document is taken by this window and a dropped picture is not
  // added to pictures on view.
  void Home() {
    opening->CloseDocument();
    QApplication::processEvents();
  }

  // `folivant <relative name>` started in the library folder.
  void ByCommandLine(const Document& document) {
    LaunchSteps steps(library.path(), *documents_, harness.store.ConfigLines, 0);
    const std::string relative = document.path.substr(library.path().size() + 1);
    EXPECT_EQ(Launch(relative, steps), StartupOutcome::kViewer);
  }

  // A second start with the document's path hands it over to this window's
  // receiver, which opens it while the start waits for its answer.
  void ByHandoff(const Document& document) {
    const std::string root = library.path();
    const std::string relative = document.path.substr(root.size() + 1);
    auto launch = std::async(std::launch::async, [this, root, relative] {
      LaunchSteps steps(root, *documents_, harness.store.ConfigLines, kReceivingHandle);
      return Launch(relative, steps);
    });
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (launch.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < give_up) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    ASSERT_EQ(launch.wait_for(0ms), std::future_status::ready) << "the second start hangs";
    EXPECT_EQ(launch.get(), StartupOutcome::kHandedOver);
  }

  // The recent-file menu: the item shows the name as text, U+FFFD for its
  // bytes that are not UTF-8; choosing it opens the path it stands for.
  void ByRecentFile(const Document& document) {
    int index = -1;
    for (int i = 0; i < 10; ++i) {
      if (harness.store.ConfigLines[CfgRecentFile1 + i] == document.path) index = i;
    }
    ASSERT_GE(index, 0) << "not among the recent files";
    QAction* item = window->Item("MenuReciente", index);
    EXPECT_EQ(item->text(), QString::fromStdString(RecentItemCaption(document.path)));
    item->trigger();
  }

  // A drag of the document's URL dropped on the page.
  void ByDrop(const Document& document) {
    EXPECT_TRUE(DragAndDrop(window->ImageVisible, FileUrl(document.path) + "\r\n"));
  }

  // Ctrl+N or Ctrl+B from the other container of the document's folder.
  void ByNeighbour(const Document& document, bool next) {
    const std::string start = GetFolderPartOrPath(document.path) + "start.cbz";
    if (!PathExists(start)) {
      ASSERT_TRUE(testing::MakeZip(staging.File("start.cbz"), {{"s.png", testing::PlainPngPage(24, 16, qRgb(9, 9, 9))}}));
      std::filesystem::rename(staging.File("start.cbz"), start);
    }
    {
      ScopedMessageBoxAnswerer boxes;
      Open(start);
      ASSERT_EQ(pages.Tag(), start);
    }
    QTest::keyClick(window, next ? Qt::Key_N : Qt::Key_B, Qt::ControlModifier);
  }

  using Road = std::function<void(const Document&)>;

  // Every road for the documents of `kind`, one of each name.
  void RunTable(Kind kind) {
    if (kind == Kind::kCb7 && QStandardPaths::findExecutable("7zz").isEmpty()) {
      GTEST_SKIP() << "7zz (package 7zip) is not installed";
    }
    if (kind == Kind::kPdf && QStandardPaths::findExecutable("pdftohtml").isEmpty()) {
      GTEST_SKIP() << "pdftohtml (package poppler-utils) is not installed";
    }
    std::vector<std::pair<const char*, Road>> roads = {
        {"command line", [this](const Document& d) { ByCommandLine(d); }},
        {"hand-off", [this](const Document& d) { ByHandoff(d); }},
        {"drop", [this](const Document& d) { ByDrop(d); }},
        {"recent file", [this](const Document& d) { ByRecentFile(d); }},
    };
    if (IsNeighbour(kind)) {
      roads.emplace_back("next container", [this](const Document& d) { ByNeighbour(d, true); });
      roads.emplace_back("previous container", [this](const Document& d) { ByNeighbour(d, false); });
    }
    for (std::size_t n = 0; n < Names().size(); ++n) {
      const Document document = Make(kind, Names()[n].bytes, n);
      for (const auto& [road, take] : roads) {
        SCOPED_TRACE(std::string(KindLabel(kind)) + " named " + Names()[n].label + " by " + road);
        Home();
        ScopedMessageBoxAnswerer boxes;
        take(document);
        ExpectOpened(kind, document, boxes);
      }
    }
  }

  // A one-page comic of `colour` at `path`.
  void MakeComic(const std::string& path, QRgb colour) {
    const std::string plain = staging.File("made-" + std::to_string(made_++));
    ASSERT_TRUE(testing::MakeZip(plain, {{"p1.png", testing::PlainPngPage(24, 16, colour)}}));
    std::filesystem::rename(plain, path);
  }

  // The container on view and the colour of its page 1.
  std::pair<std::string, std::optional<QRgb>> Shown(QRgb expected) {
    return {pages.Tag(), PageOneColour(expected)};
  }

  testing::TempDir library;
  int made_ = 0;
  QTimer pdf_closer_;
  RememberedLists lists_;
  // The program's document calls over the engine, and its main-window
  // wiring with the hand-off receiver.
  std::unique_ptr<EngineDocumentOpening> documents_;
  std::unique_ptr<ProgramMainWindowServices> wiring_;
};

class ByteNamesOpeningTest : public ByteNamesTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ByteNamesOpeningTest, EveryRoadOpensTheDocumentItsBytesName) { RunTable(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Kinds, ByteNamesOpeningTest,
                         ::testing::Values(Kind::kCbz, Kind::kCbr, Kind::kCba, Kind::kCb7, Kind::kPdf, Kind::kPicture,
                                           Kind::kPictureFolder),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(KindLabel(info.param)); });

constexpr QRgb kRed = qRgb(230, 20, 20);
constexpr QRgb kGreen = qRgb(20, 200, 40);
constexpr QRgb kBlue = qRgb(20, 40, 220);

// "caf\xE9" shows as "caf\uFFFD", which is also the text of the valid UTF-8
// name "caf\xEF\xBF\xBD": a road that goes through the text opens the
// wrong one of the two.
const std::string kLatin1 = "caf\xE9";
const std::string kLookAlike = "caf\xEF\xBF\xBD";

// The next container steps to each of two neighbours whose names show
// alike, in turn, and each shows its own page; the previous container
// steps back through them.
TEST_F(ByteNamesTest, NeighboursWhoseNamesShowAlikeOpenInTurn) {
  const std::string shelf = library.File("shelf");
  std::filesystem::create_directory(shelf);
  MakeComic(shelf + "/vol2.cbz", kBlue);
  MakeComic(shelf + "/vol3\xE9.cbz", kRed);
  MakeComic(shelf + "/vol3" + "\xEF\xBF\xBD.cbz", kGreen);
  Open(shelf + "/vol2.cbz");
  ASSERT_EQ(Shown(kBlue), std::make_pair(shelf + "/vol2.cbz", std::optional<QRgb>(kBlue & 0xFFFFFFu)));
  struct Step {
    bool next;
    std::string opened;
    QRgb colour;
  };
  const Step steps[] = {{true, "vol3\xE9.cbz", kRed},          {true, "vol3\xEF\xBF\xBD.cbz", kGreen},
                        {true, "vol2.cbz", kBlue},              {false, "vol3\xEF\xBF\xBD.cbz", kGreen},
                        {false, "vol3\xE9.cbz", kRed}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.next ? "Ctrl+N to " : "Ctrl+B to ") + step.opened);
    ScopedMessageBoxAnswerer boxes;
    QTest::keyClick(window, step.next ? Qt::Key_N : Qt::Key_B, Qt::ControlModifier);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    EXPECT_EQ(Shown(step.colour), std::make_pair(shelf + "/" + step.opened, std::optional<QRgb>(step.colour & 0xFFFFFFu)));
  }
}

// A valid name whose text would not give it back: "\xEF\xBB\xBFvol2.cbz"
// starts with a byte-order mark, which Qt's own decoding drops, so its text
// can read as "vol2.cbz". The next container from vol1.cbz opens each of
// the three once, each showing its own page, and comes round to vol1.cbz.
TEST_F(ByteNamesTest, NextContainerPastAByteOrderMarkLookAlikeOpensEachOnce) {
  const std::string shelf = library.File("marks");
  std::filesystem::create_directory(shelf);
  const std::string marked = "\xEF\xBB\xBFvol2.cbz";
  const std::map<std::string, QRgb> colours = {{"vol1.cbz", kBlue}, {"vol2.cbz", kRed}, {marked, kGreen}};
  for (const auto& [name, colour] : colours) MakeComic(shelf + "/" + name, colour);
  Open(shelf + "/vol1.cbz");
  ASSERT_EQ(Shown(kBlue), std::make_pair(shelf + "/vol1.cbz", std::optional<QRgb>(kBlue & 0xFFFFFFu)));
  std::map<std::string, int> opened;
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE("Ctrl+N number " + std::to_string(step));
    ScopedMessageBoxAnswerer boxes;
    const std::string before = pages.Tag();
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    const std::string tag = pages.Tag();
    ASSERT_NE(tag, before) << "the step opened another container";
    const std::string name = tag.substr(shelf.size() + 1);
    const auto colour = colours.find(name);
    ASSERT_NE(colour, colours.end()) << name;
    EXPECT_EQ(PageOneColour(colour->second), std::optional<QRgb>(colour->second & 0xFFFFFFu)) << name;
    ++opened[name];
  }
  EXPECT_EQ(opened, (std::map<std::string, int>{{"vol1.cbz", 1}, {"vol2.cbz", 1}, {marked, 1}}));
  EXPECT_EQ(pages.Tag(), shelf + "/vol1.cbz") << "round to the first";
}

// A drop names the file by the bytes of its URL: %-escaped as URLs are
// meant to be sent, or as raw bytes as some sources send them; never by
// the text they show, which names the look-alike.
TEST_F(ByteNamesTest, ADropOpensTheFileItsUrlBytesNameBesideALookAlike) {
  const std::string latin1 = library.File(kLatin1 + ".cbz");
  const std::string look_alike = library.File(kLookAlike + ".cbz");
  MakeComic(latin1, kRed);
  MakeComic(look_alike, kGreen);
  struct Case {
    const char* label;
    std::string uri_list;
    std::string opened;
    QRgb colour;
  };
  const Case cases[] = {
      {"escaped", FileUrl(latin1) + "\r\n", latin1, kRed},
      {"raw bytes", "file://" + latin1 + "\r\n", latin1, kRed},
      {"look-alike escaped", FileUrl(look_alike) + "\r\n", look_alike, kGreen},
      {"look-alike raw", "file://" + look_alike + "\n", look_alike, kGreen},
      {"behind a comment line", "# dragged\r\n" + FileUrl(latin1) + "\r\n", latin1, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Home();
    ScopedMessageBoxAnswerer boxes;
    EXPECT_TRUE(DragAndDrop(window->ImageVisible, c.uri_list));
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    EXPECT_EQ(Shown(c.colour), std::make_pair(c.opened, std::optional<QRgb>(c.colour & 0xFFFFFFu)));
  }
}

// A URL whose path holds "%00" names no file: a NUL ends no name a file
// system holds. The drag is refused and nothing opens, though the bytes in
// front of the NUL name a folder of pictures or a picture in one.
TEST_F(ByteNamesTest, ADroppedUrlHoldingANulOpensNothing) {
  std::filesystem::create_directory(library.File("caf"));
  testing::WriteBytes(library.File("caf/p.png"), testing::PlainPngPage(24, 16, kRed));
  const std::string folder_url = FileUrl(library.path());
  const struct {
    const char* label;
    std::string uri_list;
  } cases[] = {
      {"in the name", folder_url + "/caf%00x.jpg\r\n"},
      {"at the end", folder_url + "/caf%00\r\n"},
      {"in a folder's name", folder_url + "/caf%00x/p.png\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Home();
    ScopedMessageBoxAnswerer boxes;
    EXPECT_FALSE(DragAndDrop(window->ImageVisible, c.uri_list));
    // Whatever the drop set going has run.
    ASSERT_TRUE(testing::RunEventsPostedSoFar());
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
  }
}

// Two recent files whose names show alike: their items read the same, and
// each opens its own file.
TEST_F(ByteNamesTest, RecentFilesWhoseNamesShowAlikeOpenTheirOwnFiles) {
  const std::string latin1 = library.File(kLatin1 + ".cbz");
  const std::string look_alike = library.File(kLookAlike + ".cbz");
  MakeComic(latin1, kRed);
  MakeComic(look_alike, kGreen);
  Open(latin1);
  Open(look_alike);
  Home();
  ASSERT_EQ(harness.store.ConfigLines[CfgRecentFile1], look_alike);
  ASSERT_EQ(harness.store.ConfigLines[CfgRecentFile1 + 1], latin1);
  EXPECT_EQ(harness.FileLines()[CfgRecentFile1 + 1], latin1) << "the configuration file keeps the bytes";
  EXPECT_EQ(window->Item("MenuReciente", 0)->text(), QString::fromUtf8("caf\xEF\xBF\xBD.cbz"));
  EXPECT_EQ(window->Item("MenuReciente", 1)->text(), window->Item("MenuReciente", 0)->text());
  for (const auto& [path, colour] : {std::make_pair(latin1, kRed), std::make_pair(look_alike, kGreen)}) {
    SCOPED_TRACE(path);
    Home();
    int index = -1;
    for (int i = 0; i < 10; ++i) {
      if (harness.store.ConfigLines[CfgRecentFile1 + i] == path) index = i;
    }
    ASSERT_GE(index, 0);
    ScopedMessageBoxAnswerer boxes;
    window->Item("MenuReciente", index)->trigger();
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    EXPECT_EQ(Shown(colour), std::make_pair(path, std::optional<QRgb>(colour & 0xFFFFFFu)));
  }
}

}  // namespace
}  // namespace folivant
