#pragma once
// Page files, containers and a loading environment for the page loading and
// page cache tests.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "containers/container_backend.h"
#include "imaging/filter_library.h"
#include "imaging/page_loading.h"
#include "tests/imaging/page_picture_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

inline constexpr QRgb kLeftColour = 0xFFFF0000;   // red
inline constexpr QRgb kRightColour = 0xFF0000FF;  // blue

// A 40 x 30 page, red on its left half and blue on its right, so every turn
// shows: a clockwise turn brings red to the top, an anticlockwise one blue.
inline QImage TwoHalvesPage(int width = 40, int height = 30) {
  QImage page(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) page.setPixel(x, y, x < width / 2 ? kLeftColour : kRightColour);
  return page;
}

inline std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes.toStdString();
}

// A JPEG with an Exif APP1 segment right after its start marker, written by
// hand: a little-endian TIFF header and one directory holding only tag 274
// (orientation) as a SHORT.
inline std::string JpegWithOrientation(const std::string& jpeg, std::uint16_t orientation) {
  std::string tiff("II\x2A\x00\x08\x00\x00\x00", 8);
  tiff += std::string("\x01\x00", 2);                            // one entry
  tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8);    // 274, SHORT, count 1
  tiff += static_cast<char>(orientation & 0xFF);
  tiff += static_cast<char>(orientation >> 8);
  tiff += std::string("\x00\x00", 2);                            // value padding
  tiff += std::string("\x00\x00\x00\x00", 4);                    // no next directory
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t length = payload.size() + 2;
  std::string segment("\xFF\xE1", 2);
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment += payload;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// A JPEG start and header followed by bytes no decoder can read.
inline std::string CorruptJpeg(const std::string& jpeg) {
  return jpeg.substr(0, 20) + std::string(200, '\x00');
}

// A ZIP container of stored entries made by python3's zipfile: pairs of
// (file on disk, entry name).
inline void MakeStoredZip(const std::string& archive,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  QStringList args{"-c",
                   "import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED)\n"
                   "for i in range(2, len(sys.argv), 2): z.write(sys.argv[i], arcname=sys.argv[i + 1])\n"
                   "z.close()\n",
                   QString::fromStdString(archive)};
  for (const auto& [file, name] : entries) args << QString::fromStdString(file) << QString::fromStdString(name);
  ASSERT_EQ(QProcess::execute("python3", args), 0);
}

// The names in a folder.
inline std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

// A back-end whose extraction is scripted by the test: it records every
// call and, unless told otherwise, writes the bytes `contents` gives for the
// entry. `fail` writes part of a file and returns false; `throw_error`
// writes part of a file and throws.
class ScriptedBackend : public ContainerBackend {
 public:
  struct Call {
    std::string archive, entry, folder, name;
  };
  bool List(const std::string&, PageEntries&, const ListRequest&) override { return false; }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool) override {
    calls.push_back({archive, entry, dest_folder, dest_name});
    const std::string path = dest_folder + dest_name;
    if (fail.count(entry) || throw_error.count(entry)) {
      WriteBytes(path, "part of a page");
      if (throw_error.count(entry)) throw std::runtime_error("back-end error");
      return false;
    }
    WriteBytes(path, contents(entry));
    return true;
  }
  std::function<std::string(const std::string& entry)> contents;
  std::set<std::string> fail, throw_error;
  std::vector<Call> calls;
};

// A loading environment of the test's own: a private temporary root (so
// the run's work folder is made inside the test's folder), line 242 on, the
// built filter library, no filters.
struct LoadingSetup {
  LoadingSetup() : library({BuiltFilterLibrary()}) {
    config.ConfigLines[CfgUseExifOrientation] = "1";
    env.document_kind = kDocumentContainer;
    env.container_format = ContainerFormat::Zip;
    env.run_work_folder = &work_folder;
    env.config = &config;
    env.library = &library;
  }
  TempDir dir;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path()};
  ScopedEnv cache{"XDG_CACHE_HOME", dir.path()};
  std::string work_folder;
  ConfigStore config;
  FilterLibrary library;
  PageLoadEnvironment env;
};

}  // namespace folivant::testing
