#pragma once
// frmResources: the hidden resource window, the program's store of shared
// controls. It is loaded first at start-up, is never shown, and stays
// loaded until the program ends. Other windows reach its controls through
// the accessors below (the controls also carry their names as object names).
//
// It holds:
// - the page list `ListFilesToLoad` (item N-1 is page N; Tag = the
//   container or folder path) and the auxiliary lists;
// - scratch picture boxes, placeholder pictures and mouse pointers;
// - the style icons and style font holders, the toolbar icon sets and the
//   common interface fonts (lblOrigFont, lblFont, lblFontTest);
// - the templates the folder picker adds to its dialog;
// - the background timers, all stopped until their owners start them.
//
// Its load (in the constructor) chooses the common fonts: the designed font
// when configuration line CfgKeepDesignFont is "1"; otherwise the window
// font becomes the desktop's caption font, and the control font the
// desktop's message font at the first of 10, 9 and 8 pt (as caps) whose
// two-line sample fits 3700 x 480 twips, else the designed font.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "settings/list_box.h"
#include "settings/picture_box.h"

namespace folivant {

class ConfigWriter;

class frmResources : public QWidget, public ConfigValidationEnvironment {
  Q_OBJECT

 public:
  // Loads the window with the configuration lines of `store` (read at load
  // and by GetLblFont(6)); it becomes the program's resource window (see
  // Resources()) until it is destroyed.
  explicit frmResources(const ConfigStore& store = GetConfigStore());
  ~frmResources() override;

  // The window is never shown: showing it leaves it hidden.
  void setVisible(bool visible) override;

  // ---- Lists -----------------------------------------------------------------
  ListBox& ListFilesToLoad() { return *ListFilesToLoad_; }
  ListBox& ListInputAux() { return *ListInputAux_; }
  ListBox& ListAuxOrdenada() { return *ListAuxOrdenada_; }
  ListBox& CustomFileSource() { return *CustomFileSource_; }
  FileListBox& FileSourceFolderCommand() { return *FileSourceFolderCommand_; }
  FileListBox& FileCbFilesInFolder() { return *FileCbFilesInFolder_; }

  // The pages of a typed page list ("1,3,5-9") into CustomFileSource, in
  // typed order, with the Tag of the page list. The caller tests whether it
  // stayed empty.
  void FillPageRangeList(std::string_view text);

  // ---- Scratch picture boxes -------------------------------------------------
  // pctCache(0) is the template; elements 1 and up exist once loaded.
  // nullptr for an element that is not loaded.
  PictureBox* pctCache(int index);
  // Loads element `index` (1 or more) like the template, or returns the one
  // already loaded. Throws std::out_of_range for 0 or less.
  PictureBox& LoadpctCache(int index);
  // Unloads element `index` (1 or more); others are ignored.
  void UnloadpctCache(int index);

  PictureBox& PictureRotar2() { return *PictureRotar2_; }
  // Elements 0 to 2 (2 with a white background); throws std::out_of_range.
  PictureBox& PictureImprimir(int index);
  // Elements 0 and 1; throws std::out_of_range.
  PictureBox& PictureAuxResize(int index);
  PictureBox& pctFreePicture() { return *pctFreePicture_; }
  PictureBox& pctSourceComputeRatio() { return *pctSourceComputeRatio_; }
  PictureBox& PictureExtraerMejora() { return *PictureExtraerMejora_; }
  PictureBox& ImageEmpty() { return *ImageEmpty_; }
  PictureBox& ImageMousePointerAux() { return *ImageMousePointerAux_; }
  // Object name "PictureTamañoControles".
  PictureBox& PictureTamanoControles() { return *PictureTamanoControles_; }

  // ---- Images: placeholders, pointers, neutral icon ---------------------------
  // The placeholders are drawn at their first use, as are the toolbar icons
  // (But) and, for the style fonts, the check of their families (GetLblFont):
  // a start that shows a page needs few of them.
  PictureBox& ImageFileNotValid();
  PictureBox& ImageFileNotValidgdiplus();
  PictureBox& ImageAuxWidthMax() { return *ImageAuxWidthMax_; }
  // Their MouseIcon(): the open hand over a page that the left button
  // drags, the closed hand while it is dragged, and the empty pointer.
  PictureBox& ImageHandCursor2() { return *ImageHandCursor2_; }
  PictureBox& ImageHandCursor3() { return *ImageHandCursor3_; }
  PictureBox& ImageCursorNull() { return *ImageCursorNull_; }
  PictureBox& ExcelIcon() { return *ExcelIcon_; }

  // ---- Interface theme ---------------------------------------------------------
  QLabel& lblOrigFont() { return *lblOrigFont_; }
  QLabel& lblFont() { return *lblFont_; }
  QLabel& lblFontTest() { return *lblFontTest_; }

  // The style's menu icon (16 x 16) for styles 0 to 6, else nullptr.
  PictureBox* GetpctIcon(int iType);
  // The style's font holder for styles 0 to 6, else nullptr. For style 6 the
  // holder first takes the family named in line CfgCustomFontName; an empty
  // name is refused and the holder keeps its family.
  PictureBox* GetLblFont(int iType);

  // Toolbar icon `number` (1 to 17) of the light-bar set (But01 ...) or of
  // the dark-bar set (But01b ...). Throws std::out_of_range.
  PictureBox& But(int number, bool dark);

  // The common control font (lblFont) onto a control's font or a font;
  // family and size only.
  void SetCommonFont(QWidget& control) const;
  void SetCommonFont(QFont& font) const;
  // The common window font (this window's font) onto a window's own font.
  void SetCommonFontForm(QWidget& window) const;
  void SetCommonFontForm(QFont& font) const;
  // Both, as every window's Uploadlanguage applies them: the window's own
  // font, then the font of every control inside it.
  void ApplyCommonFonts(QWidget& window) const;

  // Recolours the toolbar, the page-list panel and the media buttons of the
  // main window from the colour of its control bar and gives the toolbar
  // the light or dark icons (see RecolourToolbar in interface_theme.h).
  void SetButtonIcons(QWidget& frmMain);
  // The same on the loaded top-level window named "frmMain", if any.
  void SetButtonIcons();

  static std::uint32_t TranslateColor(std::uint32_t a_lColor);
  static bool EsColorClaro(std::uint32_t a_lColor);
  static std::uint32_t GetColorActivado(std::uint32_t a_lColor);

  // ---- Folder picker templates ---------------------------------------------------
  QLineEdit& txtBrowseInfo() { return *txtBrowseInfo_; }
  QCheckBox& chkRecursive() { return *chkRecursive_; }
  QTimer& tmrtxtBrowseInfo() { return *tmrtxtBrowseInfo_; }
  QTimer& tmrChkRecursive() { return *tmrChkRecursive_; }

  // ---- Background timers (stopped until their owners start them) ----------------
  // The deferred configuration writer's timer: the attached writer's own, or
  // until one is attached a stand-in of the same name and interval whose
  // ticks do nothing.
  QTimer& tmrReWriteCfg();
  QTimer& TimerAutoShow() { return *TimerAutoShow_; }
  QTimer& TimerCursorNull() { return *TimerCursorNull_; }
  QTimer& timerAutoHidePagFullSc() { return *timerAutoHidePagFullSc_; }
  QTimer& tmrListActions() { return *tmrListActions_; }
  QTimer& tmrWinampStart() { return *tmrWinampStart_; }
  QTimer& tmrWinampCaption() { return *tmrWinampCaption_; }
  QTimer& tmrShowTitle() { return *tmrShowTitle_; }

  // Takes the deferred writer: its timer becomes this window's tmrReWriteCfg
  // (running on if the stand-in was running). The writer lives as long as
  // the window.
  void AttachConfigWriter(std::unique_ptr<ConfigWriter> writer);
  ConfigWriter* GetConfigWriter() { return writer_.get(); }

  // The common control font's family: the default of the custom style's
  // font line at start-up.
  std::string CommonFontName() override;

 private:
  void BuildControls();
  void Form_Load();
  QTimer* MakeTimer(const char* name, int interval_ms);
  PictureBox* MakePicture(const QString& name);
  static PictureBox& Placeholder(PictureBox& box, bool decoder_missing);

  const ConfigStore& store_;
  QPointer<frmResources> previous_;

  ListBox* ListFilesToLoad_;
  ListBox* ListInputAux_;
  ListBox* ListAuxOrdenada_;
  ListBox* CustomFileSource_;
  FileListBox* FileSourceFolderCommand_;
  FileListBox* FileCbFilesInFolder_;

  std::vector<QPointer<PictureBox>> pctCache_;  // element 0: the template
  PictureBox* PictureRotar2_;
  std::array<PictureBox*, 3> PictureImprimir_;
  std::array<PictureBox*, 2> PictureAuxResize_;
  PictureBox* pctFreePicture_;
  PictureBox* pctSourceComputeRatio_;
  PictureBox* PictureExtraerMejora_;
  PictureBox* ImageEmpty_;
  PictureBox* ImageMousePointerAux_;
  PictureBox* PictureTamanoControles_;

  PictureBox* ImageFileNotValid_;
  PictureBox* ImageFileNotValidgdiplus_;
  PictureBox* ImageAuxWidthMax_;
  PictureBox* ImageHandCursor2_;
  PictureBox* ImageHandCursor3_;
  PictureBox* ImageCursorNull_;
  PictureBox* ExcelIcon_;

  std::array<PictureBox*, 6> style_icons_;  // pctBat, pctSpider, pctHulk, pctPink, pctSky, pctCustom
  std::array<PictureBox*, 7> style_fonts_;  // lblDefault ... lblCustom, by style
  std::array<bool, 7> style_family_checked_{};
  QLabel* lblOrigFont_;
  QLabel* lblFont_;
  QLabel* lblFontTest_;
  std::array<PictureBox*, 17> light_icons_;
  std::array<PictureBox*, 17> dark_icons_;

  QLineEdit* txtBrowseInfo_;
  QCheckBox* chkRecursive_;
  QTimer* tmrtxtBrowseInfo_;
  QTimer* tmrChkRecursive_;

  QTimer* rewrite_stand_in_;
  std::unique_ptr<ConfigWriter> writer_;
  QTimer* TimerAutoShow_;
  QTimer* TimerCursorNull_;
  QTimer* timerAutoHidePagFullSc_;
  QTimer* tmrListActions_;
  QTimer* tmrWinampStart_;
  QTimer* tmrWinampCaption_;
  QTimer* tmrShowTitle_;
};

// The program's resource window: the one loaded last and still alive. When
// none is loaded, one is loaded on first use with the program's
// configuration store (it is destroyed with the application). Needs a
// QApplication.
frmResources& Resources();

// The loaded resource window, or nullptr; never loads one.
frmResources* LoadedResources();

}  // namespace folivant
