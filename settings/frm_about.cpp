/*
 * Builds the modal about window and closes it on Esc or Enter. The constructor creates every
 * control before it registers the window and runs Uploadlanguage, which writes catalogue texts
 * through those controls' pointers. The version, maker, date and addresses do not depend on the
 * language, so the constructor sets them once. Clicks go to handlers attached with OnClick, while
 * keys pass through an event filter on the window and its children. The destructor undoes the
 * registration.
 */
#include "settings/frm_about.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include "app/product_web_address.h"
#include "app/text_scrambler.h"
#include "platform/web_page.h"
#include "settings/dialog_frame.h"
#include "settings/link_box.h"
#include "settings/resources_window.h"
#include "settings/web_links.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// These three texts are shown as they stand in any interface language; none of them goes through
// the catalogue.
constexpr char kVersionTitle[] = "Folivant v2.31 r01";
constexpr char kMakerName[] = "Folivant team";
constexpr char kReleaseDate[] = "06-2014";
// The maker's mail address, kept in the program's scrambled form (variant A).
constexpr char kScrambledMailAddress[] = "417230537372352402342374249477314303540262498414100546399322";
// Shared by the click handlers and AboutSocialNetworkPage, so the page that opens and the address
// handed to callers cannot differ.
constexpr char kSocialNetworkPage[] = "https://social.example.org/folivant";

// The picture beside the invitation to the social-network page: a small
// blue badge.
QPixmap SocialNetworkBadge() {
  // A new pixmap holds undefined pixels, so it is filled before painting; otherwise the corners
  // outside the rounded square would show whatever was in memory.
  QPixmap badge(32, 32);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(59, 89, 152));
  // No outline for the square. The pen must be set again before the letter, because drawText
  // paints with the pen and not with the brush.
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  // Sized in pixels, not points, so the letter keeps its proportion to the 32-pixel badge at any
  // screen resolution.
  font.setPixelSize(22);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "f");
  return badge;
}

}  // namespace

std::string AboutSocialNetworkPage() { return kSocialNetworkPage; }
// The address is unscrambled anew on each call; the plain text is not kept in a constant.
std::string AboutMailAddress() { return UnscrambleTextAOrError(kScrambledMailAddress); }

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
  setObjectName("frmAbout");
  // A fixed frame with a close box and no minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  QFont title_font = Label2->font();
  title_font.setBold(true);
  title_font.setUnderline(true);
  Label2->setFont(title_font);
  Label2->setCursor(Qt::PointingHandCursor);
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  Label3->setWordWrap(true);
  Label4 = new QLabel(this);
  Label4->setObjectName("Label4");
  Label4->setWordWrap(true);
  Label8 = new QLabel(this);
  Label8->setObjectName("Label8");
  label6 = MakeLinkBox(this, "label6", true);
  Label9 = new QLabel(this);
  Label9->setObjectName("Label9");
  label7 = MakeLinkBox(this, "label7", false);
  lblFacebook = new QLabel(this);
  lblFacebook->setObjectName("lblFacebook");
  lblFacebook->setWordWrap(true);
  imageFacebook = new QLabel(this);
  imageFacebook->setObjectName("imageFacebook");
  imageFacebook->setPixmap(SocialNetworkBadge());
  Label5 = new QLabel(this);
  Label5->setObjectName("Label5");
  QFont release_font = Label5->font();
  release_font.setBold(true);
  Label5->setFont(release_font);
  Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* social = new QHBoxLayout;
  // Stretch 1 gives the wrapped text the spare width, while the badge beside it keeps its own
  // size.
  social->addWidget(lblFacebook, 1);
  social->addWidget(imageFacebook);
  auto* layout = new QVBoxLayout(this);
  // The casts give the list one element type: labels and line edits mixed would not deduce to a
  // common pointer type.
  for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label8),
                           static_cast<QWidget*>(label6), static_cast<QWidget*>(Label9),
                           static_cast<QWidget*>(label7)}) {
    layout->addWidget(control);
  }
  layout->addLayout(social);
  layout->addWidget(Label5);
  setMinimumWidth(420);
  // The window follows its layout's size hint, so it resizes by itself when Uploadlanguage puts in
  // longer or shorter texts; the reader cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  OnClick(Label2, [] { OpenProductWebPage(); });
  OnClick(label6, [] { OpenProductWebPage(); });
  OnClick(Label8, [] { platform::OpenWebPage(kSocialNetworkPage); });
  OnClick(imageFacebook, [] { platform::OpenWebPage(kSocialNetworkPage); });
  // Key preview: Esc and Enter close the window whatever has the focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  // findChildren does not return the window itself, so it needs its own filter for keys that
  // arrive while no child has the focus.
  installEventFilter(this);

  // The program's icon, else the main window's.
  setWindowIcon(!QApplication::windowIcon().isNull() || owner == nullptr ? QApplication::windowIcon()
                                                                         : owner->windowIcon());
  RegisterLoadedWindow(this);
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  Label2->setText(kVersionTitle);
  Label5->setText(QString(kMakerName) + "  " + kReleaseDate);
  // The box shows the international address; a click opens the page of the
  // interface language.
  label6->setText(QString::fromStdString(ProductWebAddress()));
  label7->setText(QString::fromStdString(AboutMailAddress()));
  lblFacebook->setCursor(label6->cursor());
  imageFacebook->setCursor(label6->cursor());
}

// Pairs with RegisterLoadedWindow in the constructor, so the registered pointer does not outlive
// the window.
frmAbout::~frmAbout() { UnregisterLoadedWindow(this); }

// Replaces texts in place and creates nothing, so it can run again at any time after construction.
// The common fonts are applied last, and only while the resources window is loaded; without it the
// controls keep the fonts they have.
void frmAbout::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM1_MENU_ABOUT"));
  Label3->setText(CatalogueText("FRM4_DESCRIPTION2"));
  Label4->setText(CatalogueText("FRM4_DESCRIPTION"));
  Label8->setText(CatalogueText("FRM4_DESCRIPTION3"));
  Label9->setText(CatalogueText("FRM4_DESCRIPTION4"));
  lblFacebook->setText(CatalogueText("FRM4_FACEBOOKLINK"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

// The type is tested before the cast, since a filter receives events of every kind. Returning true
// uses the key up, so neither the focused link box nor QDialog's own key handling sees it after
// accept() has run.
bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && CloseKey(*static_cast<QKeyEvent*>(event), [this] { accept(); })) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The owner is the dialog's parent and may destroy it while exec() runs. The QPointer is then null
// and the delete does nothing; otherwise the dialog is freed here.
void ShowAboutDialog(QWidget& owner) {
  QPointer<frmAbout> dialog = new frmAbout(&owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
