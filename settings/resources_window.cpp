#include "settings/resources_window.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <stdexcept>

#include "app/config_writer.h"
#include "platform/file_pattern.h"
#include "app/page_range.h"
#include "settings/common_fonts.h"
#include "settings/control_colours.h"
#include "settings/icons/resource_pictures.h"
#include "settings/interface_theme.h"
#include "text/loaded_windows.h"

namespace folivant {

namespace {

// The style fonts are desktop families a Linux system often lacks. Their
// names stay (lines and windows copy them), but a missing one is drawn in
// the desktop's general font: left to fontconfig, "Impact" comes out in a
// symbol font on a stock Debian desktop and the menus become unreadable.
void DrawMissingFamilyInGeneralFont(const QString& family) {
  // A family that already has a substitute is left alone, so repeated calls do not add further
  // entries to the application-wide table.
  if (QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty()) return;
  QFont::insertSubstitution(family, QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
}

// The window that LoadedResources reports. As a QPointer it turns null by itself when that window
// is destroyed.
QPointer<frmResources>& CurrentResources() {
  static QPointer<frmResources> current;
  return current;
}

// The first three are system colour references, the others plain 0x00BBGGRR values: red is the
// lowest byte, so kRed is 0x0000FF.
constexpr std::uint32_t kWindowBackground = 0x80000005u;
constexpr std::uint32_t kMenuColour = 0x80000004u;
constexpr std::uint32_t kLight3d = 0x80000016u;
constexpr std::uint32_t kBlack = 0x000000u;
constexpr std::uint32_t kRed = 0x0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFu;

// Twips sizes of the designed holders, in pixels at 15 twips a pixel.
constexpr int kFontHolderWidth = 57;   // 855 twips
constexpr int kFontHolderHeight = 17;  // 255 twips

constexpr char kFontSampleDesignText[] = "AaBbCcDdSsEeRrHh";
constexpr char kFontSampleLine[] = "AaBbCcDdEeFfGgLlMmNnPpRrSsTtOoUuZzVv";

// The position in kStyleFonts is the style number, so GetLblFont indexes the holders with it
// directly.
struct StyleFontDesign {
  const char* holder;
  const char* family;
  bool bold;
  bool italic;
};

// Style 0 to 6, all at 9.75 pt.
constexpr std::array<StyleFontDesign, 7> kStyleFonts = {{
    {"lblDefault", "MS Sans Serif", true, true},
    {"lblBat", "Book Antiqua", false, true},
    {"lblSpider", "Comic Sans MS", true, false},
    {"lblHulk", "Impact", false, false},
    {"lblPink", "Garamond", false, false},
    {"lblSky", "Verdana", false, true},
    {"lblCustom", "Garamond", false, false},
}};
constexpr double kStyleFontPoints = 9.75;

struct StyleIconDesign {
  const char* name;
  StyleIcon drawing;
  std::uint32_t back_colour;
};

// The order counts: kStyleIconOfStyle refers to these entries by position. Style 1 has the value 0
// there and gets pctBat, style 6 has 5 and gets pctCustom.
constexpr std::array<StyleIconDesign, 6> kStyleIcons = {{
    {"pctBat", StyleIcon::Bat, kBlack},
    {"pctSpider", StyleIcon::Spider, kRed},
    {"pctHulk", StyleIcon::Hulk, kBlack},
    {"pctPink", StyleIcon::Pink, kBlack},
    {"pctSky", StyleIcon::Sky, kBlack},
    {"pctCustom", StyleIcon::Custom, kBlack},
}};

// Style number to its icon (styles 0 and 3 share the green one).
constexpr std::array<int, 7> kStyleIconOfStyle = {2, 0, 1, 2, 3, 4, 5};

// Names an element of a control array: "pctCache" and 0 give "pctCache(0)".
QString IndexedName(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

frmResources::frmResources(const ConfigStore& store) : QWidget(nullptr), store_(store) {
  setObjectName(QStringLiteral("frmResources"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_QuitOnClose, false);
  folivant::SetBackColor(*this, kWindowBackground);
  // No font is designed for the window: it starts with the default font.
  setFont(DefaultControlFont());
  // Must come before Form_Load, which sets and measures the font labels made here.
  BuildControls();

  // The window that was current is remembered, so that destroying this one can bring it back.
  previous_ = CurrentResources();
  CurrentResources() = this;
  RegisterLoadedWindow(this);
  Form_Load();
}

frmResources::~frmResources() {
  // Only the current window hands the place back. One destroyed while a later window is current
  // leaves that later one in place.
  if (CurrentResources() == this) CurrentResources() = previous_;
  // The writer's timer is one of this window's children: the writer goes
  // first, taking its timer out of the window before the children are freed.
  writer_.reset();
}

// Ignores its argument, so show() and setVisible(true) cannot bring the window up.
void frmResources::setVisible(bool) { QWidget::setVisible(false); }

// The timer is owned by the window and left stopped; whoever uses it has to start it.
QTimer* frmResources::MakeTimer(const char* name, int interval_ms) {
  auto* timer = new QTimer(this);
  timer->setObjectName(QLatin1String(name));
  timer->setInterval(interval_ms);
  return timer;
}

PictureBox* frmResources::MakePicture(const QString& name) { return new PictureBox(name, this); }

void frmResources::BuildControls() {
  // Lists.
  ListFilesToLoad_ = new ListBox(QStringLiteral("ListFilesToLoad"), false, this);
  ListInputAux_ = new ListBox(QStringLiteral("ListInputAux"), false, this);
  ListAuxOrdenada_ = new ListBox(QStringLiteral("ListAuxOrdenada"), true, this);
  CustomFileSource_ = new ListBox(QStringLiteral("CustomFileSource"), false, this);
  FileSourceFolderCommand_ =
      new FileListBox(QStringLiteral("FileSourceFolderCommand"), std::string(kPictureFilePattern), this);
  folivant::SetBackColor(*FileSourceFolderCommand_, kMenuColour);
  FileCbFilesInFolder_ =
      new FileListBox(QStringLiteral("FileCbFilesInFolder"), "*.cbr;*.cbz;*.cba;*. cbr;*. cbz;*. cba", this);

  // Scratch picture boxes.
  pctCache_.push_back(MakePicture(IndexedName("pctCache", 0)));
  PictureRotar2_ = MakePicture(QStringLiteral("PictureRotar2"));
  PictureRotar2_->SetAutoSize(false);
  for (int i = 0; i < 3; ++i) PictureImprimir_[static_cast<std::size_t>(i)] = MakePicture(IndexedName("PictureImprimir", i));
  PictureImprimir_[2]->SetBackColor(kWhite);
  for (int i = 0; i < 2; ++i) PictureAuxResize_[static_cast<std::size_t>(i)] = MakePicture(IndexedName("PictureAuxResize", i));
  pctFreePicture_ = MakePicture(QStringLiteral("pctFreePicture"));
  pctSourceComputeRatio_ = MakePicture(QStringLiteral("pctSourceComputeRatio"));
  pctSourceComputeRatio_->SetBorder(true);
  PictureExtraerMejora_ = MakePicture(QStringLiteral("PictureExtraerMejora"));
  ImageEmpty_ = MakePicture(QStringLiteral("ImageEmpty"));
  ImageEmpty_->SetBackColor(kLight3d);
  ImageEmpty_->SetAutoSize(false);
  ImageEmpty_->setAcceptDrops(true);
  ImageMousePointerAux_ = MakePicture(QStringLiteral("ImageMousePointerAux"));
  PictureTamanoControles_ = MakePicture(QString::fromUtf8("PictureTamañoControles"));

  // Images.
  auto image = [this](const char* name) {
    PictureBox* box = MakePicture(QLatin1String(name));
    box->SetAutoSize(false);
    return box;
  };
  ImageFileNotValid_ = image("ImageFileNotValid");
  ImageFileNotValid_->SetStretch(true);
  ImageFileNotValidgdiplus_ = image("ImageFileNotValidgdiplus");
  ImageFileNotValidgdiplus_->SetStretch(true);
  ImageAuxWidthMax_ = image("ImageAuxWidthMax");
  ImageAuxWidthMax_->SetStretch(true);
  ImageHandCursor2_ = image("ImageHandCursor2");
  ImageHandCursor2_->SetMouseIcon(QCursor(Qt::OpenHandCursor));
  ImageHandCursor3_ = image("ImageHandCursor3");
  ImageHandCursor3_->SetMouseIcon(QCursor(Qt::ClosedHandCursor));
  ImageCursorNull_ = image("ImageCursorNull");
  ImageCursorNull_->SetMouseIcon(QCursor(Qt::BlankCursor));
  ExcelIcon_ = image("ExcelIcon");
  // Auto-sizing goes back on for this one, so the box takes the size of the icon put into it next.
  ExcelIcon_->SetAutoSize(true);
  ExcelIcon_->SetPicture(DrawNeutralIcon());

  // Style icons and font holders.
  for (std::size_t k = 0; k < kStyleIcons.size(); ++k) {
    PictureBox* icon = MakePicture(QLatin1String(kStyleIcons[k].name));
    icon->SetBackColor(kStyleIcons[k].back_colour);
    icon->SetPicture(DrawStyleIcon(kStyleIcons[k].drawing));
    style_icons_[k] = icon;
  }
  // These boxes serve as carriers of a font and get no picture here.
  for (std::size_t k = 0; k < kStyleFonts.size(); ++k) {
    PictureBox* holder = MakePicture(QLatin1String(kStyleFonts[k].holder));
    holder->SetAutoSize(false);
    holder->resize(kFontHolderWidth, kFontHolderHeight);
    holder->setFont(DesignFont(QLatin1String(kStyleFonts[k].family), kStyleFontPoints, kStyleFonts[k].bold,
                               kStyleFonts[k].italic));
    style_fonts_[k] = holder;
  }

  // Common font labels: the designed font, the chosen control font and the
  // measuring sample.
  auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setFont(DefaultControlFont());
    l->hide();
    return l;
  };
  lblOrigFont_ = label("lblOrigFont");
  lblFont_ = label("lblFont");
  lblFontTest_ = label("lblFontTest");
  lblFontTest_->setText(QLatin1String(kFontSampleDesignText));
  lblFontTest_->adjustSize();

  // Toolbar icon sets.
  for (int n = 1; n <= 17; ++n) {
    // Gives But01 and But01b up to But17 and But17b. The boxes stay empty until But draws their
    // icons, and number n is stored at index n - 1.
    const QString base = QStringLiteral("But%1").arg(n, 2, 10, QLatin1Char('0'));
    PictureBox* light = MakePicture(base);
    PictureBox* dark = MakePicture(base + QLatin1Char('b'));
    light_icons_[static_cast<std::size_t>(n - 1)] = light;
    dark_icons_[static_cast<std::size_t>(n - 1)] = dark;
  }

  // Folder picker templates and their one-shot timers.
  txtBrowseInfo_ = new QLineEdit(this);
  txtBrowseInfo_->setObjectName(IndexedName("txtBrowseInfo", 0));
  txtBrowseInfo_->hide();
  chkRecursive_ = new QCheckBox(this);
  chkRecursive_->setObjectName(IndexedName("chkRecursive", 0));
  chkRecursive_->hide();
  tmrtxtBrowseInfo_ = MakeTimer("tmrtxtBrowseInfo", 1);
  tmrtxtBrowseInfo_->setSingleShot(true);
  tmrChkRecursive_ = MakeTimer("tmrChkRecursive", 1);
  tmrChkRecursive_->setSingleShot(true);

  // Background timers.
  rewrite_stand_in_ = MakeTimer("tmrReWriteCfg", kConfigWriterFirstIntervalMs);
  TimerAutoShow_ = MakeTimer("TimerAutoShow", 50);
  TimerCursorNull_ = MakeTimer("TimerCursorNull", 2000);
  timerAutoHidePagFullSc_ = MakeTimer("timerAutoHidePagFullSc", 1500);
  tmrListActions_ = MakeTimer("tmrListActions", 300);
  tmrWinampStart_ = MakeTimer("tmrWinampStart", 2000);
  tmrWinampCaption_ = MakeTimer("tmrWinampCaption", 700);
  tmrShowTitle_ = MakeTimer("tmrShowTitle", 3200);
}

void frmResources::Form_Load() {
  // 1. The designed font everywhere when the configuration asks for it.
  if (store_.Line(CfgKeepDesignFont) == "1") {
    setFont(lblOrigFont_->font());
    lblFont_->setFont(lblOrigFont_->font());
    return;
  }

  // 2. The window font is the desktop's caption font.
  setFont(GetNonClientFont(false, 1000));

  // 3-4. The control font: the message font at the first cap whose sample
  // of two equal lines fits the box.
  const QString line = QLatin1String(kFontSampleLine);
  lblFontTest_->setText(line + QLatin1Char('\n') + line);
  // The caps go from large to small and the first fit ends the search, so the largest fitting font
  // wins.
  for (double cap : {10.0, 9.0, 8.0}) {
    lblFontTest_->setFont(GetNonClientFont(true, cap));
    lblFontTest_->adjustSize();
    // The fit is judged in twips, which keeps it independent of the screen's resolution: at 96 dpi
    // a pixel is 15 twips, so a sample 200 pixels wide counts as 3000.
    const int width = PixelsToTwips(lblFontTest_->width(), lblFontTest_->logicalDpiX());
    const int height = PixelsToTwips(lblFontTest_->height(), lblFontTest_->logicalDpiY());
    if (FontSampleFits(width, height)) {
      lblFont_->setFont(lblFontTest_->font());
      return;
    }
  }
  // 5. Nothing fits: lblFont keeps its designed font.
}

// ---- Lists -------------------------------------------------------------------

void frmResources::FillPageRangeList(std::string_view text) {
  // Replaces the earlier content and takes over the source list's tag. The range text is resolved
  // against the entries of ListFilesToLoad, which stays as it is.
  CustomFileSource_->Clear();
  CustomFileSource_->SetTag(ListFilesToLoad_->Tag());
  for (const std::string& entry : folivant::FillPageRangeList(text, ListFilesToLoad_->Items()))
    CustomFileSource_->AddItem(entry);
}

// ---- Picture boxes -------------------------------------------------------------

PictureBox* frmResources::pctCache(int index) {
  if (index < 0 || index >= static_cast<int>(pctCache_.size())) return nullptr;
  return pctCache_[static_cast<std::size_t>(index)].data();
}

// Returns an element that is already loaded unchanged, with its picture and settings; only a new
// one starts from the template.
PictureBox& frmResources::LoadpctCache(int index) {
  if (index <= 0) throw std::out_of_range("frmResources::LoadpctCache: element 0 is the template");
  if (PictureBox* loaded = pctCache(index)) return *loaded;
  // Indexes skipped over stay null: loading 5 when only 0 exists makes six slots, and pctCache(3)
  // still returns null.
  if (index >= static_cast<int>(pctCache_.size())) pctCache_.resize(static_cast<std::size_t>(index) + 1);
  auto* box = MakePicture(IndexedName("pctCache", index));
  box->CopySettingsFrom(*pctCache_[0]);
  pctCache_[static_cast<std::size_t>(index)] = box;
  return *box;
}

void frmResources::UnloadpctCache(int index) {
  if (index <= 0 || index >= static_cast<int>(pctCache_.size())) return;
  // The slot itself remains, so the other elements keep their indexes and this one can be loaded
  // again. Deleting an element that is not loaded does nothing.
  delete pctCache_[static_cast<std::size_t>(index)].data();
  pctCache_[static_cast<std::size_t>(index)] = nullptr;
}

PictureBox& frmResources::PictureImprimir(int index) {
  if (index < 0 || index > 2) throw std::out_of_range("frmResources::PictureImprimir: elements are 0 to 2");
  return *PictureImprimir_[static_cast<std::size_t>(index)];
}

PictureBox& frmResources::PictureAuxResize(int index) {
  if (index < 0 || index > 1) throw std::out_of_range("frmResources::PictureAuxResize: elements are 0 and 1");
  return *PictureAuxResize_[static_cast<std::size_t>(index)];
}

// ---- Interface theme -------------------------------------------------------------

PictureBox* frmResources::GetpctIcon(int iType) {
  if (iType < 0 || iType > 6) return nullptr;
  return style_icons_[static_cast<std::size_t>(kStyleIconOfStyle[static_cast<std::size_t>(iType)])];
}

PictureBox* frmResources::GetLblFont(int iType) {
  if (iType < 0 || iType > 6) return nullptr;
  const auto k = static_cast<std::size_t>(iType);
  PictureBox* holder = style_fonts_[k];
  // Checked once for each style, on first use, since a substitution holds for the whole
  // application.
  if (!style_family_checked_[k]) {
    DrawMissingFamilyInGeneralFont(QLatin1String(kStyleFonts[k].family));
    style_family_checked_[k] = true;
  }
  if (iType == 6) {
    // Read again at each call, so a changed line takes effect the next time the font is fetched.
    // Only the family is replaced; size, weight and slant stay as designed.
    const QString family = QString::fromStdString(store_.Line(CfgCustomFontName));
    if (!family.isEmpty()) {
      QFont font = holder->font();
      font.setFamily(family);
      font.setFamilies({family});
      holder->setFont(font);
    }
  }
  return holder;
}

PictureBox& frmResources::But(int number, bool dark) {
  if (number < 1 || number > 17) throw std::out_of_range("frmResources::But: icons are 1 to 17");
  PictureBox& icon = *(dark ? dark_icons_ : light_icons_)[static_cast<std::size_t>(number - 1)];
  // Drawn once and kept; the light and dark sets fill independently. The box auto-sizes to the
  // icon.
  if (icon.Picture().isNull()) icon.SetPicture(DrawToolbarIcon(number, dark));
  return icon;
}

PictureBox& frmResources::ImageFileNotValid() { return Placeholder(*ImageFileNotValid_, false); }
PictureBox& frmResources::ImageFileNotValidgdiplus() { return Placeholder(*ImageFileNotValidgdiplus_, true); }

PictureBox& frmResources::Placeholder(PictureBox& box, bool decoder_missing) {
  if (box.Picture().isNull()) {
    box.SetPicture(DrawPagePlaceholder(decoder_missing));
    // These boxes have auto-sizing off, so the size is set by hand. This happens only with the
    // first drawing, and a size given later is kept.
    box.resize(box.Picture().size());
  }
  return box;
}

// Controls take their font from lblFont, while the Form variants below use the font of this window
// itself.
void frmResources::SetCommonFont(QFont& font) const { CopyCommonFont(font, lblFont_->font()); }

void frmResources::SetCommonFont(QWidget& control) const {
  // A widget's font can only be read in place, so a copy is changed and set back.
  QFont font = control.font();
  SetCommonFont(font);
  control.setFont(font);
}

void frmResources::SetCommonFontForm(QFont& font) const { CopyCommonFont(font, this->font()); }

void frmResources::SetCommonFontForm(QWidget& window) const {
  QFont font = window.font();
  SetCommonFontForm(font);
  window.setFont(font);
}

void frmResources::ApplyCommonFonts(QWidget& window) const {
  folivant::ApplyCommonFonts(window, font(), lblFont_->font());
}

void frmResources::SetButtonIcons(QWidget& frmMain) {
  // RecolourToolbar gets the icons through this callback, so only those it asks for are drawn.
  RecolourToolbar(frmMain, [this](int number, bool dark) { return But(number, dark).Picture(); });
}

void frmResources::SetButtonIcons() {
  // Looks for the main window by object name among the top-level windows and stops at the first
  // match; without one nothing happens.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("frmMain")) {
      SetButtonIcons(*window);
      return;
    }
}

std::uint32_t frmResources::TranslateColor(std::uint32_t a_lColor) { return folivant::TranslateColor(a_lColor); }
bool frmResources::EsColorClaro(std::uint32_t a_lColor) { return folivant::EsColorClaro(a_lColor); }
std::uint32_t frmResources::GetColorActivado(std::uint32_t a_lColor) { return folivant::GetColorActivado(a_lColor); }

// QFont::family gives the requested name, even where another family is drawn in its place.
std::string frmResources::CommonFontName() { return lblFont_->font().family().toStdString(); }

// ---- Timers ------------------------------------------------------------------------

QTimer& frmResources::tmrReWriteCfg() { return writer_ ? writer_->tmrReWriteCfg() : *rewrite_stand_in_; }

// Takes ownership of the writer; a null one changes nothing. References obtained from
// tmrReWriteCfg before this call are invalid afterwards, because the timer behind them is deleted.
void frmResources::AttachConfigWriter(std::unique_ptr<ConfigWriter> writer) {
  if (!writer) return;
  // Read first, while the old timer still exists, so that a running countdown goes on with the new
  // writer. It begins anew with that timer's own interval.
  const bool running = tmrReWriteCfg().isActive();
  // The earlier writer is destroyed by the assignment below, and its timer leaves the window
  // first, as in the destructor.
  if (writer_) writer_->tmrReWriteCfg().setParent(nullptr);
  delete rewrite_stand_in_;
  rewrite_stand_in_ = nullptr;
  writer_ = std::move(writer);
  QTimer& timer = writer_->tmrReWriteCfg();
  timer.setParent(this);
  if (running) timer.start();
}

// ---- The program's resource window ----------------------------------------------

namespace {

// Returns a reference to the pointer, so callers can set and clear it. It holds only the window
// that Resources created itself.
frmResources*& AutoLoaded() {
  static frmResources* window = nullptr;
  return window;
}

void UnloadAutoLoaded() {
  delete AutoLoaded();
  AutoLoaded() = nullptr;
}

}  // namespace

frmResources* LoadedResources() { return CurrentResources().data(); }

frmResources& Resources() {
  // A window that is already current wins, whoever created it; nothing is created then.
  if (frmResources* loaded = LoadedResources()) return *loaded;
  if (frmResources* earlier = AutoLoaded()) {
    // Loaded on an earlier use and passed over by windows loaded since.
    CurrentResources() = earlier;
    return *earlier;
  }
  // The static makes the registration happen once. Qt runs the routine while the application
  // object is being destroyed, so the window is freed before the application is gone, as widgets
  // require.
  static const bool unload_registered = [] {
    qAddPostRoutine(UnloadAutoLoaded);
    return true;
  }();
  (void)unload_registered;
  // The constructor makes the new window current, so the next call returns at the first test.
  AutoLoaded() = new frmResources(GetConfigStore());
  return *AutoLoaded();
}

}  // namespace folivant
