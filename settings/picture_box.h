#pragma once
// PictureBox: a hidden holder of one picture, used as scratch surface,
// placeholder, pointer carrier or icon holder on the resource window.
//
// It keeps the settings that its users read back: a back colour (stored as
// the 0x00BBGGRR value it was given, system colour references included), the
// picture, whether the box takes the size of a picture put into it
// (AutoSize), whether the picture is stretched over the box (Stretch), a
// border, and the coordinate unit its users draw in (ScaleMode: 1 twips,
// 3 pixels). AutoRedraw is always on: the box keeps its drawing.
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace folivant {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kScaleTwips = 1;
  static constexpr int kScalePixels = 3;

  // A box named `name` (its object name), hidden, without border, pixel
  // scale, auto-sizing, with the window background colour.
  explicit PictureBox(const QString& name, QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  // Takes `picture`; with AutoSize the box takes its size in pixels.
  void SetPicture(const QImage& picture);
  // Empties the picture (the size stays).
  void ClearPicture();

  // What the box shows: its back colour with the picture drawn at the top
  // left (stretched over the box with Stretch), at the box's size. The menu
  // painter copies a style icon's check mark from here.
  QImage Composed() const;

  std::uint32_t BackColor() const;
  void SetBackColor(std::uint32_t colour);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool HasBorder() const { return border_; }
  void SetBorder(bool on) { border_ = on; update(); }
  int ScaleMode() const { return scale_mode_; }
  void SetScaleMode(int mode) { scale_mode_ = mode; }

  // The pointer the box carries for others to take over.
  QCursor MouseIcon() const { return cursor(); }
  void SetMouseIcon(const QCursor& pointer) { setCursor(pointer); }

  // Copies every setting but the picture and the name: a box loaded from a
  // template starts like it.
  void CopySettingsFrom(const PictureBox& model);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  bool auto_size_ = true;
  bool stretch_ = false;
  bool border_ = false;
  int scale_mode_ = kScalePixels;
};

}  // namespace folivant
