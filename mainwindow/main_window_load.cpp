// Form_Load: the main window's start state from the configuration lines,
// and the handlers that keep it in step while the window runs.
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <array>
#include <string>
#include <vector>

#include "app/config_writer.h"
#include "app/manage_files.h"
#include "app/monitor_geometry.h"
#include "app/product.h"
#include "app/shared_document_lists.h"
#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/main_window_start.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "media/media_strip.h"
#include "platform/answering/asker.h"
#include "platform/answering/question_keys.h"
#include "platform/form_controls.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "settings/resources_window.h"
#include "text/language.h"


namespace folivant {
using platform::GetFileNamePart;
using platform::RemoveTrailingSeparator;

namespace {

struct ScreenTwips {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

ScreenTwips PrimaryScreenTwips() {
  const DisplayLayout layout = CurrentDisplayLayout();
  return {layout.screen_width, layout.screen_height};
}

// Whole number of a line; 0 when it holds none.
std::int64_t LineNumber(const std::string& text) { return ParseLong(text).value_or(0); }

// The position moved onto the desktop of the real screens.
std::pair<std::int64_t, std::int64_t> ClampToScreens(std::int64_t left, std::int64_t top,
                                                     std::int64_t width, std::int64_t height) {
  const TwipsPoint point = ClampWindowToDesktop(left, top, width, height);
  return {point.left, point.top};
}

}  // namespace

std::string RecentItemCaption(std::string_view path) {
  if (path.size() == 3 && path[1] == ':') return std::string(path);
  return ShortenText(GetFileNamePart(RemoveTrailingSeparator(path)), 70);
}

std::string StartDocument(const ConfigLineArray& lines, const std::string& command_line) {
  if (!command_line.empty()) return command_line;
  if (lines[CfgResumeLastDocument] == "1") return lines[CfgLastDocumentPath];
  return {};
}

namespace {
// The question whether the start document is there, a child of the window:
// its answer never comes once the window has gone.
class StartDocumentAsk final : public QObject {
 public:
  explicit StartDocumentAsk(QObject* window) : QObject(window) {}
  platform::Asker asker{this};
};
}  // namespace

bool StartsInFullScreen(const ConfigLineArray& lines, const std::string& command_line,
                        const std::function<bool(const std::string&)>& path_exists) {
  if (lines[CfgStartFullScreen] != "1") return false;
  const std::string document = StartDocument(lines, command_line);
  return !document.empty() && path_exists(document);
}

std::string frmMain::PageListTag() const {
  return context_.resources ? context_.resources->ListFilesToLoad().Tag() : std::string();
}

void frmMain::ApplyCommonFormFont() {
  if (context_.resources) context_.resources->SetCommonFontForm(*this);
}

void frmMain::ApplyMenuStatesFromLines(bool second_block) {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  auto check = [this](const char* name, bool on) { Item(name)->setChecked(on); };
  auto line_is = [&lines](int line, const char* value) { return lines[line] == value; };

  if (!second_block) {
    // Line 7: the control bar lock. "2" (hide only in full screen) starts
    // pinned, since the window starts windowed.
    if (line_is(CfgControlBarLock, "1")) {
      check("mnuBloquearBarra", true);
      check("mnuBloquearBarraSoloFullScreen", false);
      ControlBarPinned = false;
    } else if (line_is(CfgControlBarLock, "2")) {
      check("mnuBloquearBarra", false);
      check("mnuBloquearBarraSoloFullScreen", true);
      ControlBarPinned = true;
    } else {
      check("mnuBloquearBarra", false);
      check("mnuBloquearBarraSoloFullScreen", false);
      ControlBarPinned = true;
    }
    check("menuVerLista", line_is(CfgShowPageList, "1"));
    if (line_is(CfgReduceMargins, "1")) {
      check("mnuReduceMargin", true);
      check("mnuReduceMarginOnlyCb", false);
    } else {
      check("mnuReduceMargin", false);
      check("mnuReduceMarginOnlyCb", line_is(CfgReduceMargins, "2"));
    }
    if (line_is(CfgRotateAllDirection, "1")) {
      check("mnuPopupRotateAll", true);
      check("menuGirarTodasiHorario", true);
    } else if (line_is(CfgRotateAllDirection, "2")) {
      check("mnuPopupRotateAllCounter", true);
      check("menuGirarTodasAntiHorario", true);
    }
    if (line_is(CfgControlBarPosition, "0")) {
      check("mnuBarraIzq", true);
      check("mnuPopupBarraIzq", true);
    } else if (line_is(CfgControlBarPosition, "1")) {
      check("mnuBarraDcha", true);
      check("mnuPopupBarraDcha", true);
    } else if (line_is(CfgControlBarPosition, "2")) {
      check("mnuBarraArriba", true);
      check("mnuPopupBarraArriba", true);
    }
    check("menuAutoShowByLine", line_is(CfgSlideshowByLineJump, "1"));
    check("menuVerNumeroPagNo", line_is(CfgFullScreenPageNumber, "0"));
    check("menuVerNumeroPagYes", line_is(CfgFullScreenPageNumber, "1"));
    check("menuVerNumeroPagAuto", line_is(CfgFullScreenPageNumber, "2"));
    const bool h = line_is(CfgCentreZoomHorizontal, "1");
    const bool v = line_is(CfgCentreZoomVertical, "1");
    const bool h0 = line_is(CfgCentreZoomHorizontal, "0");
    const bool v0 = line_is(CfgCentreZoomVertical, "0");
    check("menuHCentrarZoom", h && v0);
    check("menuVCentrarZoom", h0 && v);
    check("menuHVCentrarZoom", h && v);
    check("menuNoCentrarZoom", h0 && v0);

    // Line 74: double page and its dependants.
    const bool double_page = line_is(CfgDoublePage, "1");
    SetButtonActive("cmdDoublePage", double_page);
    check("menuDoublePage", double_page);
    UpdateDoublePageDependants();
    for (const char* name :
         {"menuDoublePageH", "menuDoublePageV", "MenuMangaDoublePage", "mnuDoublePageNativas"}) {
      Item(name)->setVisible(false);
    }
    ApplyDoublePageArrangementFromLines();
    for (int quality = 0; quality < 3; ++quality) {
      Item("mnuPopUpSaveQi", quality)
          ->setChecked(lines[CfgRotatedSaveQuality] == std::to_string(quality));
    }
    for (int choice = 0; choice < 3; ++choice) {
      const std::string value = std::to_string(choice);
      const std::string suffix = std::to_string(choice + 1);
      Item("menuLupaZoom" + suffix)->setChecked(lines[CfgLoupeZoom] == value);
      Item("menuLupaSize" + suffix)->setChecked(lines[CfgLoupeSize] == value);
    }
    return;
  }

  check("mnuNormColor", line_is(CfgColourImprovement, "1"));
  check("mnuShowFileInfo", !line_is(CfgShowFileInfo, "0"));
  check("mnuUseEXIF", !line_is(CfgUseExifOrientation, "0"));
  check("MenuFullScreenMultiMonitor", !line_is(CfgFullScreenAllMonitors, "0"));
  check("mnuPopupCambiarColorAutomatic", !line_is(CfgAutoBackColour, "0"));
  check("menuCambiarColorAutomatic", !line_is(CfgAutoBackColour, "0"));
  check("mnuInitFullScreen", line_is(CfgStartFullScreen, "1"));
  check("menuPermitirAmpliarAlAjustar", line_is(CfgAllowEnlargeOnFit, "1"));
  check("menuPermitirDeformarAlAjustar", line_is(CfgAllowDeformOnFit, "1"));
  check("mnuContinuarUltVisionado", line_is(CfgResumeLastDocument, "1"));
  check("mnuGuardarPosicion", line_is(CfgRememberReadingPosition, "1"));
  check("mnuDesplazamientoSuave", line_is(CfgSmoothScrolling, "1"));
  check("mnuDoNotSaveRecent", line_is(CfgDoNotSaveRecent, "1"));
}

void frmMain::ApplyDoublePageArrangementFromLines() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  const bool vertical = lines[CfgDoublePageVertical] == "1";
  Item("menuDoublePageV")->setChecked(vertical);
  Item("menuDoublePageH")->setChecked(!vertical);
  Item("MenuMangaDoublePage")->setChecked(lines[CfgMangaDoublePage] != "0");
  Item("menudoublepagseparation")->setChecked(lines[CfgDoublePageSeparation] != "0");
  Item("mnuDoublePageNativas")->setChecked(lines[CfgNativeDoublePages] != "0");
}

void frmMain::BuildRecentMenu() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  int shown = 0;
  for (int i = 0; i < 10; ++i) {
    const std::string& path = lines[CfgRecentFile1 + i];
    if (path.empty()) break;
    QAction* item = Item("MenuReciente", shown);
    item->setVisible(false);
    item->setText(platform::ShownText(RecentItemCaption(path)));
    item->setVisible(true);
    ++shown;
  }
  for (int i = shown; i < 10; ++i) {
    QAction* item = Item("MenuReciente", i);
    item->setVisible(false);
    item->setText(QString());
  }
  // The delete item and its separator only with something to delete.
  Item("menuBorrarRecientes")->setVisible(shown > 0);
  Item("menuBarra1d")->setVisible(shown > 0);
}

void frmMain::AñadirReciente(const std::string& a_sRuta) {
  // The list is shared by every running instance: the re-read, the change
  // and the write of the list are one step (app/shared_document_lists.h).
  if (!AddRecentDocument(*context_.store, context_.settings_file, a_sRuta)) return;
  BuildRecentMenu();
  if (ConfigWriter* writer = Writer()) writer->tmrReWriteCfg_Timer();
}

void frmMain::RestoreGeometry() {
  const double tpx = TwipsPerPixelX();
  const double tpy = TwipsPerPixelY();
  const ScreenTwips screen = PrimaryScreenTwips();
  const DesktopClamp clamp =
      context_.desktop_clamp ? context_.desktop_clamp : DesktopClamp(ClampToScreens);
  const RestoredGeometry geometry = RestoreWindowGeometry(
      context_.store->ConfigLines, context_.screen_width ? context_.screen_width : screen.width,
      context_.screen_height ? context_.screen_height : screen.height, TwipsFromPixels(width(), tpx),
      TwipsFromPixels(height(), tpy), clamp);
  if (geometry.width) {
    m_lSavedWidth = static_cast<long>(*geometry.width);
    resize(PixelsFromTwips(*geometry.width, tpx), height());
  }
  if (geometry.height) {
    m_lSavedHeight = static_cast<long>(*geometry.height);
    resize(width(), PixelsFromTwips(*geometry.height, tpy));
  }
  m_lSavedLeft = static_cast<long>(geometry.left);
  m_lSavedTop = static_cast<long>(geometry.top);
  move(PixelsFromTwips(geometry.left, tpx), PixelsFromTwips(geometry.top, tpy));
  setWindowState(geometry.maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

void frmMain::Form_Load() {
  if (loaded_) return;
  loaded_ = true;
  const ConfigLineArray& lines = context_.store->ConfigLines;
  frmResources* resources = context_.resources;

  // Button colours and icons, nothing open, the interface style, the
  // window's icons, the caption.
  if (resources) resources->SetButtonIcons(*this);
  DocumentKind = kDocumentNone;
  UpdateCustomizedConf(static_cast<int>(LineNumber(lines[CfgInterfaceStyle])), false);
  SetWindowIconsFromExe(this, m_hIconBig, m_hIconSmall);
  m_bBossKeyActive = false;
  setWindowTitle(kProductTitle);

  // The window's saved size and place.
  RestoreGeometry();

  // Flags, window hooks, the hand-off.
  ControlBarSliding = false;
  m_bPasandoAFullScreen = false;
  m_bFullScreen = false;
  m_bModoZoom = false;
  m_bListBusy = false;
  context_.services->HookWindows(*this);
  context_.services->PublishHandoff(*this);

  // Menu states.
  CheckLanguageItemAlone(context_.catalogue->GetLanguageSelected());
  ApplyMenuStatesFromLines(false);
  PaintFilterButton();
  const QColor normal = Button("cmdSig")->palette().color(QPalette::Button);
  for (const char* name :
       {"cmdFullScreen", "cmdAuto", "cmdAjustar", "cmd100", "cmdAjustarAmbos", "cmdModoZoom"}) {
    SetButtonFaceColour(Button(name), normal);
  }
  Item("mnuAutoSaveRotated")->setChecked(lines[CfgAutoSaveRotated] == "1");
  Item("mnuLupaActivate")->setChecked(false);
  for (const char* name :
       {"menuDoublePageH", "menuDoublePageV", "MenuMangaDoublePage", "mnuDoublePageNativas"}) {
    Item(name)->setVisible(true);
  }

  // Recent documents and every caption.
  BuildRecentMenu();
  Uploadlanguage();

  // The control bar starts out of view at the left.
  frmControles->move(-frmControles->width(), frmControles->y());
  m_bListSettled = true;

  // Full screen before the start document opens.
  ScreenTwips screen = PrimaryScreenTwips();
  if (context_.screen_width) screen.width = context_.screen_width;
  if (context_.screen_height) screen.height = context_.screen_height;
  // Whether the start document is there is asked on a worker, in the turn
  // of its mount: a document on a mount that does not answer holds no
  // window. Its open asks the same mount after this, so the answer comes
  // first as a rule; a later one still takes the window to full screen,
  // unless the reader got there first.
  std::string start_document;
  if (StartsInFullScreen(lines, context_.command_line_document, [&start_document](const std::string& path) {
        start_document = path;
        return true;
      })) {
    auto* asking = new StartDocumentAsk(this);
    asking->asker.Ask<bool>(
        0, start_document, platform::kExistsKey, [start_document] { return PathExists(start_document); },
        [this, asking, screen](const platform::Answer<bool>& there) {
          asking->deleteLater();
          if (!there.value || !*there.value || m_bFullScreen) return;
          pct_FP->move(PixelsFromTwips(screen.width, TwipsPerPixelX()), pct_FP->y());
          menuFullScreen_Click();
        });
  }

  // Bookmarks; the side panel's proportions.
  ActualizarBookmarks();
  pct_FP->setGeometry(pct_FP->x(), 0, PixelsFromTwips(screen.width / 10, TwipsPerPixelX()),
                      pct_FP->height());
  List_FP->move(PixelsFromTwips(screen.width / 300, TwipsPerPixelX()),
                PixelsFromTwips(static_cast<std::int64_t>(screen.height * 0.005), TwipsPerPixelY()));

  // The media-strip mode; its handlers show no message meanwhile.
  m_bLoading = true;
  const std::string& media_mode = lines[CfgMediaBarMode];
  if (media_mode == "1") {
    mnuWinampAutohide_Click();
  } else if (media_mode == "2") {
    mnuWinampAutohideEvents_Click();
  } else if (media_mode == "3") {
    mnuWinampVisible_Click();
  } else {
    mnuWinampNone_Click();
  }
  m_bLoading = false;

  // The remaining menu states. The colour improvement's check is among
  // them, so its button is painted again to match it.
  ApplyMenuStatesFromLines(true);
  PaintFilterButton();

  // Background timers: the deferred configuration writer first.
  if (ConfigWriter* writer = Writer()) writer->tmrReWriteCfg().start();
  Media().StartTimersAtLoad();
  if (resources) resources->TimerCursorNull().start();

  // Height of the zone that brings the menu bar back in full screen:
  // half of what the frame and the menu bar take above the client area.
  const int outer = frameGeometry().height();
  const int client = height() - (menuBar() ? menuBar()->height() : 0);
  m_lMenuBarHeight = std::max<long>(
      1, static_cast<long>(TwipsFromPixels(outer - client, TwipsPerPixelY()) / 2));
}

void frmMain::PaintFilterButton() {
  SetButtonActive("cmdFilter", Item("mnuNormColor")->isChecked());
}

ConfigWriter* frmMain::Writer() const {
  if (context_.writer) return context_.writer;
  return context_.resources ? context_.resources->GetConfigWriter() : nullptr;
}

void frmMain::Form_Activate() {
  // Lines changed elsewhere while the window was inactive reach the
  // arrangement items here.
  const char* arrangement[] = {"mnuDoublePageNativas", "menuDoublePageH", "menuDoublePageV",
                               "MenuMangaDoublePage"};
  for (const char* name : arrangement) Item(name)->setVisible(false);
  ApplyDoublePageArrangementFromLines();
  for (const char* name : arrangement) Item(name)->setVisible(true);
}

void frmMain::Form_GotFocus() {
  MainWindowFocused = true;
  if (cmdHaveFocus->isEnabled()) cmdHaveFocus->setFocus();
}

void frmMain::Form_LostFocus() { MainWindowFocused = false; }

void frmMain::SetMediaBarMode(const char* item, int mode) {
  for (const char* name :
       {"mnuWinampNone", "mnuWinampAutohide", "mnuWinampAutohideEvents", "mnuWinampVisible"}) {
    Item(name)->setChecked(std::string_view(name) == item);
  }
  context_.store->ChangeLine(CfgMediaBarMode, std::to_string(mode));
}

// The player search, the strip and the message when no player answers
// belong to the media strip.
void frmMain::mnuWinampNone_Click() {
  SetMediaBarMode("mnuWinampNone", 0);
  Media().ApplyMode(MediaStripMode::None);
}

void frmMain::mnuWinampAutohide_Click() {
  SetMediaBarMode("mnuWinampAutohide", 1);
  Media().ApplyMode(MediaStripMode::AutoHide);
}

void frmMain::mnuWinampAutohideEvents_Click() {
  SetMediaBarMode("mnuWinampAutohideEvents", 2);
  Media().ApplyMode(MediaStripMode::AutoHideEvents);
}

void frmMain::mnuWinampVisible_Click() {
  SetMediaBarMode("mnuWinampVisible", 3);
  Media().ApplyMode(MediaStripMode::Visible);
}

}  // namespace folivant
