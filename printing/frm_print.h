#pragma once
// frmPrint: the print dialog. The reader chooses the printer (with its
// page setup), what to print (the page shown, all pages, a range, or a
// typed list such as "1,3,5-9" in typed order), two pages per sheet, only
// odd or only even sheets, copies, orientation, centring and zoom. OK
// prints the page shown at once, or stores a print job that the print
// progress window then runs. Every close hands the choices to the
// remembered print settings. "Show position" turns the window into a
// miniature of the sheets as they will print.
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "containers/page_list_control.h"
#include "printing/print_engine.h"
#include "printing/print_job.h"
#include "printing/print_preview.h"
#include "printing/print_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QWidget;

namespace folivant {

// The printers the dialog offers and the one it prints on.
class PrinterChoice {
 public:
  virtual ~PrinterChoice() = default;
  // Device names, in the system's order.
  virtual std::vector<std::string> Names() const = 0;
  // The current printer's device name.
  virtual std::string CurrentName() const = 0;
  // Makes the printer named `name` the current one; false (nothing
  // changes) when no printer has that name.
  virtual bool Select(const std::string& name) = 0;
  // The current printer.
  virtual QPrinter& Current() = 0;
  // The printer's own settings dialog (page size, source, orientation);
  // false when it cannot be shown.
  virtual bool ShowProperties(QWidget* owner) = 0;
};

// The system's printers through Qt's print support.
std::unique_ptr<PrinterChoice> SystemPrinters();

// What the print dialog reads of the viewer.
struct PrintDialogParts {
  // PageList: the open document's pages, with the container as tag.
  const PageListControl* pages = nullptr;
  int current_page = 0;
  // The pictures of the page or pair shown (PairPictures) and whether a
  // second page is shown.
  QImage shown_first;
  QImage shown_second;
  bool second_shown = false;
  // mnuSiempreEncima ticked; mnuNormColor ticked.
  bool always_on_top = false;
  bool improvement_on = false;
  // Line 81, CfgFirstPageAlone ("0" or "1").
  std::string first_page_alone = "0";
  // How the engine loads, names and joins pages (double_page_view is
  // menuDoublePage). Its load_page loads at full size; `load_thumbnail`
  // loads a page fitted into the given edge for the preview.
  PrintEnvironment engine;
  std::function<bool(QImage& picture, const std::string& item, const std::string& tag, int edge)> load_thumbnail;
  PrinterChoice* printers = nullptr;
  RememberedPrintSettings* settings = nullptr;
  PrintJobState* job = nullptr;
  // Receives the outcome of printing the page shown.
  std::function<void(const PrintOutcome&)> printed_current_page;
};

class frmPrint : public QDialog {
  Q_OBJECT

 public:
  explicit frmPrint(PrintDialogParts& parts, QWidget* parent = nullptr);
  ~frmPrint() override;

  Q_INVOKABLE void Uploadlanguage();

  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Option4_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void cmdConfigurar_Click();
  void cmdTip_Click();
  void cmdMas_Click();
  void cmdMenos_Click();
  void cmdZoomMas_Click();
  void cmdZoomMenos_Click();
  void cmdVerPosicion_Click();
  void cmdSig_Click();
  void cmdAnt_Click();
  void cmdVolver_Click();

  // The choices as the controls hold them.
  PrintDialogChoices Choices() const;
  int PrintMode() const { return m_iPrintMode; }
  const PreviewPosition& Preview() const { return preview_; }
  // The miniature sheet's picture (Imagen) as last drawn.
  QImage PreviewPicture() const { return preview_picture_; }

  QComboBox* cmbImpresoras = nullptr;
  QLabel* lblImpresora = nullptr;
  QPushButton* cmdConfigurar = nullptr;
  QGroupBox* frameMode = nullptr;
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QRadioButton* Option3 = nullptr;
  QRadioButton* Option4 = nullptr;
  QLabel* lblDesde = nullptr;
  QLineEdit* txtDesde = nullptr;
  QLabel* lblHasta = nullptr;
  QLineEdit* txtHasta = nullptr;
  QLineEdit* txtInputPages = nullptr;
  QPushButton* cmdTip = nullptr;
  QCheckBox* chkUseDouble = nullptr;
  QCheckBox* chkSoloImpares = nullptr;
  QCheckBox* chkSoloPares = nullptr;
  QLabel* lblNumeroCopias = nullptr;
  QLineEdit* txtNumeroCopias = nullptr;
  QPushButton* cmdMenos = nullptr;
  QPushButton* cmdMas = nullptr;
  QGroupBox* framePlacement = nullptr;
  QRadioButton* OptionVertical = nullptr;
  QRadioButton* OptionHorizontal = nullptr;
  QCheckBox* chkCentrar = nullptr;
  QPushButton* cmdVerPosicion = nullptr;
  QLabel* lblZoom = nullptr;
  QLineEdit* txtZoom = nullptr;
  QPushButton* cmdZoomMenos = nullptr;
  QPushButton* cmdZoomMas = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  // The preview face.
  QWidget* frmVerPosicion = nullptr;
  QWidget* frmMarco = nullptr;
  QLabel* pctHoja = nullptr;
  QLabel* Imagen = nullptr;
  QPushButton* cmdVolver = nullptr;
  QPushButton* cmdAnt = nullptr;
  QLineEdit* txtPagina = nullptr;
  QPushButton* cmdSig = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 public:
  void reject() override;

 private:
  void Form_Load();
  bool RestorePrintSettings();
  void ApplyMode(int mode);
  void ValidateBox(QLineEdit* box);
  int PageCount() const;
  PreviewRules CurrentPreviewRules() const;
  std::vector<std::string> PreviewItems() const;
  void DrawPrintPreview();
  void SetMode(int mode);

  PrintDialogParts& parts_;
  int m_iPrintMode = 1;
  PreviewPosition preview_;
  bool m_bPreviewBusy = false;
  // frmResources.CustomFileSource: the typed list's entries.
  std::vector<std::string> custom_items_;
  QImage preview_picture_;
  bool saved_ = false;
};

}  // namespace folivant
