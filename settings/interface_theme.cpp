/*
 * Derives the toolbar's colours from the control bar's background and applies them to the main
 * window's controls, which it finds by object name. Whether a button is on is stored nowhere here:
 * it is read back from the button's present background, compared with a reference button. The old
 * colours therefore have to be read before the reference buttons are repainted. The colour
 * functions are plain arithmetic on packed values, with red in the lowest byte.
 */
#include "settings/interface_theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "app/colour_functions.h"
#include "settings/control_colours.h"

namespace folivant {

namespace {

// Red is the low byte, so 0xFFFF00 has green and blue at full and is cyan, not yellow.
constexpr std::uint32_t kCyan = 0xFFFF00u;
constexpr std::uint32_t kBlue = 0xFF0000u;
constexpr std::uint32_t kLightRed = 0x8080FFu;
constexpr std::uint32_t kRed = 0x0000FFu;
constexpr std::uint32_t kBlack = 0x000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr int kLightAbove = 80;
// Compared with ChannelDistance, which ranges from 0 to 765.
constexpr int kTooCloseBelow = 280;

int Channel(std::uint32_t colour, int k) { return static_cast<int>((colour >> (8 * k)) & 0xFFu); }

// Each channel must lie within 0 to 255, or it spills into its neighbours.
std::uint32_t FromChannels(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int k = 0; k < 3; ++k) sum += std::abs(Channel(a, k) - Channel(b, k));
  return sum;
}

}  // namespace

std::uint32_t TranslateColor(std::uint32_t a_lColor) { return TranslateOleColour(a_lColor); }

int ColourLightness(std::uint32_t a_lColor) {
  const std::uint32_t c = TranslateColor(a_lColor);
  // The weights add up to 1000, so a grey's lightness equals its channel value and white gives
  // 255. Whole-number arithmetic keeps the rounding exact, with halves going to the even number:
  // 80.5 becomes 80, which does not count as light, and 81.5 becomes 82.
  const int thousandths = 222 * Channel(c, 0) + 707 * Channel(c, 1) + 71 * Channel(c, 2);
  int whole = thousandths / 1000;
  const int rest = thousandths % 1000;
  if (rest > 500 || (rest == 500 && whole % 2 != 0)) ++whole;
  return whole;
}

bool EsColorClaro(std::uint32_t a_lColor) { return ColourLightness(a_lColor) > kLightAbove; }

std::uint32_t GetColorActivado(std::uint32_t a_lColor) {
  const bool light = EsColorClaro(a_lColor);
  const std::uint32_t c = TranslateColor(a_lColor);
  const std::uint32_t candidate = light ? kCyan : kBlue;
  // White is light, but cyan is only 255 away from it, so it gets light red. A grey of 192 is 318
  // away from cyan and keeps it.
  if (ChannelDistance(candidate, c) < kTooCloseBelow) return light ? kLightRed : kRed;
  return candidate;
}

std::uint32_t ToolbarButtonColour(std::uint32_t frame_colour) {
  const std::uint32_t f = TranslateColor(frame_colour);
  const bool dark = !EsColorClaro(frame_colour);
  int x[3];
  // Moves each channel 25 away from the bar's own tone, stopping at 0 and 255: black gives 25 and
  // a grey of 240 gives 215.
  for (int k = 0; k < 3; ++k) {
    const int v = Channel(f, k);
    if (dark)
      x[k] = v < 230 ? v + 25 : 255;
    else
      x[k] = v > 25 ? v - 25 : 0;
  }
  return FromChannels(x[0], x[1], x[2]);
}

// A colour that is already light comes back unchanged. Black takes nine steps, since a grey of 80
// does not yet count as light and 90 does.
std::uint32_t MediaButtonColour(std::uint32_t colour) {
  std::uint32_t m = TranslateColor(colour);
  // Every step raises each channel below 175 by 10 and sets the others to
  // 255, so after 18 steps all channels are at least 175 and the colour is
  // light; the bound only makes that visible.
  for (int step = 0; step < 18 && !EsColorClaro(m); ++step) {
    int x[3];
    for (int k = 0; k < 3; ++k) {
      const int v = Channel(m, k);
      x[k] = v < 175 ? v + 10 : 255;
    }
    m = FromChannels(x[0], x[1], x[2]);
  }
  return m;
}

namespace {

// Null when the window has no such child; the callers test for it, so missing controls are
// skipped.
QWidget* Control(QWidget& window, const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }

void SetPicture(QWidget& control, const QImage& picture) {
  if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    // A null picture clears the icon but leaves the icon size as it was.
    if (!picture.isNull()) button->setIconSize(picture.size());
  } else if (auto* label = qobject_cast<QLabel*>(&control)) {
    label->setPixmap(QPixmap::fromImage(picture));
  }
}

}  // namespace

void RecolourToolbar(QWidget& frmMain, const ToolbarPictureSource& pictures) {
  // The button colour follows the control bar's colour.
  QWidget* bar = Control(frmMain, "frmControles");
  const std::uint32_t n = ToolbarButtonColour(bar ? GetBackColor(*bar) : GetBackColor(frmMain));

  // The old normal colour tells which toggle buttons are on.
  QWidget* next = Control(frmMain, "cmdSig");
  // Must be read before the next line repaints this button. A toggle that still has this colour is
  // off; one with a different colour is on and gets the new highlight.
  const std::uint32_t old_normal = next ? GetBackColor(*next) : n;
  if (next) SetBackColor(*next, n);
  const std::uint32_t highlight = GetColorActivado(n);

  // Buttons without a state, the "+" label and the page-list panel.
  for (const char* name : {"cmdAnt", "cmdPreviews", "cmdDoublePagePairs", "cmdZoomMas", "cmdZoomMenos", "cmdTrans",
                           "cmdGirarHorario", "CmdGuardarGirada", "cmdListActions", "pct_FP"})
    if (QWidget* control = Control(frmMain, name)) SetBackColor(*control, n);

  // Toggle buttons keep their state.
  for (const char* name : kToolbarToggleNames)
    if (QWidget* control = Control(frmMain, name))
      SetBackColor(*control, GetBackColor(*control) == old_normal ? n : highlight);

  // Media buttons: note the state, then take the (lightened) colour.
  QWidget* forward = Control(frmMain, "CmdWinampFw");
  std::vector<QWidget*> media_on;
  // The forward button serves as the "off" reference, so this comparison has to come before it is
  // repainted. Without that button none counts as on.
  for (const char* name : kMediaStateButtonNames)
    if (QWidget* control = Control(frmMain, name))
      if (forward && GetBackColor(*control) != GetBackColor(*forward)) media_on.push_back(control);
  const std::uint32_t media = MediaButtonColour(n);
  if (forward) SetBackColor(*forward, media);
  for (const char* name : {"CmdWinampPause", "CmdWinampPlay", "CmdWinampRev", "CmdWinampStop", "CmdWinampVolumeDown",
                           "CmdWinampVolumeUp"})
    if (QWidget* control = Control(frmMain, name)) SetBackColor(*control, media);
  // Taken from the lightened media colour, not from n, so the highlight stands out against the
  // background these buttons really have. It is applied after the normal colour, which would
  // otherwise overwrite it.
  const std::uint32_t media_highlight = GetColorActivado(media);
  for (QWidget* control : media_on) SetBackColor(*control, media_highlight);

  // Icons and the "+" label's text for a light or a dark bar.
  const bool dark_buttons = !EsColorClaro(n);
  // Picture numbers start at 1 and the array at 0, so the order of the names decides which picture
  // a button gets. Without a picture source the icons are cleared.
  for (int k = 0; k < static_cast<int>(kToolbarButtonNames.size()); ++k)
    if (QWidget* control = Control(frmMain, kToolbarButtonNames[static_cast<std::size_t>(k)]))
      SetPicture(*control, pictures ? pictures(k + 1, dark_buttons) : QImage());
  if (QWidget* plus = Control(frmMain, "cmdListActions")) SetForeColor(*plus, dark_buttons ? kWhite : kBlack);
}

}  // namespace folivant
