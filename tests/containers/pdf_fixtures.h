#pragma once
// Small PDF files written by the tests: each page of ImagePdf shows one
// picture of its own colour (uncompressed RGB), so the converter writes one
// picture per page; TextPdf holds text and drawings only, no picture.
#include <string>
#include <vector>

#include "tests/support/pdf_writer.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

inline std::string ImagePdf(int pages, int side = 8) {
  std::vector<std::string> objects;  // object i + 1
  std::string kids;
  const int first_page = 3;
  for (int p = 0; p < pages; ++p) kids += std::to_string(first_page + 3 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int p = 0; p < pages; ++p) {
    const int page = first_page + 3 * p;
    const std::string content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " +
                      std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    std::string pixels;
    for (int i = 0; i < side * side; ++i) {
      pixels += static_cast<char>(p * 37 % 256);
      pixels += static_cast<char>(255 - p * 11 % 256);
      pixels += static_cast<char>(i % 256);
    }
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                      std::to_string(side) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                      std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
  }
  return testing::PdfFromObjects(objects);
}

inline void WriteImagePdf(const std::string& path, int pages, int side = 8) { WriteBytes(path, ImagePdf(pages, side)); }

// Pages of 200 x 200 points. Page p (from 0, at most 3) shows a line of
// black 40-point text ("HHHH", from x 20 to about 136) with its baseline at
// TextPdfBaseline(p) points from the top, and a mid-grey rectangle drawn at
// the right (x 150 to 190).
inline int TextPdfBaseline(int page) { return 50 + 50 * page; }

inline std::string TextPdf(int pages) {
  std::vector<std::string> objects;  // object i + 1
  std::string kids;
  const int first_page = 4;
  for (int p = 0; p < pages; ++p) kids += std::to_string(first_page + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int p = 0; p < pages; ++p) {
    const int page = first_page + 2 * p;
    const std::string content = "0 g BT /F1 40 Tf 20 " + std::to_string(200 - TextPdfBaseline(p)) +
                                " Td (HHHH) Tj ET 0.5 g 150 10 40 180 re f";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " +
                      std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return testing::PdfFromObjects(objects);
}

}  // namespace folivant::testing
