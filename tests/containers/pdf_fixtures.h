#pragma once
// Small PDF files written by the tests: each page shows one picture of its
// own colour (uncompressed RGB), so the converter writes one picture per page.
#include <string>
#include <vector>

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
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline void WriteImagePdf(const std::string& path, int pages, int side = 8) { WriteBytes(path, ImagePdf(pages, side)); }

}  // namespace folivant::testing
