#pragma once
// Colours of the interface theme: the light/dark test, the highlight colour
// of toggle buttons that are "on", and the recolouring of the main window's
// toolbar, page-list panel and media buttons for the colour of its control
// bar (SetButtonIcons).
//
// Colours are 0x00BBGGRR (red in the low byte); values with the top bit set
// are system colour references, translated before any arithmetic.
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace folivant {

// The colour in use for a system colour reference; any other value, and a
// reference that cannot be translated, unchanged.
std::uint32_t TranslateColor(std::uint32_t a_lColor);

// 0.222 R + 0.707 G + 0.071 B of the translated colour (R the low byte),
// rounded to a whole number, halves to even. Computed in whole thousandths,
// so a value of exactly x.5 is recognised as a half.
int ColourLightness(std::uint32_t a_lColor);

// True when the colour counts as light: lightness above 80.
bool EsColorClaro(std::uint32_t a_lColor);

// The colour of a toggle button that is "on" in a group whose normal colour
// is `a_lColor`: cyan on light colours and blue on dark ones, or light red
// and red where that lies closer than 280 (sum of the three channel
// distances) to the normal colour.
std::uint32_t GetColorActivado(std::uint32_t a_lColor);

// The toolbar button colour for a control bar of colour `frame_colour`:
// each channel 25 darker on a light bar (not below 0), 25 lighter on a dark
// one (not above 255).
std::uint32_t ToolbarButtonColour(std::uint32_t frame_colour);

// The normal colour of the media buttons for toolbar colour `colour`: made
// lighter in steps of 10 per channel (channels of 175 and more go to 255)
// until it counts as light.
std::uint32_t MediaButtonColour(std::uint32_t colour);

// The toolbar buttons by icon number: element k is the button of picture
// But(k+1) and But(k+1)b.
inline constexpr std::array<const char*, 17> kToolbarButtonNames = {
    "cmdSig",      "cmdAnt",  "cmdAuto",       "cmdFullScreen", "cmdPreviews", "cmdDoublePage",
    "cmdDoublePagePairs", "cmdAjustarAmbos", "cmdAjustar", "cmd100", "cmdZoomMas", "cmdZoomMenos",
    "cmdModoZoom", "cmdFilter", "cmdTrans", "cmdGirarHorario", "CmdGuardarGirada"};

// Toolbar buttons that show "on" by a colour other than cmdSig's, in the
// order SetButtonIcons carries their state over.
inline constexpr std::array<const char*, 8> kToolbarToggleNames = {
    "cmdAuto", "cmdFullScreen", "cmdDoublePage", "cmdAjustarAmbos", "cmdAjustar", "cmd100", "cmdFilter", "cmdModoZoom"};

// The media strip: CmdWinampFw gives the normal colour; Play, Pause and
// Stop show the player's state.
inline constexpr std::array<const char*, 3> kMediaStateButtonNames = {"CmdWinampPlay", "CmdWinampPause",
                                                                      "CmdWinampStop"};

// Picture for toolbar icon `number` (1 to 17), of the light-bar set or,
// with `dark`, of the dark-bar set.
using ToolbarPictureSource = std::function<QImage(int number, bool dark)>;

// Recolours the controls of `frmMain` (found by object name, each one left
// out when the window lacks it) from the back colour of its control bar
// `frmControles`, keeps the "on" state of toggle and media buttons, and
// gives the 17 toolbar buttons the light or the dark icons. It keeps no
// state of its own: calling it twice with the same bar colour changes
// nothing the second time.
void RecolourToolbar(QWidget& frmMain, const ToolbarPictureSource& pictures);

}  // namespace folivant
