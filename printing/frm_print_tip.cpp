/*
 * Builds a small fixed-size help dialog that sets two sample page lists beside drawings of the
 * folded sheets they give. The constructor places the controls, draws both pictures and ends with
 * Uploadlanguage, which fills the captions from the language catalogue. The lists and drawings are
 * fixed, so only the captions and fonts depend on the language.
 */
#include "printing/frm_print_tip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/form_controls.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

QString QText(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// A folded batch: an inner sheet with its two page numbers in front of the
// outer sheet with its two.
QPixmap FoldedBatch(const QString& outer, const QString& inner) {
  // Each sheet is split down its middle: the outer one is 96 wide, so its right half starts at 6 +
  // 48 = 54, and the inner one is 84 wide, so its right half starts at 14 + 42 = 56. A pair such
  // as "8,1" puts 8 on the left half and 1 on the right.
  QPixmap picture(112, 111);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawRect(6, 6, 96, 70);
  painter.drawText(QRect(6, 6, 48, 30), Qt::AlignCenter, outer.section(',', 0, 0));
  painter.drawText(QRect(54, 6, 48, 30), Qt::AlignCenter, outer.section(',', 1, 1));
  // White paint hides the outer sheet where the inner one lies over it, so it must follow the
  // outer drawing and precede the inner frame.
  painter.fillRect(14, 34, 84, 70, Qt::white);
  painter.drawRect(14, 34, 84, 70);
  painter.drawText(QRect(14, 34, 42, 70), Qt::AlignCenter, inner.section(',', 0, 0));
  painter.drawText(QRect(56, 34, 42, 70), Qt::AlignCenter, inner.section(',', 1, 1));
  return picture;
}

}  // namespace

frmPrintTip::frmPrintTip(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPrintTip");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(FormPixels(7125, true), FormPixels(3900, false));
  lbl1 = MakeControl<QLabel>(this, "lbl1", 120, 90, 6885, 540);
  lbl2 = MakeControl<QLabel>(this, "lbl2", 120, 660, 6885, 540);
  for (QLabel* label : {lbl1, lbl2}) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
  }
  Text1 = MakeControl<QLineEdit>(this, "Text1", 1200, 1260, 1680, 285);
  Text2 = MakeControl<QLineEdit>(this, "Text2", 4200, 1260, 1680, 285);
  Text1->setText("8,1,6,3");
  Text2->setText("4,5,2,7");
  for (QLineEdit* box : {Text1, Text2}) {
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
  }
  Image1 = MakeControl<QLabel>(this, "Image1", 1200, 1620, 1710, 1695);
  Image2 = MakeControl<QLabel>(this, "Image2", 4200, 1620, 1710, 1695);
  Image1->setFrameShape(QFrame::Box);
  Image2->setFrameShape(QFrame::Box);
  Image1->setPixmap(FoldedBatch("8,1", "6,3"));
  // The list 4,5,2,7 makes the pairs 4,5 and 2,7. The pair 2,7 is the outer sheet here, so it is
  // passed first although it is typed last.
  Image2->setPixmap(FoldedBatch("2,7", "4,5"));
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar", 2992, 3420, 1140, 340);
  cmdAceptar->setAutoDefault(false);
  connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
  Uploadlanguage();
}

void frmPrintTip::Uploadlanguage() {
  setWindowTitle(QText("FRMIMPRIMIR_PRINTINPUTPAGES") + " " + QText("FRMIMPRIMIR_PRINTTIP"));
  lbl1->setText(QText("FRMIMPRIMIR_PRINTTIP1"));
  lbl2->setText(QText("FRMIMPRIMIR_PRINTTIP2"));
  cmdAceptar->setText(QText("OK"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmPrintTip::keyPressEvent(QKeyEvent* event) {
  // Escape accepts as well, so these three keys give the same dialog result as the OK button.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace folivant
