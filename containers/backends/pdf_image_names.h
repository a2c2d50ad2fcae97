#pragma once
// Names of the pictures the PDF converter writes, and putting them in page
// order.
//
// The converter names each picture <output>-<page>_<image>.<ext> with
// unpadded numbers, so "doc-10_1" sorts before "doc-2_1". Padding both
// numbers to the width of the largest one makes the plain name order the
// page order.
#include <functional>
#include <string>
#include <vector>

namespace folivant {

// Extensions (lower case, without the dot) of the pictures taken as pages.
bool IsPdfPageImageName(const std::string& name);

// Reads page and image number from <anything>-<page>_<image>.<ext> (the last
// "-", "_" and "."; both numbers non-empty, at most 32767). Both are 0 when
// the name has another form.
void ParsePdfImageName(const std::string& name, int& page, int& image);

// The number's width for a largest value: 1 up to 9, 2 up to 99, 3 up to
// 999, else 4.
int PdfNumberWidth(int largest);

// The name with its page and image numbers zero-padded to the widths;
// unchanged when it does not parse.
std::string PadPdfImageName(const std::string& name, int page_width, int image_width);

// The picture files of `folder` (names only), sorted by name.
std::vector<std::string> ListPdfPageImages(const std::string& folder);

// Renames every picture of `folder` to its padded name, then deletes the
// HTML files the converter wrote there. `stop` is asked before each file and
// `progress(done, count, page_width)` told after it, with the width the page
// numbers are padded to; false when `stop` ended the work.
bool NormalizePdfImageNames(const std::string& folder, const std::function<bool()>& stop,
                            const std::function<void(int, int, int)>& progress);

}  // namespace folivant
