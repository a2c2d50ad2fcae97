/*
 * Edits the description of a new container (comment, author, date, type) together with its banner
 * and slideshow options. The constructor builds the controls and fills them from the shared
 * choices, the configuration and the run globals; cmdAceptar_Click writes them back, while
 * cancelling only raises ContainerInfoCancelled. Check1 decides whether the four description boxes
 * are open or locked, and with it how focus and Enter behave. An event filter on the child
 * controls passes their keys through Form_KeyPress before the controls see them.
 */
#include "authoring/frm_file_info.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "containers/member_text.h"
#include "platform/form_controls.h"
#include "platform/shown_text.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QFont FixedPitchFont() {
  QFont font(QStringLiteral("Courier New"));
  // The hint makes Qt pick another monospaced font where Courier New is not installed.
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(9.75);
  return font;
}

// Gives a box the open look (window background, window text) or the locked
// one (button-face background, text in the same colour, so it cannot be
// seen).
void SetBoxLook(QWidget* box, bool open) {
  const QPalette system = QApplication::palette();
  // Starts from the box's own palette, so colours other than background and text stay as they
  // were.
  QPalette palette = box->palette();
  const QColor background = system.color(open ? QPalette::Base : QPalette::Button);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, open ? system.color(QPalette::Text) : background);
  box->setPalette(palette);
}

}  // namespace

frmFileInfo::frmFileInfo(FileInfoDialogParts parts, QWidget* owner) : QDialog(owner), parts_(std::move(parts)) {
  setObjectName("frmFileInfo");
  SetFixedDialogFrame(*this);
  SetFixedTwipsSize(this, 9510, 5100);
  NewContainerChoices& choices = *parts_.choices;
  // Reset at opening, so that after the dialog closes the flag tells of this use and not of an
  // earlier one.
  choices.ContainerInfoCancelled = false;

  Check1 = MakeControl<QCheckBox>(this, "Check1", 120, 120, 6000, 255);
  lblcomment = MakeControl<QLabel>(this, "lblcomment", 120, 480, 1380, 255);
  Text1Comment = MakeControl<QPlainTextEdit>(this, "Text1(0)", 1560, 450, 7815, 2160);
  Text1Comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1Comment->setTabChangesFocus(true);
  // The comment holds at most kMaxCommentCharacters characters, whatever
  // way they come in (typed or pasted).
  connect(Text1Comment, &QPlainTextEdit::textChanged, this, [this] {
    // QTextDocument counts a closing paragraph mark, so an empty box reports 1; hence the minus
    // one. Replacing the text below fires textChanged again, and this test ends the nested call
    // once the text fits.
    if (Text1Comment->document()->characterCount() - 1 <= kMaxCommentCharacters) return;
    std::string text = Text1Comment->toPlainText().toStdString();
    CapCharacters(text, kMaxCommentCharacters);
    Text1Comment->setPlainText(platform::ShownText(text));
    // setPlainText puts the cursor at the start; without this, typing at the limit would go on in
    // front of the text.
    Text1Comment->moveCursor(QTextCursor::End);
  });
  const std::array<const char*, 3> label_names = {"lblAuthor", "lblDate", "lblType"};
  std::array<QLabel**, 3> labels = {&lblAuthor, &lblDate, &lblType};
  for (int i = 0; i < 3; ++i) {
    // The rows stand at 2730, 3105 and 3480 twips. Field i is named Text1(i + 1), since Text1(0)
    // is the comment.
    const int top = 2730 + 375 * i;
    *labels[i] = MakeControl<QLabel>(this, label_names[i], 120, top + 30, 1380, 255);
    Text1Fields[i] = MakeControl<QLineEdit>(this, QStringLiteral("Text1(%1)").arg(i + 1).toUtf8().constData(), 1560,
                                            top, 4500, 300);
    Text1Fields[i]->setMaxLength(kMaxFieldCharacters);
  }
  for (QWidget* box : std::initializer_list<QWidget*>{Text1Comment, Text1Fields[0], Text1Fields[1], Text1Fields[2]}) {
    box->setFont(FixedPitchFont());
  }
  chkBanner = MakeControl<QCheckBox>(this, "chkBanner", 120, 3900, 9270, 255);
  chkPresentation = MakeControl<QCheckBox>(this, "chkPresentation", 120, 4200, 9270, 255);
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  PlaceControl(cmdAceptar, 6780, 4590, 1140, 340);
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 8100, 4590, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmFileInfo::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmFileInfo::cmdCancelar_Click);
  connect(Check1, &QCheckBox::clicked, this, &frmFileInfo::Check1_Click);

  // The form sees Enter and Esc before the control that has the focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  const bool any_value = !choices.NewContainerComment.empty() || !choices.NewContainerAuthor.empty() ||
                         !choices.NewContainerDate.empty() || !choices.NewContainerType.empty();
  // Ticked only when the values were inherited and at least one is not empty; four empty values
  // leave the boxes locked.
  Check1->setChecked(any_value && choices.NewContainerInfoInherited);
  // setChecked does not emit clicked, so the look of the boxes is set by hand.
  Check1_Click();
  // The boxes are filled even when locked, where the text is hidden by its colour; ticking Check1
  // then reveals the values instead of empty boxes.
  Text1Comment->setPlainText(platform::ShownText(choices.NewContainerComment));
  Text1Fields[0]->setText(platform::ShownText(choices.NewContainerAuthor));
  Text1Fields[1]->setText(platform::ShownText(choices.NewContainerDate));
  Text1Fields[2]->setText(platform::ShownText(choices.NewContainerType));
  // The option is stored in the negative: "1" means no banner, so the tick matches the line while
  // NewContainerAddBanner takes the opposite.
  chkBanner->setChecked(parts_.store->Line(CfgNoBanner) == "1");
  chkPresentation->setChecked(parts_.globals->NewContainerWithSlideshow);
}

void frmFileInfo::Uploadlanguage() {
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  Check1->setText(CatalogueText("FRMFILEINFO_INSERTCOMMENT"));
  lblAuthor->setText(CatalogueText("FRMSEARCH_AUTHOR"));
  lblDate->setText(CatalogueText("FRMSEARCH_DATE"));
  lblType->setText(CatalogueText("FRMSEARCH_TYPE"));
  lblcomment->setText(CatalogueText("FRMFILEINFO_COMMENT"));
  chkBanner->setText(CatalogueText("FRMFILEINFO_DONOTADDBANNER"));
  chkPresentation->setText(CatalogueText("FRMPRESENTATION_CREATE"));
  if (frmResources* resources = LoadedResources()) {
    // The description boxes keep their fixed-pitch font.
    resources->SetCommonFontForm(*this);
    // Lists the controls one by one so that Text1Comment and Text1Fields are left out.
    for (QWidget* control : std::initializer_list<QWidget*>{Check1, lblcomment, lblAuthor, lblDate, lblType, chkBanner,
                                                            chkPresentation, cmdAceptar, cmdCancelar}) {
      resources->SetCommonFont(*control);
    }
  }
}

void frmFileInfo::Check1_Click() {
  const bool open = Check1->isChecked();
  SetBoxLook(Text1Comment, open);
  Text1Comment->setReadOnly(!open);
  for (QLineEdit* box : Text1Fields) {
    SetBoxLook(box, open);
    box->setReadOnly(!open);
  }
}

bool frmFileInfo::IsText1(const QObject* object) const {
  return object == Text1Comment || object == Text1Fields[0] || object == Text1Fields[1] || object == Text1Fields[2];
}

void frmFileInfo::cmdAceptar_Click() {
  NewContainerChoices& choices = *parts_.choices;
  if (chkPresentation->isChecked()) {
    // Raised just for the time the editor runs, and lowered before its answer is looked at, so
    // both outcomes leave it false.
    parts_.edit->EditingSlideshow = true;
    const bool edited = parts_.editor ? parts_.editor(*this) : false;
    activateWindow();
    parts_.edit->EditingSlideshow = false;
    // Without an editor, or when it reports no edit, OK is abandoned: the dialog stays open and
    // neither the description nor the options are stored.
    if (!edited) return;
    // The writer takes the times and the loop flag from the choices and the
    // run globals.
    choices.EditedPageTimes = parts_.edit->EditedPageTimes;
    parts_.globals->EditedLoopPages = parts_.edit->EditedLoopPages;
  } else {
    parts_.edit->EditingSlideshow = false;
  }
  if (Check1->isChecked()) {
    choices.NewContainerComment = Text1Comment->toPlainText().toStdString();
    choices.NewContainerAuthor = Text1Fields[0]->text().toStdString();
    choices.NewContainerDate = Text1Fields[1]->text().toStdString();
    choices.NewContainerType = Text1Fields[2]->text().toStdString();
  } else {
    // Unticked means no description, so values from an earlier use are wiped rather than carried
    // into the new container.
    choices.NewContainerComment.clear();
    choices.NewContainerAuthor.clear();
    choices.NewContainerDate.clear();
    choices.NewContainerType.clear();
  }
  parts_.store->ChangeLine(CfgNoBanner, chkBanner->isChecked() ? "1" : "0");
  choices.NewContainerAddBanner = !chkBanner->isChecked();
  parts_.globals->NewContainerWithSlideshow = chkPresentation->isChecked();
  parts_.store->ConfigDirty = true;
  UnregisterLoadedWindow(this);
  accept();
}

void frmFileInfo::cmdCancelar_Click() {
  parts_.choices->ContainerInfoCancelled = true;
  UnregisterLoadedWindow(this);
  // The base is named explicitly: this class's reject() calls this method, and a plain call would
  // recurse without end.
  QDialog::reject();
}

// Closing by the title bar also reaches reject() in QDialog, so that way out raises the cancelled
// flag too.
void frmFileInfo::reject() { cmdCancelar_Click(); }

bool frmFileInfo::Form_KeyPress(int key) {
  if (key == Qt::Key_Escape) {
    cmdCancelar_Click();
    return true;
  }
  // Enter means OK only while the boxes are locked. With Check1 ticked it goes on to the focused
  // control, so that it can start a new line in the comment.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Check1->isChecked()) {
    cmdAceptar_Click();
    return true;
  }
  return false;
}

bool frmFileInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && IsText1(watched)) {
    // A locked box hands the focus on to OK. An open single-line field has its text selected,
    // ready to be typed over; the comment keeps its cursor.
    if (!Check1->isChecked()) {
      cmdAceptar->setFocus(Qt::OtherFocusReason);
    } else if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      box->selectAll();
    }
  }
  // Returning true stops the key here, so the control does not act on it a second time.
  if (event->type() == QEvent::KeyPress && Form_KeyPress(static_cast<QKeyEvent*>(event)->key())) return true;
  return QDialog::eventFilter(watched, event);
}

void frmFileInfo::keyPressEvent(QKeyEvent* event) {
  // Catches keys sent to the dialog itself, which do not pass through the filter on its children.
  if (Form_KeyPress(event->key())) return;
  QDialog::keyPressEvent(event);
}

}  // namespace folivant
