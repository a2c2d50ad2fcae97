#pragma once
// The magnifier on the main window: the lens frame pctLupa with its picture
// ImageLupa, the mode button cmdModoZoom (its right button pops up the
// magnifier menu), the menu items of menuLupa, and the pointer moves over
// the window, the page, the viewport and the lens that place the lens.
// The scroll bars hide the lens until the pointer next moves.
//
// The lens shows only its own region of the magnified page, drawn from the
// decoded pages whenever the lens moves (viewer/lens_render.h).
#include <QImage>
#include <QObject>
#include <QPointer>
#include <vector>

#include "imaging/viewer_window.h"
#include "imaging/viewing_state.h"
#include "viewer/lens_render.h"
#include "viewer/magnifier.h"

namespace folivant {

class MainWindowPageView;
class frmMain;

class MainWindowMagnifier final : public QObject, private MagnifierWindow {
 public:
  // `items` gives the mode button its pressed look.
  MainWindowMagnifier(frmMain& window, MainWindowPageView& view, ViewerWindow& items, ViewingState state);
  ~MainWindowMagnifier() override;

  Magnifier& Lens() { return magnifier_; }
  // The picture the lens shows now (its size is the lens's).
  const QImage& LensImage() const { return lens_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- MagnifierWindow ----
  bool ModeOn() const override;
  void SetModeOn(bool on) override;
  void ShowModeState(bool on) override;
  void ParkFocus() override;
  int CheckedLevel() const override;
  int CheckedSize() const override;
  void CheckLevel(int level) override;
  void CheckSize(int size) override;
  double ScreenWidth() const override;
  double ScreenHeight() const override;
  double ZoomX() const override;
  double ZoomY() const override;
  bool PagePictureVisible() const override;
  PagePictureBox PagePicture() const override;
  bool LensVisible() const override;
  void SetLensVisible(bool visible) override;
  void PlaceLens(double left, double top, double width, double height) override;
  void HidePointerOverLens() override;
  void SetMagnifiedPicture(double width, double height, MagnifierScale scale) override;
  void ClearMagnifiedPicture() override;
  void ShowMagnifiedAt(double left, double top) override;

  // The point of a pointer event over `widget`, in client twips.
  void MoveOver(QWidget& widget, QPoint position);

  QPointer<frmMain> window_;
  MainWindowPageView& view_;
  ViewerWindow& items_;
  ViewingState state_;
  Magnifier magnifier_;
  LensPicture picture_;
  bool has_picture_ = false;
  // The lens's picture, reused while its size stays.
  QImage lens_;
  int twips_x_ = 15;
  int twips_y_ = 15;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace folivant
