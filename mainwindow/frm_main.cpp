#include "mainwindow/frm_main.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>
#include <array>
#include <utility>

#include "app/caption_fitting.h"
#include "app/config_lines.h"
#include "app/document_state.h"
#include "mainwindow/command_bindings.h"
#include "mainwindow/main_window_keyboard.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/menu_table.h"
#include "mainwindow/remembered_places.h"
#include "mainwindow/run_state.h"
#include "mainwindow/stacking_order.h"
#include "mainwindow/window_geometry.h"
#include "media/player_windows.h"
#include "media/media_host.h"
#include "media/media_strip.h"
#include "media/mpris_windows.h"
#include "settings/resources_window.h"
#include "platform/form_controls.h"
#include "text/language.h"
#include "text/loaded_windows.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// The 17 toolbar buttons with the glyph each shows until the resource
// window gives the bar its icon set.
struct ToolbarButton {
  const char* name;
  const char* glyph;
  bool disabled;
};
constexpr std::array<ToolbarButton, 17> kToolbarButtons = {{
    {"cmdSig", "\u25B6", false},
    {"cmdAnt", "\u25C0", true},
    {"cmdAuto", "\u23F5\u23F5", false},
    {"cmdFullScreen", "\u26F6", false},
    {"cmdPreviews", "\u25A6", false},
    {"cmdDoublePage", "\u25EB", true},
    {"cmdDoublePagePairs", "\u21C4", true},
    {"cmdAjustarAmbos", "\u2922", false},
    {"cmdAjustar", "\u2194", false},
    {"cmd100", "1:1", false},
    {"cmdZoomMas", "+", false},
    {"cmdZoomMenos", "\u2212", false},
    {"cmdModoZoom", "\u26B2", false},
    {"cmdFilter", "\u2600", false},
    {"cmdTrans", "\u2728", false},
    {"cmdGirarHorario", "\u21BB", false},
    {"CmdGuardarGirada", "\u2B73", false},
}};

// The media strip's buttons, in their order from the left. Their pictures
// are drawn by the strip itself (media/strip_glyphs), so that they show
// whatever fonts the desktop has.
constexpr std::array<const char*, 7> kMediaButtons = {
    "CmdWinampPlay", "CmdWinampPause", "CmdWinampStop", "CmdWinampRev",
    "CmdWinampFw", "CmdWinampVolumeDown", "CmdWinampVolumeUp",
};

// Design geometry of the window, in twips.
constexpr int kDesignLeft = 60;
constexpr int kDesignTop = 750;
constexpr int kDesignWidth = 14640;
constexpr int kDesignHeight = 8925;

}  // namespace

frmMain::frmMain(MainWindowContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)) {
  if (!context_.store) context_.store = &GetConfigStore();
  if (!context_.catalogue) context_.catalogue = &LanguageCatalogue();
  if (!context_.usage) context_.usage = &GetRunUsage();
  if (!context_.folders) context_.folders = &GetRunFolders();
  if (!context_.services) {
    static MainWindowServices no_services;
    context_.services = &no_services;
  }
  remembered_places_ = std::make_unique<RememberedPlacesSource>(*context_.store);
  setObjectName("frmMain");
  setWindowTitle("Folivant");
  BuildControls();
  BuildMenus();
  command_table_ = new CommandTable(*this);
  keyboard_ = new MainWindowKeyboard(*this);
  side_panel_ = new MainWindowSidePanel(*this);
  CreateMediaStrip();
  window_bindings_ = std::make_unique<CommandTable::Scope>(*command_table_);
  BindWindowCommands(*window_bindings_, *this);
  const double tpx = TwipsPerPixelX();
  const double tpy = TwipsPerPixelY();
  move(PixelsFromTwips(kDesignLeft, tpx), PixelsFromTwips(kDesignTop, tpy));
  resize(PixelsFromTwips(kDesignWidth, tpx), PixelsFromTwips(kDesignHeight, tpy));
  RegisterLoadedWindow(this);
}

frmMain::~frmMain() {
  media_strip_.reset();
  UnregisterLoadedWindow(this);
}

void frmMain::CreateMediaStrip() {
  MediaStripControls controls;
  controls.client = centralWidget();
  controls.pctWinamp = pctWinamp;
  controls.LblWinamptitulo = LblWinamptitulo;
  controls.imgWinamp = imgWinamp;
  controls.button = [this](std::string_view name) { return Button(name); };
  controls.HScroll1 = HScroll1;
  controls.cmdHaveFocus = cmdHaveFocus;
  if (frmResources* resources = context_.resources) {
    controls.tmrWinampStart = &resources->tmrWinampStart();
    controls.tmrWinampCaption = &resources->tmrWinampCaption();
    controls.tmrShowTitle = &resources->tmrShowTitle();
  }
  MediaStripHooks hooks;
  hooks.item_checked = [this](std::string_view item) { return ItemChecked(item); };
  hooks.full_screen = [this] { return m_bFullScreen; };
  hooks.horizontal_scroll_unit = [this] { return ScrollUnit(Qt::Horizontal); };
  hooks.document_open = [] { return DocumentKind != -1; };
  hooks.loading_mode = [this] { return m_bLoading; };
  media_strip_ = std::make_unique<MediaStrip>(std::move(controls), std::move(hooks), MakePlayerWindows(),
                                              ProgramMediaHost());
}

void frmMain::BuildControls() {
  auto* client = MakeControl<QWidget>(this, "frmMainClient");
  setCentralWidget(client);

  pctImageVisible = MakeControl<QWidget>(client, "pctImageVisible");
  pctImageVisible->setAutoFillBackground(true);
  pctImageVisible->setAcceptDrops(true);
  ImageVisible = new PageView(pctImageVisible);
  ImageVisible->hide();
  ImageVisible->setAcceptDrops(true);
  ImageTrans = MakeControl<QLabel>(pctImageVisible, "ImageTrans");
  ImageTransB = MakeControl<QLabel>(pctImageVisible, "ImageTransB");
  ImageTransC = MakeControl<QLabel>(pctImageVisible, "ImageTransC");
  for (QLabel* work : {ImageTrans, ImageTransB, ImageTransC}) work->hide();
  pctNumeroImagen = MakeControl<QFrame>(pctImageVisible, "pctNumeroImagen");
  pctNumeroImagen->hide();
  lblNumeroImagen = MakeControl<QLabel>(pctNumeroImagen, "lblNumeroImagen");
  lblNumeroImagen->setFrameShape(QFrame::Box);
  lblNumeroImagen->setAlignment(Qt::AlignCenter);
  QFont bold = lblNumeroImagen->font();
  bold.setBold(true);
  lblNumeroImagen->setFont(bold);

  pctTryMe = MakeControl<QFrame>(client, "pctTryMe");
  pctTryMe->hide();
  pctTryMe->setAutoFillBackground(true);
  QPalette tryme_palette = pctTryMe->palette();
  tryme_palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));  // &H00FFC0C0
  pctTryMe->setPalette(tryme_palette);
  tmrTryme = new QTimer(pctTryMe);
  tmrTryme->setObjectName("tmrTryme");
  tmrTryme->setInterval(1000);
  connect(tmrTryme, &QTimer::timeout, this, [this] { tmrTryme_Timer(); });
  lblTryMe = MakeControl<QLabel>(pctTryMe, "lblTryMe");
  QFont tryme_font = lblTryMe->font();
  tryme_font.setBold(true);
  tryme_font.setPointSizeF(8.25);
  lblTryMe->setFont(tryme_font);
  lblTryMe->setText("Try me!");
  ImgTryMe = MakeControl<QLabel>(pctTryMe, "ImgTryMe");
  ImgTryMe->setText("\u261B");

  pct_FP = MakeControl<QFrame>(client, "pct_FP");
  pct_FP->hide();
  List_FP = MakeControl<QListWidget>(pct_FP, "List_FP");
  List_FP->setSelectionMode(QAbstractItemView::MultiSelection);
  List_FP->setUniformItemSizes(true);
  List_FP->setAcceptDrops(true);
  cmdListActions = MakeControl<QLabel>(pct_FP, "cmdListActions");
  cmdListActions->setText("+");
  cmdListActions->setFrameShape(QFrame::Box);
  cmdListActions->setAlignment(Qt::AlignCenter);
  QFont plus_font = cmdListActions->font();
  plus_font.setBold(true);
  cmdListActions->setFont(plus_font);

  VScroll1 = new QScrollBar(Qt::Vertical, client);
  VScroll1->setObjectName("VScroll1");
  HScroll1 = new QScrollBar(Qt::Horizontal, client);
  HScroll1->setObjectName("HScroll1");
  for (QScrollBar* bar : {VScroll1, HScroll1}) {
    bar->setEnabled(false);
    bar->hide();
    bar->setMaximum(48);
    bar->setSingleStep(4);
    bar->setPageStep(20);
    bar->setCursor(Qt::ArrowCursor);
  }

  pctWinamp = MakeControl<QFrame>(client, "pctWinamp");
  pctWinamp->hide();
  for (const char* name : kMediaButtons) buttons_[name] = MakeControl<QToolButton>(pctWinamp, name);
  imgWinamp = MakeControl<QLabel>(pctWinamp, "imgWinamp");
  imgWinamp->setText("\u266B");
  LblWinamptitulo = MakeControl<QLabel>(pctWinamp, "LblWinamptitulo");
  LblWinamptitulo->setText("-");

  frmControles = MakeControl<QFrame>(client, "frmControles");
  frmControles->hide();
  frmControles->setAutoFillBackground(true);
  Shape1 = MakeControl<QFrame>(frmControles, "Shape1");
  Shape1->setFrameShape(QFrame::Box);
  // Only the bar's drawn edge: pointer moves over it are the bar's.
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (const ToolbarButton& spec : kToolbarButtons) {
    auto* button = MakeControl<QToolButton>(frmControles, spec.name);
    button->setText(QString::fromUtf8(spec.glyph));
    button->setEnabled(!spec.disabled);
    button->setAutoRaise(false);
    buttons_[spec.name] = button;
  }

  pctLupa = MakeControl<QFrame>(client, "pctLupa");
  pctLupa->hide();
  ImageLupa = MakeControl<QLabel>(pctLupa, "ImageLupa");
  ImageLupa->setAcceptDrops(true);

  timerVerImagEncoladas = new QTimer(this);
  timerVerImagEncoladas->setObjectName("timerVerImagEncoladas");
  timerVerImagEncoladas->setInterval(200);

  // Out of sight; takes the keyboard focus so that keys reach the window.
  cmdHaveFocus = MakeControl<QWidget>(client, "cmdHaveFocus");
  cmdHaveFocus->setFocusPolicy(Qt::StrongFocus);
  cmdHaveFocus->setGeometry(-2, 80, 1, 1);

  setAcceptDrops(true);
}

void frmMain::SetDropping(bool on) {
  for (QWidget* widget : {static_cast<QWidget*>(this), pctImageVisible, static_cast<QWidget*>(ImageVisible),
                          static_cast<QWidget*>(List_FP)}) {
    if (widget != nullptr) widget->setAcceptDrops(on);
  }
}

void frmMain::RegisterAction(const std::string& name, QAction* action) {
  action->setObjectName(QString::fromStdString(name));
  actions_[name] = action;
}

void frmMain::BuildMenus() {
  std::unordered_map<std::string, QActionGroup*> groups;
  for (const MenuGroup& group : MenuGroups()) {
    auto* action_group = new QActionGroup(this);
    action_group->setObjectName(QString::fromUtf8(group.name.data(), group.name.size()));
    action_group->setExclusionPolicy(group.policy);
    groups[std::string(group.name)] = action_group;
  }

  for (const MenuEntry& entry : MenuTable()) {
    const std::string name(entry.name);
    const std::string parent_name(entry.parent);
    QMenu* parent_menu = nullptr;
    if (!entry.parent.empty() && entry.parent != kPopupRoot) parent_menu = menus_.at(parent_name);

    auto apply_design = [&](QAction* action) {
      if (entry.design & kDesignCheckable) action->setCheckable(true);
      if (entry.design & kDesignChecked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      if (entry.design & kDesignDisabled) action->setEnabled(false);
      if (entry.design & kDesignHidden) action->setVisible(false);
      if (!entry.group.empty()) groups.at(std::string(entry.group))->addAction(action);
    };
    auto add_to_parent = [&](QAction* action) {
      if (parent_menu) {
        parent_menu->addAction(action);
      } else if (entry.parent.empty()) {
        menuBar()->addAction(action);
      }
    };
    const QString caption = entry.caption.empty()
                                ? QString::fromUtf8(entry.name.data(), entry.name.size())
                                : QString::fromUtf8(entry.caption.data(), entry.caption.size());

    switch (entry.kind) {
      case MenuEntryKind::Menu: {
        auto* menu = new QMenu(caption, parent_menu ? static_cast<QWidget*>(parent_menu)
                                                    : static_cast<QWidget*>(this));
        menu->setObjectName(QString::fromStdString(name));
        menus_[name] = menu;
        RegisterAction(name, menu->menuAction());
        add_to_parent(menu->menuAction());
        apply_design(menu->menuAction());
        break;
      }
      case MenuEntryKind::Separator: {
        auto* separator = new QAction(parent_menu ? static_cast<QObject*>(parent_menu) : this);
        separator->setSeparator(true);
        RegisterAction(name, separator);
        add_to_parent(separator);
        apply_design(separator);
        break;
      }
      case MenuEntryKind::Item: {
        const int count = entry.array_count > 0 ? entry.array_count : 1;
        for (int i = 0; i < count; ++i) {
          const std::string item_name = entry.array_count > 0 ? ArrayItemName(name, i) : name;
          auto* action = new QAction(entry.array_count > 0 ? QString() : caption,
                                     parent_menu ? static_cast<QObject*>(parent_menu) : this);
          RegisterAction(item_name, action);
          add_to_parent(action);
          apply_design(action);
        }
        break;
      }
    }
  }
}

QAction* frmMain::Item(std::string_view name) const {
  const auto found = actions_.find(std::string(name));
  return found == actions_.end() ? nullptr : found->second;
}

QAction* frmMain::Item(std::string_view name, int index) const {
  return Item(ArrayItemName(name, index));
}

QMenu* frmMain::Menu(std::string_view name) const {
  const auto found = menus_.find(std::string(name));
  return found == menus_.end() ? nullptr : found->second;
}

QToolButton* frmMain::Button(std::string_view name) const {
  const auto found = buttons_.find(std::string(name));
  return found == buttons_.end() ? nullptr : found->second;
}

std::vector<std::string> frmMain::CommandItemNames() const {
  std::vector<std::string> names;
  for (const auto& [name, action] : actions_) {
    if (!action->isSeparator() && menus_.find(name) == menus_.end()) names.push_back(name);
  }
  return names;
}

std::vector<std::string> frmMain::ButtonNames() const {
  std::vector<std::string> names;
  for (const auto& [name, button] : buttons_) names.push_back(name);
  return names;
}

bool frmMain::ItemEnabled(std::string_view name) const {
  const QAction* action = Item(name);
  return action != nullptr && action->isEnabled();
}

bool frmMain::ItemChecked(std::string_view name) const {
  const QAction* action = Item(name);
  return action != nullptr && action->isChecked();
}

void frmMain::showEvent(QShowEvent* event) {
  if (!loaded_) Form_Load();
  QMainWindow::showEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
  // An open under way runs the event loop and fills the work folders the
  // unload deletes: a close meanwhile waits for its end and is asked again
  // then, from the event loop. The unload itself is never cancelled.
  if (!unloaded_ && after_opening) {
    QPointer<frmMain> window(this);
    const bool waiting = after_opening([window] {
      if (window) QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    });
    if (waiting) {
      event->ignore();
      return;
    }
  }
  Form_Unload();
  event->accept();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
  // A window restored from the taskbar need not change size, so no resize
  // event would lay it out again.
  if (event->type() == QEvent::WindowStateChange &&
      static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized) && !isMinimized()) {
    Form_Resize();
  }
}

bool frmMain::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Form_GotFocus();
  if (event->type() == QEvent::WindowDeactivate) Form_LostFocus();
  return QMainWindow::event(event);
}

void frmMain::MenuSalir_Click() { close(); }

void frmMain::Form_Resize() {
  // Nothing is laid out while minimised or half-way into full screen: the
  // sizes seen then are not the final ones.
  QWidget* client = centralWidget();
  if (!client || isMinimized() || m_bPasandoAFullScreen) {
    MeasureMenuBarHeight();
    return;
  }
  MaxFormTitle = GetMaxTitleWidth(this);
  if (m_bBossKeyActive) EndBossState();
  const int width = client->width();
  const int height = client->height();
  const int bottom = height;
  if (side_panel_) side_panel_->LayoutFilePanel();
  ArrangeClientArea(width, bottom);
  // The media strip stands over the page, at the bottom edge.
  if (media_strip_) media_strip_->AjustarPosicionPctWinamp();
  // While the menu bar changes only the controls are placed; the window's
  // size has not changed then.
  if (!m_bChangingMenuBar) SaveWindowGeometry();
  MeasureMenuBarHeight();
  // The bar lies over the page and the scroll bars, the badge over the
  // page; a right-hand bar out of view rests under the panel. The media
  // strip stands at the left edge, where a left-hand bar reaches down to
  // the bottom: it lies over the bar, so that the bar never hides its
  // buttons.
  RaiseInOrder({VScroll1, HScroll1, frmControles, pctWinamp, pctNumeroImagen, pct_FP});
  // A page on view: its caption, fitted to the room the window has now.
  if (refresh_caption && !ImageVisible->isHidden()) refresh_caption();
}

}  // namespace folivant
