// frmAbout and frmRelatedPackages offscreen: their texts, the links they
// open through a recording opener (the product page in the interface
// language, the social-network page from its heading and picture, each
// tool's link exactly as shown), and closing on Esc and Enter.
#include "settings/frm_about.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/product_web_address.h"
#include "platform/web_page.h"
#include "settings/frm_related_packages.h"
#include "settings/web_links.h"
#include "text/language.h"

namespace folivant {
namespace {

// Opens the about box and the related tools window, clicks or types into their controls, and
// compares the addresses they ask to open with the expected ones. The fixture's recorder collects
// those addresses in click order for the length of a test. The interface language is shared state,
// so it is set to 0 before and after each test, and a test that needs another language selects it
// before opening a window. Other tests measure the drawn link text and run the windows modally.
void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }

  template <typename W>
  std::unique_ptr<W> Open() {
    // The dialog has both a Qt parent and a unique_ptr. That works because the test's local
    // pointer goes before the fixture's owner: the dialog then leaves its parent's list, and is
    // not deleted a second time.
    auto dialog = std::make_unique<W>(&owner);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  QWidget owner;
  platform::ScopedWebPageRecorder opened;
};

TEST_F(AboutTest, TheAboutBoxShowsItsTextsAndOpensItsLinks) {
  auto about = Open<frmAbout>();
  EXPECT_EQ(about->Label2->text(), "Folivant v2.31 r01");
  EXPECT_TRUE(about->Label5->text().endsWith("  06-2014"));
  EXPECT_EQ(about->windowTitle().toStdString(), LanguageCatalogue().GetString("FRM1_MENU_ABOUT"));
  EXPECT_EQ(about->Label3->text().toStdString(), LanguageCatalogue().GetString("FRM4_DESCRIPTION2"));
  EXPECT_EQ(about->label6->text().toStdString(), ProductWebAddress());
  EXPECT_EQ(about->label7->text().toStdString(), AboutMailAddress());
  // The comparison above would also hold if both sides were "ERROR", so that text is ruled out
  // separately.
  EXPECT_NE(AboutMailAddress(), "ERROR");
  EXPECT_TRUE(about->label6->isReadOnly());
  EXPECT_EQ(about->label6->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_NE(about->label7->cursor().shape(), Qt::PointingHandCursor) << "the mail address is no link";

  Click(about->Label2);
  Click(about->label6);
  Click(about->Label8);
  Click(about->imageFacebook);
  Click(about->label7);
  Click(about->lblFacebook);
  // Six clicks must leave exactly these four addresses in this order, so a control without a link,
  // such as label7, may add nothing.
  EXPECT_EQ(opened.opened(), (std::vector<std::string>{ProductWebAddress(), ProductWebAddress(),
                                                       AboutSocialNetworkPage(), AboutSocialNetworkPage()}));
}

TEST_F(AboutTest, InSpanishTheLinksOpenTheSpanishPageThoughTheBoxShowsTheOther) {
  LanguageCatalogue().SetLanguageSelected(1);
  auto about = Open<frmAbout>();
  EXPECT_EQ(about->label6->text().toStdString(), ProductWebAddress());
  Click(about->label6);
  Click(about->Label2);
  EXPECT_EQ(opened.opened(), (std::vector<std::string>{ProductWebPageFor(1), ProductWebPageFor(1)}));
  // Without this difference the test could not tell opening the language's own page from opening
  // the address shown in the box.
  EXPECT_NE(ProductWebPageFor(1), ProductWebAddress());
}

TEST_F(AboutTest, TheRelatedToolsOpenExactlyTheAddressesTheyShow) {
  auto tools = Open<frmRelatedPackages>();
  EXPECT_EQ(tools->windowTitle().toStdString(), LanguageCatalogue().GetString("FRMPACK"));
  EXPECT_EQ(tools->cmdAceptar->text().toStdString(), LanguageCatalogue().GetString("CLOSE"));
  std::vector<std::string> shown;
  for (QLineEdit* link : tools->lblweb) {
    shown.push_back(link->text().toStdString());
    Click(link);
  }
  // Equal lists mean that each click opened one address, the one shown in its own box, in the same
  // order.
  EXPECT_EQ(opened.opened(), shown);
  const std::array<std::string, 3> pages = RelatedToolPages();
  EXPECT_EQ(shown, std::vector<std::string>(pages.begin(), pages.end()));
  for (const std::string& page : shown) EXPECT_TRUE(platform::IsWebAddress(page)) << page;
  QTest::mouseClick(tools->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(tools->isVisible());
}

// The columns of `box` as drawn that hold its blue link text (underline
// included): first and last, or -1 and -1 when none does.
std::pair<int, int> DrawnTextColumns(QLineEdit& box) {
  // Works on the rendered widget rather than its text, so anything cut off by the box is missing
  // here too.
  const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      // Pure blue (0, 0, 255) counts; white fails on red and green, black on blue. A pale edge
      // pixel such as (128, 128, 255) is left out as well.
      if (c.blue() > 150 && c.red() < 110 && c.green() < 110) {
        if (first < 0) first = x;
        last = x;
        // One matching pixel is enough for a column. Columns are visited from left to right, so
        // `last` ends at the rightmost match.
        break;
      }
    }
  }
  return {first, last};
}

TEST_F(AboutTest, TheRelatedToolsShowEachWholeAddressFromItsStart) {
  auto tools = Open<frmRelatedPackages>();
  for (const char* name : {"lblweb1", "lblweb2", "lblweb3"}) {
    SCOPED_TRACE(name);
    auto* box = tools->findChild<QLineEdit*>(name);
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->text().isEmpty());
    // A line edit scrolls to keep its cursor in view, so position 0 keeps the start of a long
    // address visible.
    EXPECT_EQ(box->cursorPosition(), 0);
    const int text_width = box->fontMetrics().horizontalAdvance(box->text());
    const auto [first, last] = DrawnTextColumns(*box);
    // Fatal, because the -1 for no text would pass the left margin check that follows.
    ASSERT_GE(first, 0) << "no link text drawn";
    // The text starts at the box's left margin and ends inside the box:
    // all of it is drawn.
    EXPECT_LE(first, 6);
    // The box's final column must stay free: in a box 300 px wide the text may reach column 298 at
    // most.
    EXPECT_LT(last, box->width() - 1);
    // Two pixels of slack allow for blank or faint edges: a text measured at 200 px must span at
    // least 198 columns.
    EXPECT_GE(last - first + 1, text_width - 2) << "box " << box->width() << " px, text " << text_width << " px";
    // The box lies inside the window.
    EXPECT_TRUE(tools->rect().contains(QRect(box->mapTo(tools.get(), QPoint(0, 0)), box->size())));
  }
}

TEST_F(AboutTest, EscAndEnterCloseBothWindows) {
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    auto about = Open<frmAbout>();
    // The key goes to a read-only box inside the window, so closing must work from there too.
    // Return is the main key and Enter the keypad's.
    QTest::keyClick(about->label6, key);
    EXPECT_FALSE(about->isVisible()) << key;
    auto tools = Open<frmRelatedPackages>();
    QTest::keyClick(tools->lblweb[1], key);
    EXPECT_FALSE(tools->isVisible()) << key;
  }
  EXPECT_TRUE(opened.opened().empty());
}

TEST_F(AboutTest, TheShowFunctionsRunTheWindowsModally) {
  int seen = 0;
  // Queued before the call below, which blocks until the window closes; the timer then fires
  // inside the modal window's own event loop.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    ++seen;
    about->close();
  });
  ShowAboutDialog(owner);
  QTimer::singleShot(0, [&] {
    auto* tools = qobject_cast<frmRelatedPackages*>(QApplication::activeModalWidget());
    ASSERT_NE(tools, nullptr);
    ++seen;
    QTest::mouseClick(tools->cmdAceptar, Qt::LeftButton);
  });
  ShowRelatedToolsDialog(owner);
  // Each callback counts only after finding the expected window type as the active modal one, so 2
  // means both were shown modally.
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace folivant
