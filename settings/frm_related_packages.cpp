#include "settings/frm_related_packages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/text_scrambler.h"
#include "platform/web_page.h"
#include "settings/dialog_frame.h"
#include "settings/link_box.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The thumbnail extension's and the virtual PDF printer's pages are kept in
// the program's scrambled form (variant A); the download page of the
// outside tools is a plain address.
constexpr char kScrambledThumbnailExtensionPage[] =
    "423240561393346285153236363507290327567232504459100516417310438348358360312296354522132522444230537402210459324"
    "376384468294303528254309414248561360336456327364387";
constexpr char kOutsideToolsPage[] = "https://folivant.example.org/toolslinks";
constexpr char kScrambledPdfPrinterPage[] =
    "423240561393346285153236363507290327567232504459100516417310438348358360312296354522132522444230537402210447312"
    "346192510302327543270477453";

constexpr const char* kDescriptionKeys[3] = {"FRMPACK_CBXSHELLDESC", "FRMPACK_PDFTOHTMLDESC", "FRMPACK_PDFCREATOR"};

// A line edit keeps 2 pixels between its contents rectangle and the text on
// either side, and 1 more for the text cursor at the end.
constexpr int kLineEditTextMargins = 2 * 2 + 1;

// Makes `box` wide enough for its whole address in its present font and
// shows the address from its start: a line edit given a text puts its
// cursor, and so its view, at the end.
void ShowWholeAddress(QLineEdit& box) {
  const QMargins text = box.textMargins();
  const QMargins contents = box.contentsMargins();
  box.setMinimumWidth(box.fontMetrics().horizontalAdvance(box.text()) + kLineEditTextMargins + text.left() +
                      text.right() + contents.left() + contents.right());
  box.setCursorPosition(0);
}

}  // namespace

std::array<std::string, 3> RelatedToolPages() {
  return {UnscrambleTextAOrError(kScrambledThumbnailExtensionPage), kOutsideToolsPage,
          UnscrambleTextAOrError(kScrambledPdfPrinterPage)};
}

frmRelatedPackages::frmRelatedPackages(QWidget* owner) : QDialog(owner) {
  setObjectName("frmRelatedPackages");
  SetFixedDialogFrame(*this);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    lblDesc[i] = new QLabel(this);
    lblDesc[i]->setObjectName(QStringLiteral("lblDesc%1").arg(i + 1));
    lblDesc[i]->setWordWrap(true);
    const std::string box_name = "lblweb" + std::to_string(i + 1);
    lblweb[i] = MakeLinkBox(this, box_name.c_str(), true);
    layout->addWidget(lblDesc[i]);
    layout->addWidget(lblweb[i]);
    // Each box opens exactly the address it shows.
    QLineEdit* box = lblweb[i];
    OnClick(box, [box] { platform::OpenWebPage(box->text().toStdString()); });
  }
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  layout->addWidget(cmdAceptar, 0, Qt::AlignRight);
  setMinimumWidth(460);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  installEventFilter(this);

  setWindowIcon(!QApplication::windowIcon().isNull() || owner == nullptr ? QApplication::windowIcon()
                                                                         : owner->windowIcon());
  RegisterLoadedWindow(this);
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  const std::array<std::string, 3> pages = RelatedToolPages();
  for (int i = 0; i < 3; ++i) {
    lblweb[i]->setText(QString::fromStdString(pages[i]));
    ShowWholeAddress(*lblweb[i]);
  }
}

frmRelatedPackages::~frmRelatedPackages() { UnregisterLoadedWindow(this); }

void frmRelatedPackages::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRMPACK"));
  for (int i = 0; i < 3; ++i) lblDesc[i]->setText(CatalogueText(kDescriptionKeys[i]));
  cmdAceptar->setText(CatalogueText("CLOSE"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
  // A new font measures the addresses anew.
  for (QLineEdit* box : lblweb) ShowWholeAddress(*box);
}

bool frmRelatedPackages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && CloseKey(*static_cast<QKeyEvent*>(event), [this] { accept(); })) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowRelatedToolsDialog(QWidget& owner) {
  QPointer<frmRelatedPackages> dialog = new frmRelatedPackages(&owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
