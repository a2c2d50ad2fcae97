#pragma once
// The common interface fonts and the system fonts they are chosen from.
//
// Every window takes two fonts from the resource window: the common window
// font for itself and the common control font for each of its controls. A
// copy carries the family and the size only; bold, italic, underline and
// strike-out stay as the target had them. (Qt fonts have no character set:
// text is Unicode throughout, so there is none to copy.)
//
// Font families the program names that the system lacks are kept by name;
// fontconfig draws them with its substitute, so a name copied from one font
// to another stays the one the program chose.
#include <QFont>
#include <QString>

class QWidget;

namespace folivant {

// A font with every attribute given (family, point size, weight 400 or 700,
// italic, no underline, no strike-out), so that no parent widget's font
// fills any of them in.
QFont DesignFont(const QString& family, double point_size, bool bold, bool italic);

// The default font of controls that store none: "MS Sans Serif" 8.25 pt.
QFont DefaultControlFont();

// Family and size of `source` onto `target`; its other attributes stay.
void CopyCommonFont(QFont& target, const QFont& source);

// The common fonts on a window: its own font takes `window_font`, then every
// widget inside it takes `control_font`, each keeping its own style.
void ApplyCommonFonts(QWidget& window, const QFont& window_font, const QFont& control_font);

// The desktop's caption (title bar) font and message font.
struct SystemFonts {
  QFont caption;
  QFont message;
};

// From the platform theme: its title-bar font and message-box font, or the
// general font where it names none.
SystemFonts DesktopSystemFonts();

// Tests: replaces the desktop's fonts for the scope.
class ScopedSystemFonts {
 public:
  explicit ScopedSystemFonts(SystemFonts fonts);
  ~ScopedSystemFonts();
  ScopedSystemFonts(const ScopedSystemFonts&) = delete;
  ScopedSystemFonts& operator=(const ScopedSystemFonts&) = delete;

 private:
  bool had_previous_;
  SystemFonts previous_;
};

// A copy of the message font (`message_font`) or of the caption font, with
// its size in points lowered to `max_points` when larger, never raised. A
// font given in pixels is converted at the screen's vertical DPI.
QFont GetNonClientFont(bool message_font, double max_points);

// Twips for a length in pixels at `dots_per_inch` (1440 twips an inch),
// rounded halves to even.
int PixelsToTwips(int pixels, double dots_per_inch);

// The sample text of the common control font must fit in this box.
inline constexpr int kFontSampleMaxWidthTwips = 3700;
inline constexpr int kFontSampleMaxHeightTwips = 480;
bool FontSampleFits(int width_twips, int height_twips);

}  // namespace folivant
