#pragma once
// The frames of the page-transition effects, worked out without drawing:
// for frame k of an effect, which blocks of the new view and of the old view
// are copied where on the transition surface, whether the surface is first
// cleared to the view's back colour, how long the frame lasts and whether it
// is the last one. A frame loop (transition_player.h) paints them.
//
// Notation: rectangles of the view in pixels by their edges (right and
// bottom exclusive); the step s in pixels per frame; k counts frames from 1.
// Every pixel value that comes from a halved or scaled value is rounded to
// the nearest integer, halves to even.
//
// Safety beyond the plain rules: a step below 1 pixel is taken as 1, so
// every step-driven effect ends; expand from the centre with an empty new
// rectangle ends at once without drawing.
#include <cstdint>
#include <functional>
#include <vector>

namespace folivant {

// A rectangle of the view by its edges.
struct Edges {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Edges&, const Edges&) = default;
};

// A block by its corner and size.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Box&, const Box&) = default;
};

enum class TransitionEffect {
  TurningPage,
  TurningDoublePage,
  TotalRotation,
  Shift,
  TotalShift,
  Expansion,
  Push,
  Replace,
  Appear,
  ReplaceTwice,
  ReplaceCenter,
  Checkerboard,
};

// What every effect reads.
struct EffectArguments {
  bool forward = true;   // already inverted for manga reading
  bool vertical = false; // moves along the height of the view
  Edges old_rect;        // O: where the old page or pair lay
  Edges new_rect;        // N: where the new one lies
  Edges union_rect;      // U: the smallest rectangle holding both
  int step = 1;          // pixels per frame
  double frame_delay = 0.03;  // seconds
  int speed = 6;         // 1-11, the checkerboard's grid and pace
  int width = 0;         // W: the view (and every transition picture) in pixels
  int height = 0;        // H
};

enum class FramePicture { NewView, OldView };

// One block copied from a picture onto the surface; scaled when the two
// boxes differ in size.
struct FrameCopy {
  FramePicture picture = FramePicture::NewView;
  Box source;
  Box dest;
  friend bool operator==(const FrameCopy&, const FrameCopy&) = default;
};

struct TransitionFrame {
  // The surface is filled with the back colour before the copies.
  bool clear = false;
  // The copies in drawing order; empty blocks are left out.
  int copy_count = 0;
  FrameCopy copies[3];
  // Seconds the frame lasts from its start.
  double delay = 0;
  bool last = false;
  // Whether the surface shows something new after this frame.
  bool Draws() const { return clear || copy_count > 0; }
  void Add(FramePicture picture, Box source, Box dest);
  void AddInPlace(FramePicture picture, Box box) { Add(picture, box, box); }
};

// A uniform draw in [0, 1).
using UniformDraw = std::function<double()>;

// The frames of one effect, one at a time, without allocating per frame.
class TransitionFrames {
 public:
  // `draw` picks the checkerboard's cells; empty: a generator seeded anew
  // for every run.
  TransitionFrames(TransitionEffect effect, const EffectArguments& arguments, UniformDraw draw = {});

  // The next frame; false once the effect has ended (after its last frame,
  // or at once when it has nothing to show).
  bool Next(TransitionFrame& frame);


 private:
  bool ShiftFrame(TransitionFrame& frame) const;
  bool ExpansionFrame(TransitionFrame& frame) const;
  bool TotalShiftFrame(TransitionFrame& frame) const;
  bool PushFrame(TransitionFrame& frame) const;
  bool ReplaceCenterFrame(TransitionFrame& frame) const;
  bool ReplaceTwiceFrame(TransitionFrame& frame);
  bool RotationFrame(TransitionFrame& frame);
  bool AppearFrame(TransitionFrame& frame) const;
  bool CheckerboardFrame(TransitionFrame& frame);
  bool TurningPageFrame(TransitionFrame& frame);
  bool TurningDoublePageFrame(TransitionFrame& frame);
  int FoldEdge() const;

  TransitionEffect effect_;
  EffectArguments a_;
  UniformDraw draw_;
  int k_ = 0;
  bool ended_ = false;
  // Rotation: 1 while the old page flattens, 2 while the new one opens.
  // Replace twice: the wipe (1 or 2). Double page turn: the stage.
  int phase_ = 1;
  bool old_done_ = false;
  bool new_done_ = false;
  // Replace twice: the union of the wipe running now.
  Edges part_;
  // Checkerboard: cells per side and the cells uncovered.
  int cells_ = 0;
  std::vector<std::uint8_t> used_;
};

// The replace wipe's frame k over `area`: the frame's block and whether it
// is the last one.
bool ReplaceWipe(bool forward, bool vertical, const Edges& area, int step, int k, Box& block);

// Cells per side of the checkerboard at `speed`.
int CheckerboardCells(int speed);

}  // namespace folivant
