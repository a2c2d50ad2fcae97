/*
 * Runs the dialog that turns a destination folder, a choice of pages and a naming rule into an
 * extraction job and stored settings. The constructor builds the controls and Form_Load fills them
 * from the store and the job; after that the option handlers keep page_mode_ and the enabled boxes
 * in step. OK checks the prefix, then the folder, then the pages, and closes the dialog once all
 * three hold. Questions to the file system pass through Answered, during which the window keeps
 * working and may even be destroyed, so its callers stop at an empty answer before they touch a
 * member again.
 */
#include "authoring/frm_extract.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include "app/manage_files.h"
#include "app/page_range.h"
#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "authoring/extract_dialog_history.h"
#include "authoring/page_extraction_engine.h"
#include "authoring/page_extraction_folders.h"
#include "authoring/page_extraction_naming.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/not_answering.h"
#include "platform/answering/question_keys.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/file_kind.h"
#include "platform/form_controls.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/path_text_field.h"
#include "platform/shown_text.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
using platform::GetFileNamePart;
using platform::RemoveExtension;

namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }
QString QText(const char* key) { return QString::fromStdString(Text(key)); }

// The page number typed in a range box; nullopt for an empty or unreadable
// text.
std::optional<int> BoxNumber(const QLineEdit* box) {
  const std::optional<std::int32_t> value = ParseLong(box->text().toStdString());
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// The text without its leading and trailing blanks.
std::string Trim(const std::string& text) {
  // Only the space character counts as blank; a tab stays. For "  a b " the first kept position is
  // 2 and the last 4, so 4 - 2 + 1 = 3 characters remain, "a b". A text of nothing but spaces
  // returns before that sum, which needs both positions to exist.
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// What the destination is, asked before it is made.
struct DestinationFound {
  // Together with `folder` this tells three cases apart: nothing there (OK makes it), a folder
  // (used as it is), and something else of that name (refused).
  bool there = false;
  bool folder = false;
};

QFont SmallFont(const QFont& base) {
  QFont font = base;
  font.setFamily("Small Fonts");
  font.setPointSize(6);
  return font;
}

}  // namespace

void StoreCurrentPageJob(ExtractionJobState& job, const ExtractViewState& view, bool close_single) {
  // Without a page list the job keeps what it held before.
  if (view.pages == nullptr) return;
  ExtractPageList list{view.pages->Items(), view.pages->Tag()};
  if (view.second_page != -1 && view.double_page_ticked && !view.from_previews) {
    // The pair in page order, whichever side shows which.
    const int first = std::min(view.current_page, view.second_page);
    const int last = std::max(view.current_page, view.second_page);
    StoreExtractJob(job, std::move(list), first, last, true);
    return;
  }
  // In the previews the page meant is the one selected there, which need not be the current one;
  // for the same reason the pair above is skipped when the call comes from them.
  const int page = view.from_previews ? view.preview_selected_page : view.current_page;
  StoreExtractJob(job, std::move(list), page, page, close_single);
}

frmExtract::frmExtract(ExtractDialogParts parts, QWidget* parent)
    : QDialog(parent), parts_(std::move(parts)) {
  setObjectName("frmExtract");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Wide enough for the longest translation of each option beside its
  // boxes: the prefix options take two thirds of a line.
  setFixedSize(FormPixels(6900, true), FormPixels(5160, false));

  Text1 = MakeControl<QComboBox>(this, "Text1", 120, 120, 6180, 315);
  Text1->setEditable(true);
  // Text typed into the box must not become a row by itself: the rows are the folder history,
  // which OK updates through the store.
  Text1->setInsertPolicy(QComboBox::NoInsert);
  Command1 = MakeControl<QPushButton>(this, "Command1", 6360, 120, 420, 315);
  Command1->setText("...");
  connect(Command1, &QPushButton::clicked, this, &frmExtract::Command1_Click);

  fraPages = MakeControl<QGroupBox>(this, "fraPages", 120, 540, 6660, 1860);
  Option1 = MakeControl<QRadioButton>(fraPages, "Option1", 120, 240, 6420, 285);
  Option2 = MakeControl<QRadioButton>(fraPages, "Option2", 120, 540, 6420, 285);
  Option3 = MakeControl<QRadioButton>(fraPages, "Option3", 120, 840, 2400, 285);
  lblDesde = MakeControl<QLabel>(fraPages, "lblDesde", 2580, 870, 600, 255);
  txtDesde = MakeControl<QLineEdit>(fraPages, "txtDesde", 3240, 840, 720, 285);
  lblHasta = MakeControl<QLabel>(fraPages, "lblHasta", 4080, 870, 480, 255);
  txtHasta = MakeControl<QLineEdit>(fraPages, "txtHasta", 4620, 840, 720, 285);
  Option4 = MakeControl<QRadioButton>(fraPages, "Option4", 120, 1140, 6420, 285);
  txtCustom = MakeControl<QLineEdit>(fraPages, "txtCustom", 360, 1440, 6180, 285);
  for (QLineEdit* box : {txtDesde, txtHasta}) {
    box->setAlignment(Qt::AlignHCenter);
    // Four characters hold page numbers up to 9999.
    box->setMaxLength(4);
  }
  // `clicked` comes from the user, not from setChecked. The handlers can therefore check their own
  // button without being called again, and Form_Load can call them directly to set a starting
  // state.
  connect(Option1, &QRadioButton::clicked, this, &frmExtract::Option1_Click);
  connect(Option2, &QRadioButton::clicked, this, &frmExtract::Option2_Click);
  connect(Option3, &QRadioButton::clicked, this, &frmExtract::Option3_Click);
  connect(Option4, &QRadioButton::clicked, this, &frmExtract::Option4_Click);

  // Radio buttons exclude each other within one parent, so giving the naming options their own
  // group box keeps them independent of the page options.
  fraNaming = MakeControl<QGroupBox>(this, "fraNaming", 120, 2520, 6660, 1260);
  Option5 = MakeControl<QRadioButton>(fraNaming, "Option5", 120, 240, 6420, 285);
  Option6 = MakeControl<QRadioButton>(fraNaming, "Option6", 120, 540, 4560, 285);
  txtNameContenedor = MakeControl<QLineEdit>(fraNaming, "txtNameContenedor", 4740, 540, 1800, 285);
  Option7 = MakeControl<QRadioButton>(fraNaming, "Option7", 120, 870, 4560, 285);
  txtNameCustom = MakeControl<QLineEdit>(fraNaming, "txtNameCustom", 4740, 870, 1800, 285);
  txtNameContenedor->setReadOnly(true);
  SetBoxBackground(txtNameContenedor, false);
  connect(Option5, &QRadioButton::clicked, this, &frmExtract::Option5_Click);
  connect(Option6, &QRadioButton::clicked, this, &frmExtract::Option6_Click);
  connect(Option7, &QRadioButton::clicked, this, &frmExtract::Option7_Click);

  fraImprove = MakeControl<QGroupBox>(this, "fraImprove", 120, 3900, 6660, 540);
  chkExtractMejora = MakeControl<QCheckBox>(fraImprove, "chkExtractMejora", 120, 180, 6420, 285);

  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar", 2040, 4620, 1260, 375);
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar", 3600, 4620, 1260, 375);
  // Enter is decided in keyPressEvent from the focus flags. With auto-default left on, a focused
  // button would take the key itself; as it is, Enter on Command1 reaches the dialog and means OK.
  for (QPushButton* button : {Command1, cmdAceptar, cmdCancelar}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(cmdAceptar, &QPushButton::clicked, this, &frmExtract::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmExtract::cmdCancelar_Click);

  // The filter feeds the focus flags and applies the key limits, so a new box that needs either
  // has to be added here. For Text1 the inner line edit is watched, not the combo box.
  for (QObject* watched : std::initializer_list<QObject*>{txtDesde, txtHasta, txtCustom, txtNameContenedor,
                                                           txtNameCustom, cmdCancelar, Text1->lineEdit()}) {
    watched->installEventFilter(this);
  }

  RegisterLoadedWindow(this);
  Form_Load();
}

frmExtract::~frmExtract() { UnregisterLoadedWindow(this); }

template <typename Result>
std::optional<Result> frmExtract::Answered(const std::string& path, const std::string& key,
                                          std::function<Result()> question) {
  // The wait lets the window go on handling events, so the dialog can be gone when it returns. The
  // guarded pointer is tested before any member or the message box is used. An empty result means
  // the caller must stop; when the path did not answer, the user has already been told here.
  const QPointer<frmExtract> alive(this);
  const platform::Answer<Result> answer =
      platform::AwaitAnswer<Result>(asker_, 0, path, key, std::move(question), this);
  if (alive.isNull()) return std::nullopt;
  if (answer.DoesNotAnswer()) {
    platform::ShowMessageBox(Text("ERROR"), platform::NotAnsweringText(path, answer.error),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
  }
  return answer.value;
}

int frmExtract::PageCount() const { return parts_.view.pages ? parts_.view.pages->ListCount() : 0; }

void frmExtract::SetBoxBackground(QLineEdit* box, bool window_colour) {
  QPalette palette = box->palette();
  // Both colours come from the application's palette rather than the box's own, so switching back
  // and forth does not build on an earlier change.
  palette.setColor(QPalette::Base, window_colour ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
  box->setPalette(palette);
}

void frmExtract::Uploadlanguage() {
  try {
    setWindowTitle(QText("FRM1_MENU_EXTRACTTOFOLDER"));
    cmdAceptar->setText(QText("OK"));
    cmdCancelar->setText(QText("CANCEL"));
    Option1->setText(QText("FRMEXTRACT_CURRENTIMAGE"));
    Option2->setText(QText("FRMEXTRACT_EXTRACTALL"));
    Option3->setText(QText("FRMIEXTRACT_EXTRACTRANGE"));
    Option4->setText(QText("FRMIEXTRACT_EXTRACTRANGE") + " (W,X,Y-Z,..):");
    lblDesde->setText(QText("FRMIMPRIMIR_FROM"));
    lblHasta->setText(QText("FRMIMPRIMIR_TO"));
    chkExtractMejora->setText(QText("FRMIEXTRACT_IMPROVEIMAGE"));
    Option5->setText(QText("FRMIEXTRACT_KEEPNAME"));
    Option7->setText(QText("FRMIEXTRACT_ADDCUSTOMPREFIX"));
    const std::string tag = parts_.view.pages ? parts_.view.pages->Tag() : std::string();
    // The document kind decides both the caption and where the offered prefix comes from: the page
    // list's tag for a container, the open PDF's path for a PDF. A tag of "/books/Tale.cbz" gives
    // "Tale". For other kinds the box is hidden, while the option itself stays available.
    if (parts_.view.document_kind == kDocumentContainer) {
      Option6->setText(QText("FRMIEXTRACT_ADDCBPREFIX2"));
      txtNameContenedor->setVisible(true);
      txtNameContenedor->setText(platform::ShownText(RemoveExtension(GetFileNamePart(tag))));
    } else if (parts_.view.document_kind == kDocumentPdf) {
      Option6->setText(QText("FRMIEXTRACT_ADDCBPREFIX3"));
      txtNameContenedor->setVisible(true);
      txtNameContenedor->setText(platform::ShownText(RemoveExtension(GetFileNamePart(parts_.view.open_pdf_path))));
    } else {
      Option6->setText(QText("FRMIEXTRACT_ADDCBPREFIX"));
      txtNameContenedor->setVisible(false);
    }
    // Comes before the loop below, so that fonts applied across the window cannot replace the
    // small ones.
    if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
    // These three keep their small design font.
    for (QWidget* box : std::initializer_list<QWidget*>{Text1, txtNameCustom, txtNameContenedor}) {
      box->setFont(SmallFont(box->font()));
    }
  } catch (const std::exception&) {
    // Texts that cannot be applied leave the window as it is.
  }
}

void frmExtract::Form_Load() {
  Uploadlanguage();
  ConfigStore* store = parts_.store;
  ExtractionJobState* job = parts_.job;
  // The quick-extract folder is a starting value for a job without a target; a folder the job
  // already holds, such as one picked earlier through Command1, is kept.
  if (store && job && job->ExtractTargetFolder.empty()) {
    job->ExtractTargetFolder = QuickExtractFolder(*store);
  }
  const std::string target = job ? job->ExtractTargetFolder : std::string();

  // The improvement box is offered exactly when the extraction would filter.
  const std::string tag = parts_.view.pages ? parts_.view.pages->Tag() : std::string();
  const bool filters = store && ExtractionFiltersApply(*store, parts_.view.document_kind, tag);
  chkExtractMejora->setEnabled(filters);
  // A box that is not offered shows unticked even when the stored line is "1". OK leaves that line
  // alone for a disabled box, so the stored choice survives.
  chkExtractMejora->setChecked(filters && store->Line(CfgExtractWithImprovement) == "1");

  platform::ShowPaths(Text1, store ? ExtractDestinationList(*store, target) : std::vector<std::string>(), target);

  if (parts_.view.always_on_top) GetDesktopWindows().SetStaysOnTop(this, true);

  // Called as if clicked, so that page_mode_, the button and the enabled boxes start out agreeing.
  Option1_Click();
  txtDesde->setText("1");
  txtHasta->setText(QString::number(PageCount()));
  txtCustom->setText(QString::fromStdString(job ? job->ExtractCustomPages : std::string()));
  // Until a watched control reports focus, Enter counts as OK.
  focus_desde_ = focus_hasta_ = focus_cancelar_ = focus_custom_ = false;

  // "1" is the document's name as prefix and "2" the typed prefix; anything else, an empty line
  // included, keeps the page names. OK writes the same codes back.
  const std::string naming = store ? store->Line(CfgExtractNaming) : std::string();
  if (naming == "1") {
    Option6_Click();
  } else if (naming == "2") {
    Option7_Click();
  } else {
    Option5_Click();
  }
  txtNameCustom->setText(QString::fromStdString(store ? store->Line(CfgExtractPrefix) : std::string()));
}

void frmExtract::Option1_Click() {
  // OK switches on page_mode_ and does not look at the page buttons, so each page handler has to
  // set the number along with its button.
  page_mode_ = 1;
  Option1->setChecked(true);
  txtDesde->setEnabled(false);
  txtHasta->setEnabled(false);
  txtCustom->setEnabled(false);
}

void frmExtract::Option2_Click() {
  page_mode_ = 2;
  Option2->setChecked(true);
  txtDesde->setEnabled(false);
  txtHasta->setEnabled(false);
  txtCustom->setEnabled(false);
}

void frmExtract::Option3_Click() {
  page_mode_ = 3;
  Option3->setChecked(true);
  txtDesde->setEnabled(true);
  // The boxes keep their text while disabled, so going to another option and back loses nothing
  // typed.
  txtHasta->setEnabled(true);
  txtCustom->setEnabled(false);
}

void frmExtract::Option4_Click() {
  page_mode_ = 4;
  Option4->setChecked(true);
  txtDesde->setEnabled(false);
  txtHasta->setEnabled(false);
  txtCustom->setEnabled(true);
}

void frmExtract::Option5_Click() {
  // The naming options have no mode field: OK reads Option6 and Option7 themselves and takes
  // neither being checked as keeping the names.
  Option5->setChecked(true);
  txtNameContenedor->setEnabled(false);
  txtNameCustom->setEnabled(false);
  SetBoxBackground(txtNameCustom, false);
}

void frmExtract::Option6_Click() {
  Option6->setChecked(true);
  // Enabled but still read-only: the box shows which prefix will be used, and it cannot be edited.
  txtNameContenedor->setEnabled(true);
  txtNameCustom->setEnabled(false);
  SetBoxBackground(txtNameCustom, false);
}

void frmExtract::Option7_Click() {
  Option7->setChecked(true);
  txtNameContenedor->setEnabled(false);
  txtNameCustom->setEnabled(true);
  SetBoxBackground(txtNameCustom, true);
}

void frmExtract::Command1_Click() {
  try {
    const std::string title = Text("FRM1_MENU_EXTRACTTOFOLDER");
    const std::string start = platform::ShownPath(Text1);
    std::string chosen;
    // A picker supplied by the owner takes the place of the platform's folder dialog. Either way
    // an empty result means no folder was chosen, and both the box and the job stay as they were.
    if (parts_.pick_folder) {
      chosen = parts_.pick_folder(this, title, start);
    } else {
      platform::PickFolderRequest request;
      request.title = title;
      request.start_folder = start;
      request.new_style = true;
      chosen = platform::PickFolder(request, this).folder;
    }
    if (chosen.empty()) return;
    // Whether the folder is still there is asked off the interface thread,
    // the window answering meanwhile; closed first, or another folder
    // picked meanwhile, it hears nothing.
    const std::optional<bool> there =
        Answered<bool>(chosen, platform::kExistsKey, [chosen] { return platform::PathExists(chosen); });
    if (!there || !*there) return;
    platform::ShowPath(Text1->lineEdit(), chosen);
    if (parts_.job) parts_.job->ExtractTargetFolder = chosen;
  } catch (const std::exception&) {
    // A failing folder browser changes nothing.
  }
}

// An empty box, or "0", becomes "1". A start past the end is pulled down to it: from 12 with to 8
// becomes 8. When the end box cannot be read there is nothing to compare with, and the start
// stays.
void frmExtract::txtDesde_Validate() {
  const std::optional<int> value = BoxNumber(txtDesde);
  if (!value || *value < 1) {
    txtDesde->setText("1");
    return;
  }
  const std::optional<int> to = BoxNumber(txtHasta);
  if (to && *value > *to) txtDesde->setText(QString::number(*to));
}

// The mirror of txtDesde_Validate, bounded by the page count. With 20 pages, "25" or an empty box
// becomes "20", and "3" with a start of 5 becomes "5".
void frmExtract::txtHasta_Validate() {
  const int count = PageCount();
  const std::optional<int> value = BoxNumber(txtHasta);
  if (!value || *value > count) {
    txtHasta->setText(QString::number(count));
    return;
  }
  const std::optional<int> from = BoxNumber(txtDesde);
  if (from && *value < *from) txtHasta->setText(QString::number(*from));
}

void frmExtract::ValidateRange(int& first, int& last) {
  // Enter or a click can bring OK before a box has been left, so both checks run again, start
  // first. They do not settle every case: with 20 pages, from 30 to 25 turns into 25 and then 20,
  // and it is the clamp below that brings the start down to 20.
  txtDesde_Validate();
  txtHasta_Validate();
  const int count = PageCount();
  // std::clamp needs its lower bound not above its upper one, hence at least 1 here. Without pages
  // the result is 1 to 0, an empty range.
  first = std::clamp(BoxNumber(txtDesde).value_or(1), 1, std::max(count, 1));
  last = std::clamp(BoxNumber(txtHasta).value_or(count), 0, count);
  // From 5 to 0 gets here: the start box drops to 0, the clamp lifts `first` to 1, and `last` is
  // still 0. The result is page 1 alone.
  if (last < first) last = std::min(first, count);
}

void frmExtract::cmdAceptar_Click() {
  ConfigStore* store = parts_.store;
  ExtractionJobState* job = parts_.job;
  if (store == nullptr || job == nullptr) return;

  // A typed prefix that the page names could not keep whole is refused
  // before anything is made or stored, with the system's own words for it.
  const std::string prefix = txtNameCustom->text().toStdString();
  // The limit counts UTF-8 bytes, not characters, so an accented letter such as "é" takes two. It
  // is tested when the typed prefix is the one in use; with another option the text is merely
  // stored.
  if (Option7->isChecked() && prefix.size() > kCustomPrefixMaxBytes) {
    platform::ShowMessageBox(Text("ERROR"),
                             Text("FRMIEXTRACT_ADDCUSTOMPREFIX") + "\n\"" + prefix + "\"\n" +
                                 platform::ReasonText(ENAMETOOLONG) + ".",
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
    txtNameCustom->setFocus();
    return;
  }

  // The trimmed path is written back, so the box shows the very folder that is asked about, made
  // and remembered.
  const std::string folder = Trim(platform::ShownPath(Text1));
  platform::ShowPath(Text1->lineEdit(), folder);
  job->ExtractCustomPages = Trim(txtCustom->text().toStdString());

  // What the folder is, and making it when it is missing, is asked off the
  // interface thread with the window answering. Closed meanwhile, or OK
  // pressed again, this press goes no further: a folder found missing is
  // made only while the window still wants it.
  bool is_folder = false;
  // Why the destination cannot be had, told with the message.
  platform::MissingFoldersMade not_had;
  if (!folder.empty()) {
    // The question works on its own copy of the path, because it runs on another thread. An empty
    // box skips it and falls through to the error message below.
    const std::optional<DestinationFound> found = Answered<DestinationFound>(
        folder, "extract destination",
        [folder] { return DestinationFound{PathExists(folder), platform::IsFolder(folder)}; });
    if (!found) return;
    is_folder = found->folder;
    // A file in the way cannot be turned into a folder, so nothing is made and ENOTDIR explains
    // the refusal.
    if (found->there && !found->folder) not_had = {ENOTDIR, folder};
    if (!found->there) {
      const std::optional<platform::MissingFoldersMade> made =
          Answered<platform::MissingFoldersMade>(folder, std::string(), [folder] { return MakeExtractFolder(folder); });
      if (!made) return;
      is_folder = made->error == 0;
      not_had = *made;
    }
  }
  if (!is_folder) {
    platform::ShowMessageBox(Text("ERROR"), FolderNotHadText(not_had), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, this);
    return;
  }
  // The job takes the folder once it is known to exist; a refused one leaves the earlier target in
  // place.
  job->ExtractTargetFolder = folder;

  UpdateExtractFolderHistory(*store, parts_.settings_file, folder);
  if (parts_.write_config_now) parts_.write_config_now();

  const PageListControl* pages = parts_.view.pages;
  // A copy of the items and the tag, so the job holds a list of its own rather than a view of the
  // control.
  const ExtractPageList all{pages ? pages->Items() : std::vector<std::string>(), pages ? pages->Tag() : std::string()};
  switch (page_mode_) {
    case 1:
      StoreCurrentPageJob(*job, parts_.view, false);
      break;
    case 2:
      StoreExtractJob(*job, all, 1, static_cast<int>(all.items.size()), false);
      break;
    case 3: {
      int first = 1, last = 0;
      ValidateRange(first, last);
      StoreExtractJob(*job, all, first, last, false);
      break;
    }
    default: {
      // The chosen items are gathered into a list of their own, so the job covers that list from 1
      // to its length, not the original page numbers: "2,5-7" in a book of 20 pages gives four
      // items and a job from 1 to 4.
      ExtractPageList chosen{FillPageRangeList(txtCustom->text().toStdString(), all.items), all.tag};
      // Nothing usable was typed: the dialog stays open for another try.
      if (chosen.items.empty()) {
        platform::ShowMessageBox(Text("ERROR"), Text("FRMMSGBOX_PAGENOTVALID"), platform::MsgIcon::Information,
                                 platform::MsgButtons::Ok, this);
        return;
      }
      // Counted before the list is moved away on the next line.
      const int count = static_cast<int>(chosen.items.size());
      StoreExtractJob(*job, std::move(chosen), 1, count, false);
      break;
    }
  }

  // The menu caption shows the quick-extract folder, so it is rebuilt when that folder really
  // changes.
  if (store->Line(CfgDirectExtractFolder) != job->ExtractTargetFolder) {
    store->ChangeLine(CfgDirectExtractFolder, job->ExtractTargetFolder);
    if (parts_.set_quick_extract_caption) {
      parts_.set_quick_extract_caption(QuickExtractMenuCaption(*store, Text("FRM1_MENU_EXTRACTTOFOLDER2")));
    }
  }
  if (chkExtractMejora->isEnabled()) store->ChangeLine(CfgExtractWithImprovement, chkExtractMejora->isChecked() ? "1" : "0");
  store->ChangeLine(CfgExtractNaming, Option6->isChecked() ? "1" : Option7->isChecked() ? "2" : "0");
  store->ChangeLine(CfgExtractPrefix, prefix);
  accept();
}

void frmExtract::cmdCancelar_Click() { QDialog::reject(); }

bool frmExtract::KeyAllowed(QObject* box, const QString& text) const {
  if (text.isEmpty()) return true;  // keys without a character (arrows, Delete)
  const QChar c = text.at(0);
  if (c == QChar(8)) return true;  // Backspace
  // isDigit also accepts the digits of other scripts; the second test keeps to 0 to 9.
  if (box == txtDesde || box == txtHasta) return c.isDigit() && c.unicode() < 128;
  if (box == txtCustom) return (c.isDigit() && c.unicode() < 128) || c == ',' || c == '-';
  // The name boxes: no character a file name cannot hold on any desktop.
  return !QString("\\/*:\"|<>?").contains(c);
}

bool frmExtract::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      // Focus is recorded as it moves because keyPressEvent decides from these flags what Enter
      // means.
      const bool in = event->type() == QEvent::FocusIn;
      if (watched == txtDesde) focus_desde_ = in;
      if (watched == txtHasta) focus_hasta_ = in;
      if (watched == txtCustom) focus_custom_ = in;
      if (watched == cmdCancelar) focus_cancelar_ = in;
      // Text1_GotFocus: the caret goes to the end of the folder.
      if (in && watched == Text1->lineEdit()) Text1->lineEdit()->end(false);
      // Leaving a range box checks its value, unless the dialog itself is
      // going away.
      if (!in && isVisible()) {
        if (watched == txtDesde) txtDesde_Validate();
        if (watched == txtHasta) txtHasta_Validate();
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // These keys go straight to the dialog's handler and stop there, before the focused box can
      // act on them itself.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
        keyPressEvent(key);
        return true;
      }
      // Returning true swallows the key. The folder box is exempt because a path needs "/", which
      // KeyAllowed refuses in names.
      if (watched != cmdCancelar && watched != Text1->lineEdit() && !KeyAllowed(watched, key->text())) return true;
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void frmExtract::keyPressEvent(QKeyEvent* event) {
  event->accept();
  switch (event->key()) {
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on Cancel cancels. In the range and custom page boxes it does nothing, so finishing
      // a number there does not start the extraction; anywhere else it is OK.
      if (focus_cancelar_) {
        cmdCancelar_Click();
      } else if (!focus_desde_ && !focus_hasta_ && !focus_custom_) {
        cmdAceptar_Click();
      }
      return;
    default:
      // Takes back the accept above, so that a key not handled here is not marked as used.
      event->ignore();
      QDialog::keyPressEvent(event);
  }
}

}  // namespace folivant
