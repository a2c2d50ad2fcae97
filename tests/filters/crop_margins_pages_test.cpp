// Margin crop on whole scanned pages with the viewer's arguments: the crop
// removes the plain margins and never a row or column of the content.
#include <gtest/gtest.h>

#include <cstdint>

#include "filters/imfx.h"
#include "tests/filters/crop_pages.h"

namespace {

using folivant::crop_pages::Page;
using folivant::crop_pages::Pixels;

struct Edges {
  int left, top, right, bottom;  // first and last kept column and row
};

// Crops `page` as the viewer does, with `keep` pixels given back, and
// checks the result against the expected edges, pixel for pixel.
void ExpectCrop(const Page& page, int keep, Edges e) {
  Pixels out(page.pixels.size(), 0xDEADBEEF);
  std::int32_t nw = -1, nh = -1;
  const std::int32_t result =
      imfx_CropMarg(FilterCallGuard, page.width, page.height, page.pixels.data(), 0.003, 0.1, 10, 4,
                    keep, 0.003, 0.035, 1600, 3, &nw, &nh, out.data());
  ASSERT_EQ(result, 1);
  ASSERT_EQ(nw, e.right - e.left + 1);
  ASSERT_EQ(nh, e.bottom - e.top + 1);
  out.resize(static_cast<std::size_t>(nw) * nh);
  EXPECT_EQ(out, page.Part(e.left, e.top, e.right, e.bottom));
}

// u = 4 px steps from the first scan line (column 4, row 7) to the content:
// a left or top edge is the first column or row of the 4 px block that
// meets the content, a right or bottom edge the one just past it, so up to
// 3 px of margin stay besides the kept pixels.

TEST(ImfxCropMargPages, GradientPageKeepsFrameDiagonalAndNumber) {
  // The frame covers columns 40-51 and 1548-1559, rows 40-51 and 2348-2359.
  // Later scan lines start inside it and see a margin up to the diagonal
  // or the number beyond; the frame between keeps their margins out.
  const Page page = folivant::crop_pages::FramedGradientPage();
  ExpectCrop(page, 0, {40, 39, 1563, 2360});
  ExpectCrop(page, 2, {38, 37, 1565, 2362});
}

TEST(ImfxCropMargPages, PanelPageLosesItsWhiteMarginsUpToThePanels) {
  // Panels over columns 150-1449 and rows 150-2249. Later scan lines start
  // inside the first row of panels and find the next row; the frames above
  // them stay.
  const Page page = folivant::crop_pages::PanelPage();
  ExpectCrop(page, 0, {148, 147, 1451, 2252});
  ExpectCrop(page, 2, {146, 145, 1453, 2254});
}

TEST(ImfxCropMargPages, PanelsRunningOffTheRightEdgeKeepThatSide) {
  // The frames' rows reach the right edge: the walks from the right meet
  // them at once, so no column on that side is cut; the others are.
  const Page page = folivant::crop_pages::PanelPage(150, 1700);
  ExpectCrop(page, 0, {148, 147, 1599, 2252});
}

TEST(ImfxCropMargPages, ScannerShadowAndGrainyMarginAreCut) {
  // Scan line 0 starts in the shadow (columns 0-9) and stops where it ends;
  // scan line 1 starts at column 16 in the grainy margin, which reaches to
  // the panels at column 300 and back to the shadow: the margin is cut up
  // to the panels.
  const Page page = folivant::crop_pages::ScannedPanelPage();
  ExpectCrop(page, 0, {300, 147, 1451, 2252});
}

TEST(ImfxCropMargPages, PageWithoutContentIsNotCut) {
  // The gradient alone: every walk reaches its cap without content and the
  // page stays whole, untouched.
  const Page blank = folivant::crop_pages::GradientPage();
  Pixels out(blank.pixels.size(), 0xDEADBEEF);
  std::int32_t nw = -1, nh = -1;
  EXPECT_EQ(imfx_CropMarg(FilterCallGuard, blank.width, blank.height, blank.pixels.data(), 0.003, 0.1, 10,
                          4, 2, 0.003, 0.035, 1600, 3, &nw, &nh, out.data()),
            0);
  EXPECT_EQ(nw, 1600);
  EXPECT_EQ(nh, 2400);
  EXPECT_EQ(out, Pixels(blank.pixels.size(), 0xDEADBEEF));
}

}  // namespace
