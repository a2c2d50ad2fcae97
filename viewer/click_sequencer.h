#pragma once
// Which action a mouse press on the page view runs, and when: the single
// click of a press waits a little longer than the double-click time so that
// a double click can claim the press first.
//
// The waits are deadlines, not nested event loops: a press never holds the
// stack while it waits, so a page change or the window closing during the
// wait cannot pull anything out from under a handler still on the stack.
// The order of the actions is that of waits nested inside each other, each
// press waiting inside the press before it:
// - only the newest waiting press can end; it ends at its deadline, when a
//   press of another button came after it, or when its button's press has
//   been taken (by a double click or by a later press of the same button);
// - a double click takes the newest press at once and runs its action then;
//   the press it took ends right after, with an outcome of its own so that
//   actions which need the pressed point (zoom and centre on the page) run
//   at the first press's point;
// - a press of another button made during a wait acts first (after its own
//   wait), then the earlier press acts;
// - a second press of the same button that the platform did not report as
//   a double click takes over: its single click runs, the first one's not.
//
// The clock is injected (milliseconds, monotonic); the owner calls Tick()
// when NextDeadline() has come, from a timer or a test.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace folivant {

// The four controls of the page view that take presses.
enum class PressControl { Page, Background, MagnifierFrame, MagnifierPicture };

// Where the controls lie, in twips: the viewport's left edge and width in
// the window, the page picture's left edge in the viewport, the magnifier
// frame's left edge in the window and its picture's left edge in the frame.
struct PressGeometry {
  double viewport_left = 0;
  double viewport_width = 0;
  double page_left = 0;
  double lens_left = 0;
  double lens_picture_left = 0;
  double twips_per_pixel_x = 15;
};

// The position compared with the middle of the viewport for a press at `x`
// in the control's own scale (pixels on the page and the magnified picture,
// twips on the background and the frame). The page measures from the
// viewport's left edge, the others from the window's.
double PressPositionTwips(PressControl control, const PressGeometry& geometry, double x);

// 1 for the right half (strictly beyond half the viewport's width) while
// the halves are told apart (configuration line 286 is "1"), else 0.
int PressSide(double position_twips, double viewport_width_twips, bool by_screen_half);

// What the sequencer asks its owner to do.
struct PressOutcome {
  enum class Kind {
    // The press's wait ended untaken: run the button's single-click action.
    SingleClick,
    // A double click took the press: run the button's double-click action
    // (x, y are those of the last press whose wait has ended).
    DoubleClick,
    // The wait of a press taken by a double click has ended: the
    // double-click actions that need the pressed point run now.
    DoubleClickPressEnded,
  };
  Kind kind = Kind::SingleClick;
  PressControl control = PressControl::Page;
  int button = 0;
  int side = 0;
  double x = 0, y = 0;
};

class ClickSequencer {
 public:
  using Clock = std::function<std::int64_t()>;
  using Sink = std::function<void(const PressOutcome&)>;

  // `wait_ms`: how long a press waits for its double click (1.1 x the
  // double-click time).
  ClickSequencer(Clock clock, std::int64_t wait_ms, Sink sink);
  ~ClickSequencer();
  ClickSequencer(const ClickSequencer&) = delete;
  ClickSequencer& operator=(const ClickSequencer&) = delete;

  // A press of `button` (1 to 6) at (x, y) in the control's scale. A left
  // press on the page or the background while the control bar slides is
  // refused and changes nothing; false then.
  bool Press(PressControl control, int button, int side, double x, double y, bool control_bar_sliding);
  // A double-click notification on `control`: it acts for the last press's
  // button and side.
  void DoubleClick(PressControl control);
  // Ends the waits whose time has come.
  void Tick();

  // When the newest waiting press's time is up; empty when none waits.
  std::optional<std::int64_t> NextDeadline() const;
  bool Waiting() const { return !waits_.empty(); }
  int LastButton() const { return last_button_; }
  int LastSide() const { return last_side_; }
  // Where the last press on the page or the background whose wait has
  // ended was made, in that control's scale.
  double LastPressX() const { return last_press_x_; }
  double LastPressY() const { return last_press_y_; }

 private:
  struct Wait {
    PressControl control;
    int button;
    double x, y;
    std::int64_t deadline;
  };
  // Ends the newest waits while they may end; false when the sequencer was
  // destroyed by an action on the way.
  bool Settle();
  bool Emit(const PressOutcome& outcome);
  static bool ValidButton(int button) { return button >= 1 && button <= 6; }

  Clock clock_;
  std::int64_t wait_ms_;
  Sink sink_;
  std::vector<Wait> waits_;
  int last_button_ = 0;
  int last_side_ = 0;
  bool taken_[7] = {};
  bool taken_by_double_[7] = {};
  double last_press_x_ = 0, last_press_y_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folivant
