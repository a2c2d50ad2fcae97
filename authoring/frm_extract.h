#pragma once
// frmExtract: the extract dialog. The reader chooses the destination folder
// (typed, picked, or from the history of the last ten), which pages (the
// current one, all, a range, or a typed list such as "1,3,5-9"), how the
// files are named, and whether the current image improvement is applied.
// OK stores the extraction job and the choices; the main window then shows
// the progress window that runs the job.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/page_extraction_job.h"
#include "containers/page_list_control.h"
#include "platform/answering/asker.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace folivant {

class CReadWriteFile;

// What the extract commands read of the viewer.
struct ExtractViewState {
  // PageList: the open document's pages, with the container or folder as tag.
  const PageListControl* pages = nullptr;
  int document_kind = kDocumentNone;
  std::string open_pdf_path;
  int current_page = 0;
  int second_page = -1;
  // menuDoublePage is ticked.
  bool double_page_ticked = false;
  // ExtractFromPreviews and PreviewSelectedPage: the thumbnail view runs
  // the command for one of its thumbnails.
  bool from_previews = false;
  int preview_selected_page = 0;
  // mnuSiempreEncima is ticked.
  bool always_on_top = false;
};

struct ExtractDialogParts {
  ExtractViewState view;
  ConfigStore* store = nullptr;
  // The configuration file, re-read before the folder history changes.
  const CReadWriteFile* settings_file = nullptr;
  // Writes the configuration at once (frmResources.tmrReWriteCfg_Timer).
  std::function<void()> write_config_now;
  ExtractionJobState* job = nullptr;
  // The folder browser (PickFolder): the chosen folder, or "" when
  // cancelled. Empty: the desktop's folder dialog.
  std::function<std::string(QWidget* owner, const std::string& title, const std::string& start)> pick_folder;
  // Receives the new caption of the quick-extract menu item
  // (frmMain.menuListFPExtraerDirect) when the quick folder changes.
  std::function<void(const std::string& caption)> set_quick_extract_caption;
};

// Stores the job of "the current page": the pair shown (close when done)
// when two pages are shown in double page and the command did not come
// from the thumbnail view; otherwise the one page (the thumbnail's, or the
// current page) with `close_single`. Nothing without a page list.
void StoreCurrentPageJob(ExtractionJobState& job, const ExtractViewState& view, bool close_single);

class frmExtract : public QDialog {
  Q_OBJECT

 public:
  frmExtract(ExtractDialogParts parts, QWidget* parent = nullptr);
  ~frmExtract() override;

  Q_INVOKABLE void Uploadlanguage();

  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Option4_Click();
  void Option5_Click();
  void Option6_Click();
  void Option7_Click();
  void Command1_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  // The range checks of the two boxes (their Validate events).
  void txtDesde_Validate();
  void txtHasta_Validate();

  // 1 current page, 2 all pages, 3 from-to, 4 typed list.
  int PageMode() const { return page_mode_; }

  QPushButton* Command1 = nullptr;
  QComboBox* Text1 = nullptr;
  QGroupBox* fraPages = nullptr;
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QRadioButton* Option3 = nullptr;
  QRadioButton* Option4 = nullptr;
  QLabel* lblDesde = nullptr;
  QLineEdit* txtDesde = nullptr;
  QLabel* lblHasta = nullptr;
  QLineEdit* txtHasta = nullptr;
  QLineEdit* txtCustom = nullptr;
  QGroupBox* fraNaming = nullptr;
  QRadioButton* Option5 = nullptr;
  QRadioButton* Option6 = nullptr;
  QRadioButton* Option7 = nullptr;
  QLineEdit* txtNameContenedor = nullptr;
  QLineEdit* txtNameCustom = nullptr;
  QGroupBox* fraImprove = nullptr;
  QCheckBox* chkExtractMejora = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  void SetBoxBackground(QLineEdit* box, bool window_colour);
  int PageCount() const;
  // Both range checks, in the order they run when OK is pressed, and the
  // bounds brought inside the page list.
  void ValidateRange(int& first, int& last);
  bool KeyAllowed(QObject* box, const QString& text) const;
  // Runs `question`, which asks the file system about `path`, off the
  // interface thread (shared by `key`, asker.h) and gives its answer, the
  // window answering meanwhile. Nothing when the window finished or was
  // deleted first (the caller then touches nothing of it), when a newer
  // question superseded this one, or when the path does not answer, which
  // is said.
  template <typename Result>
  std::optional<Result> Answered(const std::string& path, const std::string& key, std::function<Result()> question);

  ExtractDialogParts parts_;
  // The window's one asker of the file system, with one purpose: a folder
  // picked, or OK pressed, while an earlier question still waits
  // supersedes it, so that its late answer never replaces the newer choice.
  platform::Asker asker_{this};
  int page_mode_ = 1;
  bool focus_desde_ = false;
  bool focus_hasta_ = false;
  bool focus_cancelar_ = false;
  bool focus_custom_ = false;
};

}  // namespace folivant
