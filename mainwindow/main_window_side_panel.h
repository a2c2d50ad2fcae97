#pragma once
// The side page-list panel pct_FP of the main window as a panel: showing
// and hiding it (the menuVerLista item, line 25), docking and sizing it in
// the window's layout, and the drag of its left edge, the strip of the
// panel left of List_FP.
//
// Over that strip the window's own pointer becomes the west-east sizing
// arrow. It stays so until the pointer moves over the page picture, the
// viewport or the control bar, which set the arrow again and end a drag
// that is still marked (frmMain::m_bResizingPageList); the viewport and
// the bar also bring back the vertical scroll bar that the drag hid.
//
// The list's own commands and mouse, and the list's text, belong elsewhere.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <utility>

class QEvent;

namespace folivant {

class frmMain;

// What the panel reads of the document on view. Empty members: no page
// scrolls, there is no magnifier to hide.
struct SidePanelViewerHooks {
  // Hides the magnifier's lens (ResetLupa).
  std::function<void()> reset_magnifier;
};

class MainWindowSidePanel final : public QObject {
 public:
  // Becomes a child of `window`; the command table runs its menuVerLista
  // command.
  explicit MainWindowSidePanel(frmMain& window);
  ~MainWindowSidePanel() override;

  void SetViewerHooks(SidePanelViewerHooks hooks) { hooks_ = std::move(hooks); }

  // Shows the panel a tenth of the screen wide, ticks menuVerLista, stores
  // "1" in line 25, lays the window out and yields once.
  void FP_Mostrar();
  // Hides the panel, ends an edge drag, unticks menuVerLista, stores "0" in
  // line 25 and lays the window out.
  void HideFilePanel();
  // The menuVerLista command, run after the item's mark has turned: a mark
  // taken away hides the panel; a mark put on shows it when a document is
  // open, and otherwise only stores "1", so that the next document shows it.
  void menuVerLista_Click();
  // Docks the shown panel at the right and sizes its list, its "+" label
  // and the neighbours standing against it (nothing while it is hidden).
  void LayoutFilePanel();
  // One step of the edge drag: `dx` twips, > 0 narrows, < 0 widens.
  void ResizeFilePanel(float dx);

  // A move elsewhere ends the sizing pointer; `show_vscroll` brings back the
  // vertical scroll bar of a page that scrolls down. The control bar's own
  // move handler calls it, since it keeps the bar's moves to itself.
  void EndSizingPointer(bool show_vscroll);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The edge strip's handlers; x in twips of the panel.
  void pct_FP_MouseDown(bool left_button, double x);
  void pct_FP_MouseMove(bool left_button, double x);
  void pct_FP_MouseUp();
  bool SizingPointerShown() const;
  double VerticalScrollUnit() const;

  QPointer<frmMain> window_;
  SidePanelViewerHooks hooks_;
  // Where the edge drag started, whole twips of the panel.
  std::int64_t drag_start_x_ = 0;
};

}  // namespace folivant
