// Presses keys on the X server and times each one to the next page's pixels
// on the screen.
//
// The page burst bench (bench/page_burst) turns pages of the viewer with
// real key presses and dates when each new page reaches the screen. Every
// page of its comics carries a flat band of a colour of its own, so the page
// that shows is told by the colour of a small block of the root window
// inside that band. A press is dated just before its XTest events go out; the
// page by the answer time of the first poll (XGetImage) whose block holds the
// expected colour: the X server handles one request at a time, so a poll
// sent while it still draws the program's pixels is answered after them
// (see screen_page_wait.cpp).
//
//   screen_key_burst locate X Y WIDTH HEIGHT R,G,B
//     one look at the area: "FOUND x y width height", the bounding box of
//     the pixels of that colour in root coordinates (exit 0), or "ABSENT"
//     (exit 1).
//   screen_key_burst key KEYSYM
//     presses and releases one key (an X keysym name: "d", "Escape").
//   screen_key_burst presses X Y WIDTH HEIGHT KEYSYM burst|paced INTERVAL_MS R,G,B R,G,B ...
//     waits until the block shows the first colour, then presses the key
//     once for each further colour and waits until the block shows that
//     colour; prints "PRESS <n> ms=<key to pixels>" for each. "burst" presses
//     again as soon as the page is on the screen; "paced" presses every
//     INTERVAL_MS (later when a page is still missing then). A page that
//     does not show within kPageTimeoutS ends the run: "MISSED <n>", exit 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// A block within this mean distance per channel of a page's colour shows
// that page. The bands are flat and their colours far apart (see
// bench/bench_pages.py), so JPEG noise and scaling stay well inside it.
constexpr double kTolerance = 12.0;
// A single pixel counts as the band's colour within this distance per
// channel (locate only).
constexpr int kPixelTolerance = 16;
constexpr double kPageTimeoutS = 10.0;

struct Colour {
  int r = 0, g = 0, b = 0;
};

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SleepUntil(double when) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(when);
  until.tv_nsec = static_cast<long>((when - static_cast<double>(until.tv_sec)) * 1e9);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// A whole number made of digits only, within [low, high].
std::optional<int> ParseNumber(const char* text, int low, int high) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

// "R,G,B", each 0 to 255.
std::optional<Colour> ParseColour(const char* text) {
  int r = 0, g = 0, b = 0, used = 0;
  if (std::sscanf(text, "%d,%d,%d%n", &r, &g, &b, &used) != 3 || text[used] != '\0') return std::nullopt;
  if (std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255) return std::nullopt;
  return Colour{r, g, b};
}

std::optional<Area> ParseArea(char** argv) {
  const auto x = ParseNumber(argv[0], 0, 65535);
  const auto y = ParseNumber(argv[1], 0, 65535);
  const auto width = ParseNumber(argv[2], 1, 65535);
  const auto height = ParseNumber(argv[3], 1, 65535);
  if (!x || !y || !width || !height) return std::nullopt;
  return Area{*x, *y, *width, *height};
}

// The area's pixels as colours, row by row; empty when the server refused
// (an area outside the screen).
std::vector<Colour> Grab(Display* display, const Area& area) {
  std::vector<Colour> pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  for (int row = 0; row < area.height; ++row) {
    for (int column = 0; column < area.width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      pixels.push_back(Colour{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                              static_cast<int>(pixel & 0xFF)});
    }
  }
  XDestroyImage(image);
  return pixels;
}

// Mean absolute difference per channel between the block and a flat colour.
double DistanceTo(const std::vector<Colour>& block, const Colour& colour) {
  if (block.empty()) return 255.0;
  long sum = 0;
  for (const Colour& pixel : block)
    sum += std::abs(pixel.r - colour.r) + std::abs(pixel.g - colour.g) + std::abs(pixel.b - colour.b);
  return static_cast<double>(sum) / (3.0 * static_cast<double>(block.size()));
}

// Polls the block until it shows `colour`: the answer time of that poll,
// or nothing after kPageTimeoutS.
std::optional<double> WaitForColour(Display* display, const Area& block, const Colour& colour) {
  const double deadline = Now() + kPageTimeoutS;
  for (;;) {
    const std::vector<Colour> pixels = Grab(display, block);
    const double answered = Now();
    if (DistanceTo(pixels, colour) < kTolerance) return answered;
    if (answered > deadline) return std::nullopt;
  }
}

bool PressKey(Display* display, KeyCode code) {
  const bool sent = XTestFakeKeyEvent(display, code, True, CurrentTime) != 0 &&
                    XTestFakeKeyEvent(display, code, False, CurrentTime) != 0;
  XFlush(display);
  return sent;
}

std::optional<KeyCode> KeyCodeOf(Display* display, const char* name) {
  const KeySym symbol = XStringToKeysym(name);
  if (symbol == NoSymbol) return std::nullopt;
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return std::nullopt;
  return code;
}

int Locate(Display* display, const Area& area, const Colour& colour) {
  const std::vector<Colour> pixels = Grab(display, area);
  int left = area.width, top = area.height, right = -1, bottom = -1;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Colour& pixel = pixels[i];
    if (std::abs(pixel.r - colour.r) > kPixelTolerance || std::abs(pixel.g - colour.g) > kPixelTolerance ||
        std::abs(pixel.b - colour.b) > kPixelTolerance) {
      continue;
    }
    const int column = static_cast<int>(i % static_cast<std::size_t>(area.width));
    const int row = static_cast<int>(i / static_cast<std::size_t>(area.width));
    left = std::min(left, column);
    right = std::max(right, column);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
  }
  if (right < 0) {
    std::printf("ABSENT\n");
    return 1;
  }
  std::printf("FOUND %d %d %d %d\n", area.x + left, area.y + top, right - left + 1, bottom - top + 1);
  return 0;
}

int Presses(Display* display, const Area& block, KeyCode key, bool paced, double interval_s,
            const std::vector<Colour>& colours) {
  if (!WaitForColour(display, block, colours.front())) {
    std::printf("MISSED 0\n");
    return 1;
  }
  double due = Now();
  for (std::size_t n = 1; n < colours.size(); ++n) {
    if (paced) SleepUntil(due);
    const double pressed = Now();
    if (!PressKey(display, key)) {
      std::fprintf(stderr, "screen_key_burst: the server refused the key press\n");
      return 2;
    }
    const std::optional<double> shown = WaitForColour(display, block, colours[n]);
    if (!shown) {
      std::printf("MISSED %zu\n", n);
      return 1;
    }
    std::printf("PRESS %zu ms=%.2f\n", n, (*shown - pressed) * 1000.0);
    std::fflush(stdout);
    due = pressed + interval_s;
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: screen_key_burst locate X Y WIDTH HEIGHT R,G,B\n"
               "       screen_key_burst key KEYSYM\n"
               "       screen_key_burst presses X Y WIDTH HEIGHT KEYSYM burst|paced INTERVAL_MS R,G,B R,G,B ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "screen_key_burst: no display\n");
    return 2;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "screen_key_burst: the X server has no XTEST extension\n");
    return 2;
  }
  int status = 2;
  if (command == "locate" && argc == 7) {
    const std::optional<Area> area = ParseArea(argv + 2);
    const std::optional<Colour> colour = ParseColour(argv[6]);
    if (!area || !colour) return Usage();
    status = Locate(display, *area, *colour);
  } else if (command == "key" && argc == 3) {
    const std::optional<KeyCode> key = KeyCodeOf(display, argv[2]);
    if (!key) return Usage();
    status = PressKey(display, *key) ? 0 : 2;
  } else if (command == "presses" && argc >= 11) {
    const std::optional<Area> block = ParseArea(argv + 2);
    const std::optional<KeyCode> key = KeyCodeOf(display, argv[6]);
    const std::string mode = argv[7];
    const std::optional<int> interval_ms = ParseNumber(argv[8], 0, 600000);
    std::vector<Colour> colours;
    for (int i = 9; i < argc; ++i) {
      const std::optional<Colour> colour = ParseColour(argv[i]);
      if (!colour) return Usage();
      colours.push_back(*colour);
    }
    if (!block || !key || (mode != "burst" && mode != "paced") || !interval_ms) return Usage();
    status = Presses(display, *block, *key, mode == "paced", *interval_ms / 1000.0, colours);
  } else {
    return Usage();
  }
  XCloseDisplay(display);
  return status;
}
