// The language switch re-texts every loaded window, offscreen with real
// widgets: windows register when they load, are called in load order, and a
// window without Uploadlanguage, a failing one or a destroyed one does not
// keep the others in the old language.
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// A window shaped like the program's: it loads, registers, texts itself from
// the catalogue and re-texts itself when asked.
class TextedWindow : public QMainWindow {
  Q_OBJECT

 public:
  TextedWindow(CLanguage& catalogue, std::vector<std::string>& calls, const QString& name)
      : catalogue_(catalogue), calls_(calls) {
    setObjectName(name);
    file_menu_ = menuBar()->addMenu(QString());
    file_menu_->setObjectName("mnuArchivo");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    caption_ = new QLabel(central);
    caption_->setObjectName("lblCaption");
    layout->addWidget(caption_);
    spanish_ = new QPushButton("Español", central);
    spanish_->setObjectName("cmdSpanish");
    layout->addWidget(spanish_);
    setCentralWidget(central);
    connect(spanish_, &QPushButton::clicked, this, [this] { catalogue_.SetLanguageSelected(1); });
    RegisterLoadedWindow(this);
    Uploadlanguage();
  }

  Q_INVOKABLE void Uploadlanguage() {
    calls_.push_back(objectName().toStdString());
    if (on_upload) on_upload();
    file_menu_->setTitle(QString::fromStdString(catalogue_.GetString("FRM1_MENU_FILE")));
    caption_->setText(QString::fromStdString(catalogue_.GetString("FRMSTATS_8")));
  }

  std::function<void()> on_upload;

 private:
  CLanguage& catalogue_;
  std::vector<std::string>& calls_;
  QMenu* file_menu_;
  QLabel* caption_;
  QPushButton* spanish_;
};

// A window that loads and registers but has no Uploadlanguage, like the
// splash or the hidden resource window.
class PlainWindow : public QWidget {
 public:
  PlainWindow() {
    setObjectName("frmResources");
    RegisterLoadedWindow(this);
  }
};

QString MenuTitle(QMainWindow& window) { return window.findChild<QMenu*>("mnuArchivo")->title(); }
QString Caption(QWidget& window) { return window.findChild<QLabel*>("lblCaption")->text(); }

class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadedWindows().empty()) << "a window of an earlier test is still registered";
    catalogue.Init();
    catalogue.SetLanguageSelected(0);
  }
  void TearDown() override {
    for (const auto& window : LoadedWindows()) UnregisterLoadedWindow(window.data());
  }
  CLanguage catalogue;
  std::vector<std::string> calls;
};

TEST_F(LanguageSwitchTest, ClickRetextsEveryWindowInLoadOrderPastMissingAndFailingOnes) {
  TextedWindow first(catalogue, calls, "frmMain");
  PlainWindow without_method;
  TextedWindow failing(catalogue, calls, "frmPrint");
  failing.on_upload = [] { throw std::runtime_error("a control is gone"); };
  TextedWindow last(catalogue, calls, "frmSearch");
  first.show();
  ASSERT_EQ(MenuTitle(first), "File   ");
  calls.clear();

  QTest::mouseClick(first.findChild<QPushButton*>("cmdSpanish"), Qt::LeftButton);

  EXPECT_EQ(calls, (std::vector<std::string>{"frmMain", "frmPrint", "frmSearch"}));
  EXPECT_EQ(catalogue.GetLanguageSelected(), 1);
  EXPECT_EQ(MenuTitle(first), "Archivo");
  EXPECT_EQ(MenuTitle(last), "Archivo");
  EXPECT_EQ(Caption(last), QString::fromUtf8("Número de imágenes extraídas: "));
  EXPECT_EQ(MenuTitle(failing), "File   ") << "its method threw before re-texting";

  // Choosing the active language again calls nobody.
  calls.clear();
  QTest::mouseClick(first.findChild<QPushButton*>("cmdSpanish"), Qt::LeftButton);
  EXPECT_TRUE(calls.empty());

  // Back to English: every window is called again.
  catalogue.SetLanguageSelected(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"frmMain", "frmPrint", "frmSearch"}));
  EXPECT_EQ(MenuTitle(last), "File   ");
}

TEST_F(LanguageSwitchTest, WindowsThatLackAKeyShowTheMarker) {
  TextedWindow window(catalogue, calls, "frmMain");
  catalogue.SetLanguageSelected(3);  // Italian has no FRMSTATS_8
  EXPECT_EQ(MenuTitle(window), "File  ");
  EXPECT_EQ(Caption(window).toStdString(), CLanguage::GetNotFoundString());
  catalogue.SetLanguageSelected(9);  // no table: windows are still called
  EXPECT_EQ(MenuTitle(window).toStdString(), "*Error*");
  catalogue.SetLanguageSelected(0);
  EXPECT_EQ(MenuTitle(window), "File   ");
}

TEST_F(LanguageSwitchTest, NoCallsWhenTheIndexDoesNotChange) {
  TextedWindow window(catalogue, calls, "frmMain");
  catalogue.Init();
  calls.clear();
  catalogue.SetLanguageSelected(-1);
  EXPECT_TRUE(calls.empty());
  catalogue.SetLanguageSelected(0);  // -1 -> 0 is a change
  EXPECT_EQ(calls, (std::vector<std::string>{"frmMain"}));
}

TEST_F(LanguageSwitchTest, WindowsOpenedOrClosedDuringThePassAreHandledSafely) {
  std::unique_ptr<TextedWindow> opened_late;
  auto doomed = std::make_unique<TextedWindow>(catalogue, calls, "frmDoomed");
  auto gone = std::make_unique<TextedWindow>(catalogue, calls, "frmGone");
  TextedWindow opener(catalogue, calls, "frmOpener");
  TextedWindow closer(catalogue, calls, "frmCloser");
  // Registered after doomed: a window the opener loads in the middle of the
  // pass is not visited by it; the closer deletes a window not yet called.
  gone.reset();  // closed before the switch
  opener.on_upload = [&] {
    if (!opened_late) opened_late = std::make_unique<TextedWindow>(catalogue, calls, "frmLate");
  };
  TextedWindow* doomed_raw = doomed.get();
  closer.on_upload = [&] { doomed.reset(); };
  // Move doomed behind the closer in load order.
  UnregisterLoadedWindow(doomed_raw);
  RegisterLoadedWindow(doomed_raw);
  calls.clear();

  catalogue.SetLanguageSelected(2);

  EXPECT_EQ(calls, (std::vector<std::string>{"frmOpener", "frmLate", "frmCloser"}))
      << "frmLate appears once, from its own load; the deleted window is skipped";
  ASSERT_TRUE(opened_late);
  EXPECT_EQ(MenuTitle(*opened_late), "Arquivo") << "a window loaded later texts itself in the active language";
  EXPECT_EQ(LoadedWindows().size(), 3u);
}

}  // namespace
}  // namespace folivant

#include "language_gui_test.moc"
