#pragma once
// Fixtures of the page extraction tests: page pictures, comic containers
// made by Python's zipfile (it stores any entry name, hostile ones too), a
// recording progress, and an engine environment over the real ZIP back-end.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/page_extraction_engine.h"
#include "containers/zip_backend.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

using PageFiles = std::vector<std::pair<std::string, std::string>>;

// A picture with a colour gradient, so that filters change it, as the
// bytes of a file of `format` ("JPG", "PNG", "TIFF").
inline std::string PagePicture(int seed, const char* format, int width = 48, int height = 36) {
  QImage page(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      page.setPixel(x, y, qRgb((x * 4 + seed * 30) % 200 + 20, (y * 5 + seed * 10) % 180 + 30, 90 + seed % 50));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, format, 90);
  return bytes.toStdString();
}

// A ZIP archive of `pages` in the order given; entry names are stored as
// they are.
inline bool MakeZip(const std::string& archive, const PageFiles& pages) {
  QStringList arguments = {"-c",
                           "import sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                           "  for name, hex_bytes in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                           "    z.writestr(name, bytes.fromhex(hex_bytes))\n",
                           QString::fromStdString(archive)};
  for (const auto& [name, bytes] : pages) {
    arguments.push_back(QString::fromStdString(name));
    arguments.push_back(QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()));
  }
  QProcess python;
  python.start("/usr/bin/python3", arguments);
  return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// What the engine reported.
class RecordingProgress : public ExtractionProgress {
 public:
  void IniciarProgreso(const std::string& first_name, int count, const std::string& destination) override {
    ++started;
    names.push_back(first_name);
    this->count = count;
    this->destination = destination;
  }
  void AumentarProgreso(const std::string& name) override {
    names.push_back(name);
    if (stop_after_pages > 0 && static_cast<int>(names.size()) >= stop_after_pages) stop = true;
  }
  void FinalizarProgreso(bool error, int reason) override {
    ++finished;
    this->error = error;
    this->reason = reason;
  }
  bool ExtraccionCancelada() const override {
    return stop || (stop_after_pages > 0 && static_cast<int>(names.size()) >= stop_after_pages);
  }

  int started = 0;
  int finished = 0;
  int count = 0;
  bool error = false;
  int reason = 0;
  bool stop = false;
  int stop_after_pages = 0;
  std::string destination;
  std::vector<std::string> names;
};

// A container opened through the real ZIP back-end, a destination, a work
// folder and the cache root in the test's own folder.
class ExtractionFixture : public ::testing::Test {
 protected:
  ExtractionFixture() : cache_env_("XDG_CACHE_HOME", root_.File("cache")) {
    std::filesystem::create_directories(root_.File("cache"));
    std::filesystem::create_directories(root_.File("out/dest"));
    std::filesystem::create_directories(root_.File("work"));
    env.document_kind = kDocumentContainer;
    env.container_format = ContainerFormat::Zip;
    env.store = &store;
    env.usage = &usage;
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip_;
    env.zip_display_name = ZipPageDisplayName;
    env.add_recent = [this](const std::string& path) { recent.push_back(path); };
    env.yield = [] {};
    env.work_folder = [this] { return root_.File("work") + "/"; };
    store.ConfigLines[CfgExtractWithImprovement] = "0";
    store.ConfigLines[CfgExtractNaming] = "0";
  }

  // Makes the container `name` of `pages` and lists it as the open document.
  ExtractPageList OpenContainer(const std::string& name, const PageFiles& pages) {
    const std::string archive = root_.File(name);
    EXPECT_TRUE(MakeZip(archive, pages));
    ExtractPageList list;
    list.tag = archive;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    EXPECT_TRUE(zip_.List(archive, list.items, request));
    return list;
  }

  std::string Dest() const { return root_.File("out/dest"); }
  std::string DestFile(const std::string& name) const { return Dest() + "/" + name; }

  // The names in a folder, sorted; hidden ones too.
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir root_;
  ScopedEnv cache_env_;
  ZipBackend zip_;

 public:
  ConfigStore store;
  std::string work_folder;
  RunUsage usage;
  std::vector<std::string> recent;
  ExtractionEnvironment env;
};

}  // namespace folivant::testing
