#include "mainwindow/frm_pdf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <utility>

#include "containers/backends/pdf_image_names.h"
#include "mainwindow/form_controls.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

}  // namespace

frmPDF::frmPDF(ConfigStore& config, PdfImportSettings settings, FrmPdfServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName("frmPDF");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(7500, TwipsPerPixelX()), PixelsFromTwips(6600, TwipsPerPixelY()));
  setWindowTitle(QFileInfo(Q(settings.pdf_path)).fileName());

  lblInfo = MakeControl<QLabel>(this, "lblInfo");
  lblInfo->setWordWrap(true);
  PlaceControl(lblInfo, 120, 120, 7260, 1080);
  Labelpdftohtml = MakeControl<QLabel>(this, "Labelpdftohtml");
  Labelpdftohtml->setStyleSheet("color: blue; text-decoration: underline");
  Labelpdftohtml->setCursor(Qt::PointingHandCursor);
  PlaceControl(Labelpdftohtml, 120, 1230, 7260, 255);

  Command1_0 = MakeControl<QPushButton>(this, "Command1(0)");
  Command1_0->setText("PDFtoHTML");
  PlaceControl(Command1_0, 120, 1560, 2100, 330);
  txtPDFTOHTMLPATH = MakeControl<QLineEdit>(this, "txtPDFTOHTMLPATH");
  txtPDFTOHTMLPATH->setReadOnly(true);
  PlaceControl(txtPDFTOHTMLPATH, 2280, 1560, 5100, 330);
  Command1_1 = MakeControl<QPushButton>(this, "Command1(1)");
  Command1_1->setText("Complex PDFtoHTML");
  PlaceControl(Command1_1, 120, 1950, 2100, 330);
  Text1 = MakeControl<QLineEdit>(this, "Text1");
  Text1->setReadOnly(true);
  PlaceControl(Text1, 2280, 1950, 5100, 330);
  CheckBoxCommonDialog = MakeControl<QCheckBox>(this, "CheckBoxCommonDialog");
  PlaceControl(CheckBoxCommonDialog, 120, 2340, 7260, 300);

  txtOutput = MakeControl<QPlainTextEdit>(this, "txtOutput");
  txtOutput->setReadOnly(true);
  txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
  PlaceControl(txtOutput, 120, 2700, 7260, 3000);
  lblProgreso = MakeControl<QLabel>(this, "lblProgreso");
  QFont bold = lblProgreso->font();
  bold.setBold(true);
  lblProgreso->setFont(bold);
  lblProgreso->hide();
  PlaceControl(lblProgreso, 120, 5820, 4500, 300);
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 5880, 5790, 1500, 360);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);

  // Setting the box before the first activation is not a click.
  CheckBoxCommonDialog->setChecked(config.Line(CfgUseComplexPdfConverter) != "0");
  txtPDFTOHTMLPATH->setText(Q(config.Line(CfgPdfToHtmlPath)));
  Text1->setText(Q(config.Line(CfgComplexPdfToHtmlPath)));

  PdfImportWindow& window = *this;
  flow_ = std::make_unique<PdfImportFlow>(window, config, std::move(settings));
  connect(CheckBoxCommonDialog, &QCheckBox::clicked, this, [this](bool ticked) { flow_->CheckBoxCommonDialog_Click(ticked); });
  connect(Command1_0, &QPushButton::clicked, this, [this] { flow_->Command1_Click(0); });
  connect(Command1_1, &QPushButton::clicked, this, [this] { flow_->Command1_Click(1); });
  connect(cmdCancelar, &QPushButton::clicked, this, [this] { flow_->cmdCancelar_Click(); });
  connect(Timer1, &QTimer::timeout, this, &frmPDF::Timer1_Timer);
  Uploadlanguage();
}

frmPDF::~frmPDF() = default;

void frmPDF::Uploadlanguage() {
  CheckBoxCommonDialog->setText(Q(Text("FRMPPDF_USECOMPLEXPDF")));
  lblInfo->setText(Q(Text("FRMPDF_LABELPDFTOHTMLINFO")));
  Labelpdftohtml->setText(Q(Text("FRMPDF_PDFTOHTMLLINK")));
  cmdCancelar->setText(Q(Text("CANCEL")));
}

void frmPDF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] {
    Timer1->start();
    flow_->Activate();
    Timer1->stop();
  });
}

void frmPDF::reject() {
  if (cmdCancelar->isEnabled()) cmdCancelar->click();
}

void frmPDF::AppendOutput(const std::string& text) {
  txtOutput->moveCursor(QTextCursor::End);
  txtOutput->insertPlainText(Q(text).remove(QLatin1Char('\r')));
  txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
}

void frmPDF::SetProgress(const std::string& text) {
  // A text of its own comes once the converter has ended (the renaming):
  // the count of pictures found stops there.
  if (!text.empty()) Timer1->stop();
  lblProgreso->setText(Q(text));
  lblProgreso->setVisible(!text.empty());
}

void frmPDF::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

bool frmPDF::StopRequested() { return flow_->StopRequested(); }

void frmPDF::ClearOutput() { txtOutput->clear(); }

void frmPDF::SetControlsEnabled(bool enabled) {
  for (QWidget* control : {static_cast<QWidget*>(Command1_0), static_cast<QWidget*>(Command1_1),
                           static_cast<QWidget*>(CheckBoxCommonDialog), static_cast<QWidget*>(cmdCancelar)}) {
    control->setEnabled(enabled);
  }
}

void frmPDF::SetCancelCaption(const std::string& caption) { cmdCancelar->setText(Q(caption)); }

void frmPDF::ShowConverterPaths(const std::string& standard, const std::string& complex_converter) {
  txtPDFTOHTMLPATH->setText(Q(standard));
  Text1->setText(Q(complex_converter));
}

void frmPDF::ShowConverterMissing() {
  platform::ShowMessageBox(Text("ERROR"), Text("FRMPDF_PDFTOHTMLNECCESARY"), platform::MsgIcon::Exclamation,
                           platform::MsgButtons::Ok, this);
}

std::string frmPDF::BrowseForConverter(int kind) {
  const std::string title =
      kind == 2 ? Text("FRMPDF_PDFTOHTMLNECCESARY3") : kind == 1 ? "PDFtoHTML Complex" : "PDFtoHTML";
  std::string chosen = services_.browse ? services_.browse(this, title) : std::string();
  Yield();
  return chosen;
}

void frmPDF::Pause(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) Yield();
}

void frmPDF::CloseWindow() { done(flow_->Shown() ? QDialog::Accepted : QDialog::Rejected); }

void frmPDF::RunLater(std::function<void()> work) {
  QTimer::singleShot(10, this, [this, work = std::move(work)] {
    Timer1->start();
    work();
    Timer1->stop();
  });
}

void frmPDF::ShowPages(const std::vector<std::string>& pages, const std::string& image_folder) {
  if (services_.show_pages) services_.show_pages(pages, image_folder);
}

std::string frmPDF::ImageFolder() {
  image_folder_ = services_.image_folder ? services_.image_folder() : std::string();
  return image_folder_;
}

// Every second while a run goes on: the pictures found so far, and dots
// that show the run is alive.
void frmPDF::Timer1_Timer() {
  const std::size_t count = image_folder_.empty() ? 0 : ListPdfPageImages(image_folder_).size();
  if (lblProgreso->isHidden()) {
    dots_ = 0;
  } else {
    dots_ = dots_ >= 10 ? 0 : dots_ + 1;
  }
  QString number = QString::number(static_cast<qulonglong>(count)).rightJustified(4, QLatin1Char('0'));
  QString caption = "(" + Q(Text("FRMPDF_LABELPROGRESO")) + number + ")";
  for (int i = 0; i < dots_; ++i) caption += " .";
  lblProgreso->setText(caption);
  lblProgreso->show();
}

}  // namespace folivant
