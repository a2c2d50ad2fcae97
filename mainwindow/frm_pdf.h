#pragma once
// frmPDF: the modal window of the PDF import. It shows the converter paths,
// the mode check box, the converter's report and the progress, and forwards
// its clicks to the import flow (containers/backends/pdf_import_flow.h),
// which runs the import when the window first shows.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "containers/backends/pdf_import_flow.h"
#include "platform/answering/asker.h"
#include "platform/answering/program_search.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace folivant {

// What the window asks of the program around it.
struct FrmPdfServices {
  // The image folder of a new import.
  std::function<std::string()> image_folder;
  // Lets go of the document on view and shows the PDF from its pages.
  std::function<void(const std::vector<std::string>& pages, const std::string& folder)> show_pages;
  // A converter file chosen by the reader, or empty; `title` names the kind
  // and the dialog starts in `start_folder`.
  std::function<std::string(QWidget* owner, const std::string& title, const std::string& start_folder)> browse;
  // The main window's "always on top" item is ticked: the window takes that
  // level too.
  bool always_on_top = false;
};

class frmPDF final : public QDialog, private PdfImportWindow {
  Q_OBJECT

 public:
  frmPDF(ConfigStore& config, PdfImportSettings settings, FrmPdfServices services, QWidget* parent = nullptr);
  ~frmPDF() override;

  Q_INVOKABLE void Uploadlanguage();

  // The PDF is now the document on view.
  bool Shown() const { return flow_->Shown(); }

  QCheckBox* CheckBoxCommonDialog = nullptr;
  QPushButton* Command1_0 = nullptr;
  QPushButton* Command1_1 = nullptr;
  QLineEdit* txtPDFTOHTMLPATH = nullptr;
  QLineEdit* Text1 = nullptr;
  QPlainTextEdit* txtOutput = nullptr;
  QLabel* lblProgreso = nullptr;
  QLabel* lblInfo = nullptr;
  QLabel* Labelpdftohtml = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QTimer* Timer1 = nullptr;

  // Escape and closing the window act as Cancel while it is enabled.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // A click on the link label opens the converter's download page.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // PdfImportWindow
  void AppendOutput(const std::string& text) override;
  void SetProgress(const std::string& text) override;
  void Yield() override;
  bool StopRequested() override;
  void ClearOutput() override;
  void SetControlsEnabled(unsigned controls, bool enabled) override;
  void SetCancelCaption(const std::string& caption) override;
  void ResetPointers() override;
  void ConverterRunning(bool running) override;
  void ShowConverterPaths(const std::string& standard, const std::string& complex_converter) override;
  void ShowConverterMissing() override;
  std::string BrowseForConverter(int kind, const std::string& start_folder) override;
  std::optional<std::vector<bool>> RegularFiles(const std::vector<std::string>& paths) override;
  std::optional<std::string> FindOnPath(const std::string& name) override;
  void Pause(int ms) override;
  void CloseWindow() override;
  void RunLater(std::function<void()> work) override;
  void ShowPages(const std::vector<std::string>& pages, const std::string& image_folder) override;
  std::string ImageFolder() override;

  void Timer1_Timer();
  // A click that stopped the run ends the wait for an answer at once.
  void EndWaitIfStopped();

  FrmPdfServices services_;
  std::unique_ptr<PdfImportFlow> flow_;
  std::string image_folder_;
  bool activated_ = false;
  int dots_ = 0;
  // The window's one asker of the file system.
  platform::Asker asker_{this};
  // Gives the search of PATH under way up when a click stops the run.
  platform::ProgramSearchStop path_search_;
};

}  // namespace folivant
