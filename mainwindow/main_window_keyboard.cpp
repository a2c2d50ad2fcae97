/*
 * Catches key presses and releases for the whole application, keeps those aimed at the main window
 * and turns each into a key code with shift bits for dispatch_, which picks the command. The
 * remaining methods answer the questions that choice depends on and carry commands out on the
 * window, its command table or its scrolling. Data on the open document comes through hooks_. Both
 * window_ and the hooks may be absent, so they are tested before use.
 */
#include "mainwindow/main_window_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <cctype>
#include <utility>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/last_page_memory.h"
#include "app/manage_files.h"
#include "app/shortcut_tables.h"
#include "app/window_helpers.h"
#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/window_geometry.h"

namespace folivant {

namespace {

// The shift bit a modifier key stands for; 0 for other keys.
std::int16_t ModifierKeyBit(std::int16_t key_code) {
  switch (key_code) {
    case 16:
      return 1;
    case 17:
      return 2;
    case kKeyAlt:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

MainWindowKeyboard::MainWindowKeyboard(frmMain& window) : QObject(&window), window_(&window) {
  // A filter on the application sees the events of all its objects, hence the IsOwnWidget test.
  // The window is this object's QObject parent and deletes it.
  qApp->installEventFilter(this);
}

MainWindowKeyboard::~MainWindowKeyboard() {
  if (qApp) qApp->removeEventFilter(this);
}

bool MainWindowKeyboard::IsOwnWidget(QObject* watched) const {
  if (!window_ || !watched->isWidgetType()) return false;
  // A dialog is its own window(), so keys typed in one pass through untouched even if the main
  // window is its parent. The type test above makes the cast valid: an application filter also
  // gets objects that are not widgets.
  return static_cast<QWidget*>(watched)->window() == window_.data();
}

// A press is consumed, so the focused widget never receives it; a release is handed on after the
// dispatch. Example for key 17: going down, Shift 0 becomes 2; coming up with the key of bit 1
// still held, 3 becomes 1.
bool MainWindowKeyboard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  if (!IsOwnWidget(watched)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  KeyEventCode code = KeyEventFromQt(key->key(), key->modifiers());
  // A modifier key's own event carries its bit while it goes down and not
  // once it is up, whatever the platform reports for that event.
  const std::int16_t bit = ModifierKeyBit(code.KeyCode);
  if (type == QEvent::KeyPress) {
    code.Shift = static_cast<std::int16_t>(code.Shift | bit);
    dispatch_.KeyDown(code.KeyCode, code.Shift);
    return true;
  }
  // A held key can send repeated releases too; skipping them gives KeyUp only for the real one,
  // while repeated presses still reach KeyDown.
  if (key->isAutoRepeat()) return false;
  code.Shift = static_cast<std::int16_t>(code.Shift & ~bit);
  dispatch_.KeyUp(code.KeyCode, code.Shift);
  return false;
}

std::string MainWindowKeyboard::ConfigLine(int line) const {
  return window_ ? window_->Context().store->ConfigLines[line] : std::string();
}

void MainWindowKeyboard::ChangeConfigLine(int line, const std::string& text) {
  if (window_) window_->Context().store->ChangeLine(line, text);
}

bool MainWindowKeyboard::ItemEnabled(std::string_view item) const { return window_ && window_->ItemEnabled(item); }
bool MainWindowKeyboard::ItemChecked(std::string_view item) const { return window_ && window_->ItemChecked(item); }

// The dispatch has checked the row's condition; the command runs even on a
// disabled item (the manga key relies on it).
void MainWindowKeyboard::ClickItem(std::string_view item) {
  if (window_) window_->Table().Click(item);
}

void MainWindowKeyboard::RemoveSelectedPages() {
  if (window_) window_->Table().Run("RemoveSelectedPages");
}
void MainWindowKeyboard::DeleteSelectedPageFiles() {
  if (window_) window_->Table().Run("DeleteSelectedPageFiles");
}
void MainWindowKeyboard::RenameShownPages() {
  if (window_) window_->Table().Run("RenameShownPages");
}

bool MainWindowKeyboard::MagnifierMode() const { return window_ && window_->m_bModoZoom; }

void MainWindowKeyboard::LeaveMagnifier() {
  // The magnifier button's click switches the magnifier off again.
  if (QToolButton* button = window_ ? window_->Button("cmdModoZoom") : nullptr) button->click();
}

bool MainWindowKeyboard::FullScreen() const { return window_ && window_->m_bFullScreen; }

void MainWindowKeyboard::LeaveFullScreen() {
  // The full-screen command toggles; in full screen it leaves it.
  if (window_ && window_->m_bFullScreen) window_->menuFullScreen_Click();
}

void MainWindowKeyboard::StopFolderScan() {
  if (hooks_.stop_folder_scan) hooks_.stop_folder_scan();
}

int MainWindowKeyboard::DocumentKind() const {
  // The hook wins over the program-wide value. The qualified name is needed because this method
  // hides that variable.
  return hooks_.document_kind ? hooks_.document_kind() : folivant::DocumentKind;
}

int MainWindowKeyboard::PageCount() const { return hooks_.page_count ? hooks_.page_count() : 0; }

void MainWindowKeyboard::GoToPage(int page) {
  // Pages count from 1; the range is not checked here.
  if (hooks_.go_to_page) hooks_.go_to_page(page);
}

void MainWindowKeyboard::GoToFirstPage() { GoToPage(1); }

void MainWindowKeyboard::LineJump() {
  if (window_) window_->Table().Run("SaltoDeLinea");
}

void MainWindowKeyboard::ActivateBossKey() {
  if (window_) window_->ActivateBossKey();
}

void MainWindowKeyboard::UnloadMainWindow() {
  // close() sends a close event, which the window can refuse, so it may still be open afterwards.
  if (window_) window_->close();
}

bool MainWindowKeyboard::ComicContainerOpen() const {
  // The test stops at the first false, so page_list_tag is called only for a container and only if
  // it is set.
  return DocumentKind() == kDocumentContainer && hooks_.page_list_tag && HasComicExtension(hooks_.page_list_tag());
}

void MainWindowKeyboard::UpdateMenuReduceMargin() {
  if (window_) window_->UpdateMenuReduceMargin();
}

bool MainWindowKeyboard::PlayerConnected(MediaPlayer player) const {
  if (!window_) return false;
  const MediaDrivers& drivers = window_->Media().Drivers();
  switch (player) {
    case MediaPlayer::Winamp: return drivers.IsWinampConnected();
    case MediaPlayer::Spotify: return drivers.IsSpotifyConnected();
    case MediaPlayer::WinMedia: return drivers.IsWinMediaConnected();
  }
  return false;
}

void MainWindowKeyboard::ClickButton(std::string_view button) {
  // A window closed during the media keys' wait sends no command afterwards.
  if (!window_ || window_->IsUnloaded()) return;
  if (QToolButton* control = window_->Button(button)) control->click();
}

void MainWindowKeyboard::RefreshMediaStrip() {
  if (window_ && !window_->IsUnloaded()) window_->Media().tmrWinampCaption_Timer();
}

bool MainWindowKeyboard::ButtonHighlighted(std::string_view button) const {
  const QToolButton* control = window_ ? window_->Button(button) : nullptr;
  // Compares with CmdWinampFw, which must keep the ordinary face: if it were highlighted in the
  // same colour, the result would be false.
  const QToolButton* reference = window_ ? window_->Button("CmdWinampFw") : nullptr;
  if (!control || !reference) return false;
  return control->palette().color(QPalette::Button) != reference->palette().color(QPalette::Button);
}

void MainWindowKeyboard::PauseWithEvents(double seconds) {
  // Without the qualifier this method would call itself.
  folivant::PauseWithEvents(static_cast<float>(seconds));
}

double MainWindowKeyboard::VerticalScrollUnit() const {
  return window_ ? window_->ScrollUnit(Qt::Vertical) : 0.0;
}

double MainWindowKeyboard::HorizontalScrollUnit() const {
  return window_ ? window_->ScrollUnit(Qt::Horizontal) : 0.0;
}

void MainWindowKeyboard::StepVertical(bool down, int units) {
  if (MainWindowScrolling* scrolling = window_ ? ScrollingOf(*window_) : nullptr)
    scrolling->StepVertical(down, units);
}

void MainWindowKeyboard::StepHorizontal(bool right, int units) {
  if (MainWindowScrolling* scrolling = window_ ? ScrollingOf(*window_) : nullptr)
    scrolling->StepHorizontal(right, units);
}

double MainWindowKeyboard::ScreenWidthTwips() const {
  // A positive size in the context, already in twips, goes before the primary screen's. Otherwise
  // pixels are converted: 1920 at 15 twips each give 28800. No screen gives 0.
  if (window_ && window_->Context().screen_width > 0) return static_cast<double>(window_->Context().screen_width);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size().width() * TwipsPerPixelX() : 0;
}

double MainWindowKeyboard::ScreenHeightTwips() const {
  if (window_ && window_->Context().screen_height > 0) return static_cast<double>(window_->Context().screen_height);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size().height() * TwipsPerPixelY() : 0;
}

bool MainWindowKeyboard::MenuBarHidden() const {
  // One menu stands for the bar, because frmMain::SetMenuBarHidden switches it together with the
  // bar. Without a window the answer is false.
  const QAction* first = window_ ? window_->Item("MenuArchivo") : nullptr;
  return first != nullptr && !first->isVisible();
}

void MainWindowKeyboard::ShowMenuBarOpeningFirstMenu() {
  if (window_) window_->ShowMenuBarByAltKey();
}

}  // namespace folivant
