/*
 * Puts up the dialog for importing a PDF and hands its decisions to a PdfImportFlow, which the
 * constructor builds with the dialog as its PdfImportWindow. Clicks go to the flow, which works on
 * the window through that interface: output text, progress, enabled controls, converter paths,
 * closing. Slow questions about files are waited for while events go on being handled, so a click
 * can arrive in the middle of another call. Each click handler therefore ends in EndWaitIfStopped,
 * which breaks off such waits once the flow reports a stop. The first show starts the flow, and a
 * one-second timer counts the pictures found during a run.
 */
#include "mainwindow/frm_pdf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/product_web_address.h"
#include "app/window_helpers.h"
#include "containers/backends/pdf_image_names.h"
#include "mainwindow/window_geometry.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/not_answering.h"
#include "platform/file_kind.h"
#include "platform/form_controls.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "platform/web_page.h"
#include "settings/control_colours.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

// The system colour of button faces: the converter paths are shown, not edited.
constexpr std::uint32_t kButtonFaceColour = 0x8000000F;

// The product site's page of download links for the outside tools, the
// address the link label's text names.
std::string RelatedToolsWebAddress() { return ProductWebAddress() + "/toolslinks"; }

}  // namespace

// The order in here matters: the title takes pdf_path from settings before settings is moved into
// the flow, and the click handlers are connected once flow_ exists, because each of them
// dereferences it.
frmPDF::frmPDF(ConfigStore& config, PdfImportSettings settings, FrmPdfServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName("frmPDF");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(7500, TwipsPerPixelX()), PixelsFromTwips(6600, TwipsPerPixelY()));
  setWindowTitle(platform::ShownText(GetFileNamePart(settings.pdf_path)));

  lblInfo = MakeControl<QLabel>(this, "lblInfo");
  lblInfo->setWordWrap(true);
  PlaceControl(lblInfo, 120, 120, 7260, 1080);
  Labelpdftohtml = MakeControl<QLabel>(this, "Labelpdftohtml");
  // Plain text keeps Qt from reading markup into the translated caption.
  Labelpdftohtml->setTextFormat(Qt::PlainText);
  Labelpdftohtml->setStyleSheet("color: blue; text-decoration: underline");
  Labelpdftohtml->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter watches its mouse events instead.
  Labelpdftohtml->installEventFilter(this);
  PlaceControl(Labelpdftohtml, 120, 1230, 7260, 255);

  Command1_0 = MakeControl<QPushButton>(this, "Command1(0)");
  Command1_0->setText("PDFtoHTML");
  PlaceControl(Command1_0, 120, 1560, 2100, 330);
  txtPDFTOHTMLPATH = MakeControl<QLineEdit>(this, "txtPDFTOHTMLPATH");
  txtPDFTOHTMLPATH->setReadOnly(true);
  SetBackColor(*txtPDFTOHTMLPATH, kButtonFaceColour);
  PlaceControl(txtPDFTOHTMLPATH, 2280, 1560, 5100, 330);
  Command1_1 = MakeControl<QPushButton>(this, "Command1(1)");
  Command1_1->setText("Complex PDFtoHTML");
  PlaceControl(Command1_1, 120, 1950, 2100, 330);
  Text1 = MakeControl<QLineEdit>(this, "Text1");
  Text1->setReadOnly(true);
  SetBackColor(*Text1, kButtonFaceColour);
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
  // Hidden is also a state that Timer1_Timer reads: the first caption after a hide starts with no
  // dots.
  lblProgreso->hide();
  PlaceControl(lblProgreso, 120, 5820, 4500, 300);
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 5880, 5790, 1500, 360);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // The interval is set here, but the timer stays idle until ConverterRunning(true) starts it.
  Timer1->setInterval(1000);

  // Read from the member, since the services parameter has already been moved from.
  GetDesktopWindows().SetStaysOnTop(this, services_.always_on_top);

  // Setting the box before the first activation is not a click.
  CheckBoxCommonDialog->setChecked(config.Line(CfgUseComplexPdfConverter) != "0");
  txtPDFTOHTMLPATH->setText(platform::ShownText(config.Line(CfgPdfToHtmlPath)));
  Text1->setText(platform::ShownText(config.Line(CfgComplexPdfToHtmlPath)));

  PdfImportWindow& window = *this;
  // Takes over settings, so nothing below may read that parameter again.
  flow_ = std::make_unique<PdfImportFlow>(window, config, std::move(settings));
  // A click during a run is handled when the converter has been ended: the
  // control clicked shows the hourglass meanwhile.
  connect(CheckBoxCommonDialog, &QCheckBox::clicked, this, [this](bool ticked) {
    // Asked before the click is passed on, because handling the click may change whether a
    // conversion is running.
    if (flow_->Converting()) CheckBoxCommonDialog->setCursor(Qt::WaitCursor);
    flow_->CheckBoxCommonDialog_Click(ticked);
    EndWaitIfStopped();
  });
  // The handlers capture index by value, as the loop variable is gone by the time a button is
  // clicked. Index 0 is the standard converter's button and 1 the complex one's.
  for (int index : {0, 1}) {
    connect(index == 0 ? Command1_0 : Command1_1, &QPushButton::clicked, this, [this, index] {
      // Both buttons get the hourglass whichever was clicked.
      if (flow_->Converting()) {
        Command1_0->setCursor(Qt::WaitCursor);
        Command1_1->setCursor(Qt::WaitCursor);
      }
      flow_->Command1_Click(index);
      EndWaitIfStopped();
    });
  }
  connect(cmdCancelar, &QPushButton::clicked, this, [this] {
    if (flow_->Converting()) cmdCancelar->setCursor(Qt::WaitCursor);
    flow_->cmdCancelar_Click();
    EndWaitIfStopped();
  });
  connect(Timer1, &QTimer::timeout, this, &frmPDF::Timer1_Timer);
  Uploadlanguage();
}

frmPDF::~frmPDF() = default;

void frmPDF::Uploadlanguage() {
  CheckBoxCommonDialog->setText(platform::ShownText(Text("FRMPPDF_USECOMPLEXPDF")));
  lblInfo->setText(platform::ShownText(Text("FRMPDF_LABELPDFTOHTMLINFO")));
  Labelpdftohtml->setText(platform::ShownText(Text("FRMPDF_PDFTOHTMLLINK")));
  cmdCancelar->setText(platform::ShownText(Text("CANCEL")));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : {static_cast<QWidget*>(CheckBoxCommonDialog), static_cast<QWidget*>(Command1_0),
                             static_cast<QWidget*>(Command1_1), static_cast<QWidget*>(txtPDFTOHTMLPATH),
                             static_cast<QWidget*>(Text1), static_cast<QWidget*>(txtOutput),
                             static_cast<QWidget*>(lblProgreso), static_cast<QWidget*>(lblInfo),
                             static_cast<QWidget*>(Labelpdftohtml), static_cast<QWidget*>(cmdCancelar)}) {
      resources->SetCommonFont(*control);
    }
  }
}

// The type is tested first because the casts to QMouseEvent are valid only for a mouse event. Qt
// sends the release to the label that was pressed even when the pointer has left it, so the
// rectangle test lets the user cancel by dragging away before letting go.
bool frmPDF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Labelpdftohtml && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      Labelpdftohtml->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    platform::OpenWebPage(RelatedToolsWebAddress());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmPDF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog hidden and shown again gets another show event; the flag keeps the flow from being
  // activated twice.
  if (activated_) return;
  activated_ = true;
  // Put off until control is back in the event loop, so Activate does not run inside the show
  // event. With this as context, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this] { flow_->Activate(); });
}

// Escape lands here and is turned into a click on Cancel, so the flow decides what happens.
// QDialog::reject is not called: the window stays open until CloseWindow, and while Cancel is
// disabled the request is ignored.
void frmPDF::reject() {
  if (cmdCancelar->isEnabled()) cmdCancelar->click();
}

void frmPDF::AppendOutput(const std::string& text) {
  // insertPlainText writes at the cursor, which a click in the box may have moved, so the cursor
  // goes to the end first.
  txtOutput->moveCursor(QTextCursor::End);
  // Carriage returns are dropped, so "a\r\n" goes in as "a\n".
  txtOutput->insertPlainText(platform::ShownText(text).remove(QLatin1Char('\r')));
  txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
}

void frmPDF::SetProgress(const std::string& text) {
  lblProgreso->setText(platform::ShownText(text));
  // An empty text hides the label, which also makes the dots of Timer1_Timer start over.
  lblProgreso->setVisible(!text.empty());
}

// Handles pending events for at most 10 ms and returns sooner when there are none. Click handlers
// can run in here, so a caller must expect the state of the run to have changed afterwards.
void frmPDF::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

bool frmPDF::StopRequested() { return flow_->StopRequested(); }

void frmPDF::ClearOutput() { txtOutput->clear(); }

// controls is a set of bits: several groups can be switched in one call, and a group whose bit is
// missing keeps its state.
void frmPDF::SetControlsEnabled(unsigned controls, bool enabled) {
  if (controls & kPdfConverterButtons) {
    Command1_0->setEnabled(enabled);
    Command1_1->setEnabled(enabled);
  }
  if (controls & kPdfModeBox) CheckBoxCommonDialog->setEnabled(enabled);
  if (controls & kPdfCancel) cmdCancelar->setEnabled(enabled);
}

void frmPDF::SetCancelCaption(const std::string& caption) { cmdCancelar->setText(platform::ShownText(caption)); }

// Undoes the hourglass that the click handlers set on individual controls. The link label is left
// out and so keeps its pointing hand.
void frmPDF::ResetPointers() {
  for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(cmdCancelar),
                          static_cast<QWidget*>(CheckBoxCommonDialog), static_cast<QWidget*>(Command1_0),
                          static_cast<QWidget*>(Command1_1)}) {
    widget->setCursor(Qt::ArrowCursor);
  }
}

// While the converter runs the window shows the hourglass, its controls the
// arrow (they still take clicks), and the count of pictures found runs.
void frmPDF::ConverterRunning(bool running) {
  // Stopped in either case, so a second call with true starts a fresh interval.
  Timer1->stop();
  if (running) {
    // Hiding the label before the direct call makes the dots begin at zero, and the call shows the
    // count at once instead of a second later.
    lblProgreso->hide();
    Timer1_Timer();
    Timer1->start();
    setCursor(Qt::WaitCursor);
    // A child without a cursor of its own takes its parent's, so these need an explicit arrow to
    // escape the hourglass.
    for (QWidget* control : {static_cast<QWidget*>(cmdCancelar), static_cast<QWidget*>(CheckBoxCommonDialog),
                             static_cast<QWidget*>(Command1_0), static_cast<QWidget*>(Command1_1)}) {
      control->setCursor(Qt::ArrowCursor);
    }
  } else {
    setCursor(Qt::ArrowCursor);
  }
}

void frmPDF::ShowConverterPaths(const std::string& standard, const std::string& complex_converter) {
  txtPDFTOHTMLPATH->setText(platform::ShownText(standard));
  Text1->setText(platform::ShownText(complex_converter));
}

void frmPDF::ShowConverterMissing() {
  platform::ShowMessageBox(Text("ERROR"), Text("FRMPDF_PDFTOHTMLNECCESARY"), platform::MsgIcon::Exclamation,
                           platform::MsgButtons::Ok, this);
}

// Returns an empty string when nothing was chosen, when no browse service is set, when the choice
// is not a regular file, or when the wait for that check ended without an answer.
std::string frmPDF::BrowseForConverter(int kind, const std::string& start_folder) {
  const std::string title =
      kind == 2 ? Text("FRMPDF_PDFTOHTMLNECCESARY3") : kind == 1 ? "PDFtoHTML Complex" : "PDFtoHTML";
  std::string chosen = services_.browse ? services_.browse(this, title, start_folder) : std::string();
  if (chosen.empty()) return chosen;
  const std::optional<std::vector<bool>> program = RegularFiles({chosen});
  // The missing answer is tested first; front() is then valid, as one path was asked and the
  // result holds one entry per path.
  if (!program || !program->front()) return {};
  Yield();
  return chosen;
}

namespace {
// The window's one purpose of asking: which converters are there.
constexpr platform::Asker::Purpose kConverters = 0;
}  // namespace

// Asked on a worker in the turn of the first path's mount, the window
// answering meanwhile: a converter on a mount that does not answer holds
// only the worker. The wait ends without an answer when the window closes
// or goes, or a click stops the run; the late answer is then dropped. A
// question asked meanwhile (a converter chosen again) supersedes it and
// ends its wait too. A mount that does not answer is said.
std::optional<std::vector<bool>> frmPDF::RegularFiles(const std::vector<std::string>& paths) {
  // The first non-empty path decides whose turn the whole question takes: for {"", "/opt/a"} that
  // is "/opt/a", and the answer still has two entries in the order of paths. With nothing but
  // empty paths, all are false and no worker is asked.
  const auto first = std::find_if(paths.begin(), paths.end(), [](const std::string& path) { return !path.empty(); });
  if (first == paths.end()) return std::vector<bool>(paths.size(), false);
  // Events run during the wait and the dialog may be destroyed in it; the pointer then turns null
  // and the message below, which needs this, is skipped.
  const QPointer<frmPDF> alive(this);
  const std::string turn = *first;
  const platform::Answer<std::vector<bool>> answer = platform::AwaitAnswer<std::vector<bool>>(
      asker_, kConverters, turn, std::string(),
      [paths] {
        std::vector<bool> regular;
        for (const std::string& path : paths) regular.push_back(platform::IsRegularFile(path));
        return regular;
      },
      this);
  if (alive && answer.DoesNotAnswer()) {
    platform::ShowMessageBox(Text("ERROR"), platform::NotAnsweringText(turn, answer.error),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
  }
  return answer.value;
}

// Each folder of PATH asked on a worker in the turn of its mount, the
// window answering meanwhile (program_search.h).
std::optional<std::string> frmPDF::FindOnPath(const std::string& name) {
  return platform::FindProgramWhileAnswering(this, name, &path_search_);
}

// Called after the flow has handled a click, so a stop raised by that click is already visible.
// Without a stop both waits go on.
void frmPDF::EndWaitIfStopped() {
  if (!flow_->StopRequested()) return;
  asker_.GiveUp(kConverters);
  path_search_.GiveUp();
}

void frmPDF::Pause(int ms) {
  // Spins on Yield, so clicks are handled during the pause but do not shorten it. Zero returns at
  // once; -1 means no deadline to QDeadlineTimer and would never return.
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) Yield();
}

// Goes through done() because reject() would only click Cancel again.
void frmPDF::CloseWindow() { done(flow_->Shown() ? QDialog::Accepted : QDialog::Rejected); }

void frmPDF::RunLater(std::function<void()> work) {
  QTimer::singleShot(10, this, std::move(work));
}

void frmPDF::ShowPages(const std::vector<std::string>& pages, const std::string& image_folder) {
  if (services_.show_pages) services_.show_pages(pages, image_folder);
}

// Keeps the folder it returns, as Timer1_Timer counts the pictures in it; until the first call, or
// without the service, the count is 0.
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
    // The dots go from 0 to 10 and back to 0.
    dots_ = dots_ >= 10 ? 0 : dots_ + 1;
  }
  // Padded to four digits and not cut: 7 gives 0007, 12345 stays whole. With 7 pictures and dots_
  // at 2 the caption ends in "0007) . .".
  QString number = QString::number(static_cast<qulonglong>(count)).rightJustified(4, QLatin1Char('0'));
  QString caption = "(" + platform::ShownText(Text("FRMPDF_LABELPROGRESO")) + number + ")";
  for (int i = 0; i < dots_; ++i) caption += " .";
  lblProgreso->setText(caption);
  lblProgreso->show();
}

}  // namespace folivant
