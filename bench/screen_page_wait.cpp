// Times when a page reached the X screen.
//
// The launch bench times a program from its fork to the page's pixels on
// the screen, not to the program's own report of having painted: what the
// reader sees is the pixels. This polls a block of the root window with
// XGetImage (well under a millisecond per poll for the block used) and
// keeps every new content of the block with the time its poll's answer
// came back, until a line arrives on standard input: by then the page has
// long settled.
//
// The answer's time, not the time the poll was sent: the X server handles
// one request at a time, so a poll sent while it is still drawing a
// program's pixels waits until they are drawn and then shows them. A
// program's first paint into a new window keeps this server busy for 20 to
// 30 ms; dated by its sending, that poll would put the pixels on the screen
// before the server had drawn them. The answer is the first poll whose content matches the settled
// one, within a small tolerance so that a later sharper repaint of the same
// page (a high-quality enlargement replacing the smooth one) does not count
// as the page arriving.
//
//   screen_page_wait X Y WIDTH HEIGHT
// prints "READY" once it polls; after the line on standard input,
// "PAINTED monotonic=<seconds>" (exit 0), or "UNCHANGED" when the block
// never left its first content (exit 1).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

using Block = std::vector<std::uint8_t>;

Block Grab(Display* display, Window root, int x, int y, int width, int height) {
  Block block;
  XImage* image =
      XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return block;
  block.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      block.push_back(static_cast<std::uint8_t>(pixel >> 16));
      block.push_back(static_cast<std::uint8_t>(pixel >> 8));
      block.push_back(static_cast<std::uint8_t>(pixel));
    }
  }
  XDestroyImage(image);
  return block;
}

// Mean absolute difference per channel.
double Difference(const Block& a, const Block& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += static_cast<std::uint64_t>(std::abs(int(a[i]) - int(b[i])));
  return static_cast<double>(sum) / static_cast<double>(a.size());
}

bool LineWaiting() {
  pollfd input{0, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: screen_page_wait X Y WIDTH HEIGHT\n");
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || width <= 0 || height <= 0) {
    std::fprintf(stderr, "screen_page_wait: no display or an empty block\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  // Every content the block took, with the time the poll that saw it was
  // answered.
  std::vector<std::pair<double, Block>> seen;
  seen.emplace_back(Now(), Grab(display, root, x, y, width, height));
  std::printf("READY\n");
  std::fflush(stdout);
  while (!LineWaiting()) {
    Block block = Grab(display, root, x, y, width, height);
    const double answered = Now();
    if (block != seen.back().second) seen.emplace_back(answered, std::move(block));
  }
  XCloseDisplay(display);
  // Smooth and bicubic scaling of one page differ by a few units; another
  // page or a placeholder by far more.
  constexpr double kSamePage = 6.0;
  const Block& settled = seen.back().second;
  if (seen.size() == 1 || Difference(seen.front().second, settled) < kSamePage) {
    std::printf("UNCHANGED\n");
    return 1;
  }
  for (const auto& [time, block] : seen) {
    if (Difference(block, settled) < kSamePage) {
      std::printf("PAINTED monotonic=%.6f\n", time);
      return 0;
    }
  }
  return 1;
}
