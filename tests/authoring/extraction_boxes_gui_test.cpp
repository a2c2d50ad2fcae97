// The boxes of an extraction run as the progress window shows them: the
// question before a page replaces a file that is there, placed on the
// window, and what the run says when pages could not be written.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/extract_job_worker.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/page_extraction_commands.h"
#include "platform/fs_fault.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "tests/authoring/page_extraction_fixtures.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::PageFiles;
using testing::PagePicture;

constexpr int kEnglish = 0;
constexpr int kFrench = 4;

class ExtractionBoxesTest : public testing::ExtractionFixture {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(kEnglish); }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([] { return ExtractJobWorkersRunning() == 0; }, 20000));
    LanguageCatalogue().SetLanguageSelected(kEnglish);
  }

  static bool WaitForTheWorkers() {
    return QTest::qWaitFor([] { return ExtractJobWorkersRunning() == 0; }, 20000);
  }
};

// Where a box came up, and the window it belongs to then.
struct Placed {
  QRect box;
  QRect window;
};

// Every page of the run is there already: each "replace?" box comes up
// over the progress window, centred on it, in English and in French after
// a live switch of the language, whatever its text's width.
TEST_F(ExtractionBoxesTest, TheReplaceQuestionIsCentredOnTheWindowEveryTime) {
  constexpr int kShows = 20;
  PageFiles pages;
  for (int i = 1; i <= kShows; ++i) {
    pages.push_back({"page" + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7), i % 2 ? 'x' : 'W') + ".jpg",
                     PagePicture(i, "JPG", 8, 6)});
  }
  const ExtractPageList list = OpenContainer("Run.cbz", pages);
  for (const int language : {kEnglish, kFrench}) {
    SCOPED_TRACE(language == kEnglish ? "English" : "French");
    LanguageCatalogue().SetLanguageSelected(language);
    std::filesystem::remove_all(Dest());
    std::filesystem::create_directories(Dest());
    for (const auto& page : pages) std::ofstream(DestFile(page.first)) << "old";
    ExtractionJobState job;
    job.ExtractTargetFolder = Dest();
    StoreExtractJob(job, list, 1, kShows, false);

    std::vector<Placed> placed;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && box->isVisible()) {
        // Measured once the box stands as the event loop leaves it.
        if (box->property("measured").toBool()) return;
        box->setProperty("measured", true);
        QTimer::singleShot(50, box, [&placed, box] {
          placed.push_back({box->geometry(), box->parentWidget() ? box->parentWidget()->geometry() : QRect()});
          box->button(QMessageBox::No)->click();
        });
        return;
      }
      if (auto* window = qobject_cast<frmProgressExtract*>(modal); window && window->cmdAceptar->isEnabled()) {
        window->cmdAceptar->click();
      }
    });
    poll.start();
    ShowExtractProgressIfPending(nullptr, job, env, false);
    poll.stop();
    ASSERT_TRUE(WaitForTheWorkers());

    ASSERT_EQ(placed.size(), static_cast<std::size_t>(kShows));
    int wrong = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Placed& p = placed[i];
      const bool centred = std::abs(p.box.center().x() - p.window.center().x()) <= 1 &&
                           std::abs(p.box.center().y() - p.window.center().y()) <= 1;
      if (!centred) {
        ++wrong;
        ADD_FAILURE() << "show " << i + 1 << ": box " << p.box.x() << "," << p.box.y() << " " << p.box.width() << "x"
                      << p.box.height() << ", window " << p.window.x() << "," << p.window.y() << " "
                      << p.window.width() << "x" << p.window.height();
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << placed.size();
  }
}

// The destination is removed while the run goes on (as page 2 is put in
// place): the pages from then on are not written, each copy's box says
// why, and so does the window's result, in the interface language.
TEST_F(ExtractionBoxesTest, AFolderRemovedMeanwhileIsToldWithItsReason) {
  PageFiles pages;
  for (int i = 1; i <= 3; ++i) pages.push_back({"p0" + std::to_string(i) + ".jpg", PagePicture(i, "JPG", 8, 6)});
  const ExtractPageList list = OpenContainer("Run.cbz", pages);
  for (const int language : {kEnglish, kFrench}) {
    SCOPED_TRACE(language == kEnglish ? "English" : "French");
    LanguageCatalogue().SetLanguageSelected(language);
    std::filesystem::remove_all(Dest());
    std::filesystem::create_directories(Dest());
    ExtractionJobState job;
    job.ExtractTargetFolder = Dest();
    StoreExtractJob(job, list, 1, 3, false);
    const std::string second = DestFile("p02.jpg");
    const platform::ScopedFsFault removal([&](platform::FsOp op, const std::string& path) {
      if (op == platform::FsOp::Rename && path == second) std::filesystem::remove_all(Dest());
      return 0;
    });
    platform::ScopedMessageBoxAnswerer boxes;
    std::string result;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* window = qobject_cast<frmProgressExtract*>(QApplication::activeModalWidget());
      if (window == nullptr || !window->cmdAceptar->isEnabled()) return;
      result = window->lblProgress->text().toStdString();
      window->cmdAceptar->click();
    });
    poll.start();
    ShowExtractProgressIfPending(nullptr, job, env, false);
    poll.stop();
    ASSERT_TRUE(WaitForTheWorkers());

    const std::string why = platform::ReasonText(ENOENT);
    if (language == kFrench) {
      EXPECT_NE(why, "No such file or directory");
    }
    EXPECT_EQ(result, LanguageCatalogue().GetString("FRMPROGRESOEXTRAER_NOTALLCOPIED") + ": " + why + ".");
    EXPECT_EQ(usage.RunImagesExtracted, 1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const platform::MessageBoxRequest& box : boxes.shown()) {
      EXPECT_NE(box.text.find(": " + why + "."), std::string::npos) << box.text;
    }
    usage.RunImagesExtracted = 0;
  }
}

}  // namespace
}  // namespace folivant
