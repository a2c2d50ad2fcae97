#include "mainwindow/frm_file_info_output.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "containers/member_text.h"
#include "mainwindow/window_geometry.h"
#include "platform/form_controls.h"
#include "platform/shown_text.h"
#include "platform/twips.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QFont Font(const char* family, double points) {
  QFont font(QString::fromUtf8(family));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace

frmFileInfoOutput::frmFileInfoOutput(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFileInfoOutput");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(PixelsFromTwips(9585, TwipsPerPixelX()), PixelsFromTwips(5520, TwipsPerPixelY()));

  const QFont caption_font = Font("MS Sans Serif", 8.25);
  const QFont value_font = Font("Courier New", 8.25);
  struct Row {
    QLabel*& caption;
    const char* caption_name;
    QLabel*& value;
    const char* value_name;
    int top;
  } rows[] = {
      {lblAuthor, "lblAuthor", lblAuthorInput, "lblAuthorInput", 120},
      {lblDate, "lblDate", lblDateInput, "lblDateInput", 420},
      {lblType, "lblType", lblTypeInput, "lblTypeInput", 720},
  };
  for (Row& row : rows) {
    row.caption = MakeControl<QLabel>(this, row.caption_name);
    row.caption->setFont(caption_font);
    PlaceControl(row.caption, 135, row.top, 940, 255);
    row.value = MakeControl<QLabel>(this, row.value_name);
    row.value->setFont(value_font);
    row.value->setTextFormat(Qt::PlainText);
    PlaceControl(row.value, 1255, row.top, 8000, 255);
  }

  Text1 = MakeControl<QPlainTextEdit>(this, "Text1");
  Text1->setReadOnly(true);
  Text1->setFont(Font("Courier New", 9.75));
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setBackgroundRole(QPalette::Button);
  PlaceControl(Text1, 135, 1020, 9315, 4000);

  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setDefault(true);
  PlaceControl(cmdAceptar, 4222, 5100, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);

  RegisterLoadedWindow(this);
  Uploadlanguage();
}

void frmFileInfoOutput::Fill(const std::string& caption, const std::string& author, const std::string& date,
                             const std::string& type, const std::string& comment) {
  setWindowTitle(platform::ShownText(caption));
  lblAuthorInput->setText(platform::ShownText(author));
  lblDateInput->setText(platform::ShownText(date));
  lblTypeInput->setText(platform::ShownText(type));
  std::string shown = comment;
  CapCharacters(shown, kMaxCommentCharacters);
  Text1->setPlainText(platform::ShownText(shown));
}

void frmFileInfoOutput::Uploadlanguage() {
  CLanguage& catalogue = LanguageCatalogue();
  cmdAceptar->setText(platform::ShownText(catalogue.GetString("OK")));
  lblAuthor->setText(platform::ShownText(catalogue.GetString("FRMSEARCH_AUTHOR")));
  lblDate->setText(platform::ShownText(catalogue.GetString("FRMSEARCH_DATE")));
  lblType->setText(platform::ShownText(catalogue.GetString("FRMSEARCH_TYPE")));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : {static_cast<QWidget*>(lblAuthor), static_cast<QWidget*>(lblDate),
                             static_cast<QWidget*>(lblType), static_cast<QWidget*>(cmdAceptar)}) {
      resources->SetCommonFont(*control);
    }
  }
}

}  // namespace folivant
