// Every window in each of the nine interface languages: the text of each
// visible label, check box, option button, push button and frame title fits
// its control in the control's own font (the common control font the
// resource window chose, as in the program), and no two visible controls side
// by side overlap, and none reaches past its frame or window. Each window is
// built afresh in each language, as a reader opening it in that language
// gets it. The main window is left out: its translated texts are its menus
// and a hint that takes the size of its text.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/language_choice.h"
#include "app/mouse_actions.h"
#include "app/splash_window.h"
#include "authoring/file_list_picker.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_rename_file.h"
#include "library/frm_delete_slots.h"
#include "library/frm_ranking_stats.h"
#include "library/frm_statistics.h"
#include "mainwindow/frm_file_info_output.h"
#include "mainwindow/frm_password_input.h"
#include "mainwindow/frm_transition.h"
#include "printing/frm_print_tip.h"
#include "printing/frm_slideshow_times.h"
#include "settings/frm_about.h"
#include "settings/frm_filter.h"
#include "settings/frm_go_to_page.h"
#include "settings/frm_line_jump.h"
#include "settings/frm_main_screen_style.h"
#include "settings/frm_mouse_config.h"
#include "settings/frm_related_packages.h"
#include "settings/frm_short_keys_custom.h"
#include "settings/frm_slideshow_interval.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/frm_progress_create_cb.h"
#include "containers/sevenz_progress.h"
#include "library/frm_progress_search_cb.h"
#include "mainwindow/frm_ask_rating.h"
#include "mainwindow/frm_pdf.h"
#include "printing/frm_preview.h"
#include "printing/frm_preview_pres.h"
#include "printing/frm_progress_print.h"
#include "authoring/frm_extract.h"
#include "authoring/frm_password.h"
#include "containers/page_list_control.h"
#include "library/frm_search_cb.h"
#include "printing/frm_print.h"
#include "settings/resources_window.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* kLanguageNames[kLanguageCount] = {"English", "Spanish", "Portuguese", "Italian", "French",
                                                        "German",  "Czech",   "Serbian",    "Dutch"};

// A button's text as drawn: "&&" is one "&", a single "&" marks the
// mnemonic and is not drawn.
QString DrawnButtonText(const QString& text) {
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// The text a control shows, or an empty string for a control whose text is
// not checked here (pictures, empty controls, input boxes).
QString ShownText(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) return frame->title();
  return {};
}

// The width of the blanks that end the lines of `text` in `font`: they take
// room in a size hint but draw nothing, so nothing of them can be cut.
int TrailingBlanksWidth(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  int widest_cut = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace()) --end;
    widest_cut = std::max(widest_cut, metrics.horizontalAdvance(line) - metrics.horizontalAdvance(line.left(end)));
  }
  return widest_cut;
}

// The room a control's text needs, in pixels, as its style lays it out.
QSize NeededSize(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->wordWrap()) return {0, label->heightForWidth(label->width())};
    QSize hint = label->sizeHint();
    if (!Qt::mightBeRichText(label->text())) hint.rwidth() -= TrailingBlanksWidth(label->font(), label->text());
    return hint;
  }
  const QStyle* style = control->style();
  const QFontMetrics metrics(control->font());
  if (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr) {
    // Indicator, its spacing and the text, from the style; in height the
    // taller of the text and the indicator.
    const bool check = qobject_cast<const QCheckBox*>(control) != nullptr;
    const int indicator =
        style->pixelMetric(check ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight, nullptr, control);
    const int width =
        control->sizeHint().width() - TrailingBlanksWidth(control->font(), DrawnButtonText(ShownText(control)));
    return {width, std::max(metrics.height(), indicator)};
  }
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    // The text (and picture) inside the style's contents rectangle of the
    // button, that is within its frame.
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString text = DrawnButtonText(button->text());
    int width = metrics.horizontalAdvance(text) - TrailingBlanksWidth(button->font(), text);
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    return {width + button->width() - contents.width(), metrics.height() + button->height() - contents.height()};
  }
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
    // The title sits inside the frame's left and right lines.
    const QString title = DrawnButtonText(frame->title());
    return {metrics.horizontalAdvance(title) - TrailingBlanksWidth(frame->font(), title) + 2 * 8, 0};
  }
  return {};
}

// A control that the reader sees as one piece: a text, a button or an input
// box. Frames, panels and picture holders may carry others on purpose.
bool IsLeafControl(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return !label->text().isEmpty();
  return qobject_cast<const QAbstractButton*>(control) != nullptr ||
         qobject_cast<const QLineEdit*>(control) != nullptr || qobject_cast<const QComboBox*>(control) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(control) != nullptr;
}

std::string Name(const QWidget* control) { return control->objectName().toStdString(); }

// Where a control draws, in its parent: a label only where its text lies
// (a label's box is often wider than its text, and a neighbour may sit in
// the empty part), any other control over its whole rectangle.
QRect DrawnArea(const QWidget* control) {
  const auto* label = qobject_cast<const QLabel*>(control);
  if (label == nullptr || label->wordWrap() || Qt::mightBeRichText(label->text())) return control->geometry();
  const QRect contents = label->contentsRect();
  const QRect text = label->fontMetrics().boundingRect(contents, static_cast<int>(label->alignment()), label->text());
  return text.intersected(contents).translated(label->pos());
}

// Every fault of `window` as it stands, one line each.
std::vector<std::string> LayoutFaults(QWidget& window, const std::string& language) {
  std::vector<std::string> faults;
  const std::string where = Name(&window) + " (" + language + "): ";
  std::vector<QWidget*> leaves;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window)) continue;
    // Controls inside another control's own parts (a combo box's line edit,
    // a spin box's buttons) belong to that control.
    if (qobject_cast<QComboBox*>(control->parentWidget()) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr) {
      continue;
    }
    if (IsLeafControl(control)) {
      leaves.push_back(control);
      // A control reaching past its frame or window is cut there.
      if (!control->parentWidget()->rect().contains(control->geometry())) {
        faults.push_back(where + Name(control) + " \"" + ShownText(control).toStdString() + "\" reaches past " +
                         Name(control->parentWidget()));
      }
    }
    const QString text = ShownText(control);
    if (text.isEmpty() || text.toStdString() == CLanguage::GetNotFoundString()) continue;
    const QSize needed = NeededSize(control);
    const bool too_wide = needed.width() > control->width();
    const bool too_high = needed.height() > control->height();
    if (too_wide || too_high) {
      std::ostringstream line;
      line << where << Name(control) << " \"" << text.toStdString() << "\" needs " << needed.width() << " x "
           << needed.height() << " px, has " << control->width() << " x " << control->height();
      faults.push_back(line.str());
    }
  }
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    for (std::size_t j = i + 1; j < leaves.size(); ++j) {
      if (leaves[i]->parentWidget() != leaves[j]->parentWidget()) continue;
      if (!DrawnArea(leaves[i]).intersects(DrawnArea(leaves[j]))) continue;
      faults.push_back(where + Name(leaves[i]) + " \"" + ShownText(leaves[i]).toStdString() + "\" overlaps " +
                       Name(leaves[j]) + " \"" + ShownText(leaves[j]).toStdString() + "\"");
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class TranslatedLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"home", "config", "data", "cache", "runtime"})
      std::filesystem::create_directories(root.File(folder));
    std::filesystem::permissions(root.File("runtime"), std::filesystem::perms::owner_all);
    resources = std::make_unique<frmResources>(resource_store);
    // The widths mean something only in a font that is installed, as on a
    // desktop (fontconfig's stand-in for the designed family).
    const QString family = QFontInfo(resources->lblFont().font()).family();
    ASSERT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
  }
  void TearDown() override {
    resources.reset();
    LanguageCatalogue().SetLanguageSelected(kLanguageEnglish);
  }

  // Builds the window in each language with `make`, shows it (unless
  // `show` is false: a window whose showing starts its work) and collects
  // its faults.
  std::vector<std::string> FaultsInEveryLanguage(const std::function<std::unique_ptr<QWidget>()>& make,
                                                 bool show = true) {
    std::vector<std::string> faults;
    for (int language = 0; language < kLanguageCount; ++language) {
      LanguageCatalogue().SetLanguageSelected(language);
      std::unique_ptr<QWidget> window = make();
      if (show) window->show();
      QApplication::processEvents();
      for (std::string& fault : LayoutFaults(*window, kLanguageNames[language])) faults.push_back(std::move(fault));
      window->hide();
    }
    return faults;
  }

  TempDir root;
  ScopedEnv home{"HOME", root.File("home")};
  ScopedEnv config{"XDG_CONFIG_HOME", root.File("config")};
  ScopedEnv data{"XDG_DATA_HOME", root.File("data")};
  ScopedEnv cache{"XDG_CACHE_HOME", root.File("cache")};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", root.File("runtime")};
  ConfigStore resource_store;
  std::unique_ptr<frmResources> resources;
};

class QuietLibraryHost : public LibraryDialogHost {
 public:
  explicit QuietLibraryHost(std::string folder) : folder_(std::move(folder)) {}
  int DocumentKind() const override { return kDocumentContainer; }
  std::string OpenContainerPath() const override { return "/comics/Hero 01.cbz"; }
  bool AlwaysOnTopChecked() const override { return false; }
  std::string DataFolder() const override { return folder_; }
  std::string PickFolder(QWidget*, const std::string&, const std::string&) override { return {}; }

 private:
  std::string folder_;
};

// The library and the windows it opens.
TEST_F(TranslatedLayoutsTest, Library) {
  QuietLibraryHost host(root.File("data"));
  ConfigStore store;
  LibraryState state;
  ConfigLineArray lines;
  RunUsage usage;
  std::array<std::int32_t, kChartBars> ratings{};
  ratings[3] = 12;
  DeleteSlotsParts slot_parts;
  slot_parts.items = {{"Hero 01.cbz", true}, {"Saga 02.cbr", false}};
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
      {"library",
       [&] {
         auto dialog = std::make_unique<frmSearchCb>(host, store, state);
         dialog->Form_Load();
         return dialog;
       }},
      {"statistics", [&] { return std::make_unique<frmStatistics>(StatisticsParts{&lines, &usage, false}); }},
      {"rating chart", [&] { return std::make_unique<frmRankingStats>(ratings, false); }},
      {"delete bookmarks", [&] { return std::make_unique<frmDeleteSlots>(slot_parts); }},
  };
  for (const auto& [name, make] : windows) {
    const auto faults = FaultsInEveryLanguage(make);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
  }
}

TEST_F(TranslatedLayoutsTest, ExtractDialog) {
  VectorPageList pages;
  for (int i = 1; i <= 12; ++i) pages.items.push_back("p" + std::to_string(100 + i) + ".jpg");
  pages.tag = "/comics/Hero 01.cbz";
  ConfigStore store;
  store.ConfigLines[CfgDirectExtractFolder] = root.File("home");
  ExtractionJobState job;
  for (int kind : {kDocumentContainer, kDocumentPdf, kDocumentImages}) {
    ExtractDialogParts parts;
    parts.view.pages = &pages;
    parts.view.document_kind = kind;
    parts.view.open_pdf_path = "/comics/Hero 02.pdf";
    parts.view.current_page = 5;
    parts.store = &store;
    parts.job = &job;
    const auto faults = FaultsInEveryLanguage([&] { return std::make_unique<frmExtract>(parts); });
    EXPECT_TRUE(faults.empty()) << "document kind " << kind << ":\n" << Joined(faults);
  }
}

TEST_F(TranslatedLayoutsTest, PasswordOfANewContainer) {
  NewContainerChoices choices;
  const auto faults = FaultsInEveryLanguage([&] { return std::make_unique<frmPassword>(choices); });
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Printers named by the test, printing to a PDF file that is never written.
class NamedPrinters : public PrinterChoice {
 public:
  explicit NamedPrinters(const std::string& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
  }
  std::vector<std::string> Names() const override { return {"Office printer"}; }
  std::string CurrentName() const override { return "Office printer"; }
  bool Select(const std::string&) override { return true; }
  QPrinter& Current() override { return printer; }
  bool ShowProperties(QWidget*) override { return true; }
  QPrinter printer;
};

TEST_F(TranslatedLayoutsTest, PrintDialog) {
  VectorPageList pages;
  for (int n = 1; n <= 8; ++n) pages.items.push_back("p" + std::to_string(n) + ".png");
  pages.tag = "/book.cbz";
  NamedPrinters printers(root.File("out.pdf"));
  RememberedPrintSettings settings;
  PrintJobState job;
  PrintDialogParts parts;
  parts.pages = &pages;
  parts.printers = &printers;
  parts.settings = &settings;
  parts.job = &job;
  parts.current_page = 5;
  parts.engine.yield = [] {};
  parts.engine.load_page = [](QImage& picture, const std::string&, const std::string&) {
    picture = QImage(60, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return true;
  };
  const auto faults = FaultsInEveryLanguage([&] { return std::make_unique<frmPrint>(parts); });
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Windows that need nothing of their owner, or only the configuration.
TEST_F(TranslatedLayoutsTest, SettingsAndInformationWindows) {
  ConfigStore store;
  ConfigGlobals globals;
  MouseActionTables tables;
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
      {"splash", [] { return std::make_unique<SplashWindow>(nullptr); }},
      {"about", [] { return std::make_unique<frmAbout>(); }},
      {"related packages", [] { return std::make_unique<frmRelatedPackages>(); }},
      {"print tip", [] { return std::make_unique<frmPrintTip>(); }},
      {"file information", [] { return std::make_unique<frmFileInfoOutput>(); }},
      {"archive password", [] { return std::make_unique<frmPasswordInput>(); }},
      {"line jump", [&] { return std::make_unique<frmNivelSalto>(store); }},
      {"shortcut keys", [&] { return std::make_unique<frmShortKeysCustom>(store); }},
      {"slide-show interval", [&] { return std::make_unique<frmAutoTime>(store, globals); }},
      {"mouse", [&] { return std::make_unique<frmMouseConfig>(store, tables); }},
  };
  for (const auto& [name, make] : windows) {
    const auto faults = FaultsInEveryLanguage(make);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
  }
}

class QuietMainWindow : public FilterDialogHost,
                        public GoToPageHost,
                        public ScreenStyleHost,
                        public TransitionDialogHost {
 public:
  bool ImprovementOn() const override { return true; }
  void ToggleImprovement() override {}
  int DocumentKind() const override { return kDocumentContainer; }
  std::string ContainerPath() const override { return "/comics/Hero 01.cbz"; }
  int PaletteMode() const override { return 0; }
  void SetPaletteMode(int) override {}
  void ReloadCurrentPage() override {}
  int PageCount() const override { return 24; }
  int CurrentPage() const override { return 3; }
  void GoToPage(int) override {}
  void UpdateCustomizedConf(int, bool) override {}
  void SetAutoBackColourMarks(bool) override {}
  int SecondPage() const override { return -1; }
  bool DoublePageChecked() const override { return false; }
  bool AlwaysOnTopChecked() const override { return false; }
  void PreviousPage() override {}
  void NextPage() override {}
};

class QuietThumbnailHost : public ThumbnailGridHost {
 public:
  int PageCount() const override { return 24; }
  int CurrentPage() const override { return 3; }
  ThumbnailSource Thumbnails() override {
    return [](int, std::int32_t size, QImage& picture) {
      picture = QImage(size, size, QImage::Format_RGB32);
      picture.fill(Qt::white);
      return true;
    };
  }
  void GoToPage(int) override {}
  bool ItemEnabled(std::string_view) const override { return true; }
  QString ItemText(std::string_view item) const override { return QString::fromUtf8(item.data(), item.size()); }
  void RunPageCommand(GridPageCommand, int) override {}
  void SetHideAfterPreviews() override {}
  const ConfigLineArray& ConfigLines() const override { return lines; }
  ConfigLineArray lines;
};

// Windows the main window opens over the page on view.
TEST_F(TranslatedLayoutsTest, WindowsOverTheOpenDocument) {
  ConfigStore store;
  QuietMainWindow host;
  QuietThumbnailHost thumbnails;
  QWidget owner;
  ConfigGlobals globals;
  SlideshowEditGlobals edit;
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
      {"improvement", [&] { return std::make_unique<frmFilter>(store, host); }},
      {"go to page", [&] { return std::make_unique<frmPagNumber>(host); }},
      {"screen style", [&] { return std::make_unique<frmMainScreenStyle>(host, store); }},
      {"transition", [&] { return std::make_unique<frmTransition>(host, store); }},
      {"slide-show times",
       [&] { return std::make_unique<frmSlideshowTimes>(globals, edit, 24, [](QWidget&) {}); }},
      {"thumbnails", [&] { return std::make_unique<frmPreview>(thumbnails, &owner); }},
  };
  for (const auto& [name, make] : windows) {
    const auto faults = FaultsInEveryLanguage(make);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
  }
}

TEST_F(TranslatedLayoutsTest, ContainerAuthoring) {
  ConfigStore store;
  ConfigGlobals globals;
  SlideshowEditGlobals edit;
  NewContainerChoices choices;
  RenameDialogShared shared;
  shared.RenameFromLibrary = true;
  shared.RenameSourceName = "Saga 01";
  QWidget owner;
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
      {"description",
       [&] {
         FileInfoDialogParts parts;
         parts.choices = &choices;
         parts.store = &store;
         parts.globals = &globals;
         parts.edit = &edit;
         parts.editor = [](QWidget&) { return false; };
         return std::make_unique<frmFileInfo>(std::move(parts));
       }},
      {"rename", [&] { return std::make_unique<frmRenameFile>(&owner, shared, RenamePageContext{}); }},
      {"file picker",
       [&] {
         FilePickerContext context;
         context.store = &store;
         context.document_kind = kDocumentContainer;
         context.volumes = {{"/", "/"}};
         return std::make_unique<frmSelectFiles>(&owner, std::move(context));
       }},
  };
  for (const auto& [name, make] : windows) {
    const auto faults = FaultsInEveryLanguage(make);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
  }
}

// The windows that show work going on, and the questions around reading.
TEST_F(TranslatedLayoutsTest, ProgressAndQuestionWindows) {
  ConfigStore store;
  RatingsStore ratings;
  bool stopped = false;
  long long created = 0;
  std::vector<double> times(25, 5.0);
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
      {"extraction progress", [] { return std::make_unique<frmProgressExtract>(nullptr, false, false); }},
      {"extraction that failed",
       [] {
         auto window = std::make_unique<frmProgressExtract>(nullptr, false, false);
         window->FinalizarProgreso(true, ENOENT);
         return window;
       }},
      {"creation progress",
       [&] { return std::make_unique<frmProgressCreateCb>(nullptr, ProgressCreateHooks{{}, &created}); }},
      {"creation cancelled",
       [&] {
         auto window = std::make_unique<frmProgressCreateCb>(nullptr, ProgressCreateHooks{{}, &created});
         window->cmdCancelar_Click();
         window->FinalizarProgreso(false);
         return window;
       }},
      {"search progress", [&] { return std::make_unique<frmProgressSearchCb>(nullptr, stopped, false); }},
      {"print progress", [] { return std::make_unique<frmProgressPrint>(nullptr, false); }},
      {"7z progress", [] { return std::make_unique<SevenZipProgressWindow>("/comics/Hero 01.cb7", nullptr); }},
      {"rating question",
       [&] {
         AskRatingParts parts;
         parts.container_path = "/comics/Hero 01.cbz";
         parts.data_folder = root.File("data");
         parts.ratings = &ratings;
         parts.fingerprint = [](const std::string&) { return std::optional<std::string>("5000"); };
         parts.store = &store;
         return std::make_unique<frmAskRating>(std::move(parts));
       }},
      {"slide-show player",
       [&] {
         SlideshowPlayerParts parts;
         parts.page_count = 24;
         parts.times = &times;
         parts.pictures = [](int, std::int32_t, QImage&) { return false; };
         return std::make_unique<frmPreviewPres>(std::move(parts), nullptr);
       }},
  };
  for (const auto& [name, make] : windows) {
    const auto faults = FaultsInEveryLanguage(make);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
  }
  // Shown, the import window would start converting at once.
  const auto faults = FaultsInEveryLanguage(
      [&] {
        PdfImportSettings settings;
        settings.pdf_path = root.File("book.pdf");
        return std::make_unique<frmPDF>(store, settings, FrmPdfServices{});
      },
      false);
  EXPECT_TRUE(faults.empty()) << "PDF import:\n" << Joined(faults);
}

}  // namespace
}  // namespace folivant
