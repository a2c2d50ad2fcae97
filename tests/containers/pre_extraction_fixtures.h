#pragma once
// Containers for the pre-extraction tests, written by Debian's Python, and
// a back-end wrapper that records what the child extracts.
#include <string>
#include <utility>
#include <vector>

#include "containers/container_backend.h"
#include "tests/containers/zip_fixtures.h"

namespace folivant::testing {

// "page 001.jpg" ... for `count` pages: their names in reading order.
inline std::vector<std::string> NumberedPages(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "page %03d.jpg", i);
    names.emplace_back(name);
  }
  return names;
}

// What the test writes into the page named `name`.
inline std::string PageContent(const std::string& name) { return "picture of " + name + "\n" + SampleText(300); }

// Writes a stored ZIP holding the named pages in the order given, each with
// PageContent; false when Python failed.
inline bool WriteComicZip(const std::string& path, const std::vector<std::string>& names_in_archive_order) {
  std::vector<std::string> argv = {kPython, "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "  for n in sys.argv[3:]: z.writestr(n, ('picture of ' + n + '\\n' + sys.argv[2]).encode())\n",
                                   path, SampleText(300)};
  argv.insert(argv.end(), names_in_archive_order.begin(), names_in_archive_order.end());
  return RunProgram(argv) == 0;
}

// The pages in an archive order far from reading order: every 7th page
// first, then the rest, each run backwards.
inline std::vector<std::string> ScrambledOrder(std::vector<std::string> names) {
  std::vector<std::string> scrambled;
  for (int phase = 6; phase >= 0; --phase) {
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
      if (i % 7 == phase) scrambled.push_back(names[static_cast<std::size_t>(i)]);
    }
  }
  return scrambled;
}

// Passes every call on to `inner` and records the entries extracted.
class RecordingBackend final : public ContainerBackend {
 public:
  explicit RecordingBackend(ContainerBackend& inner) : inner_(inner) {}
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    requests.push_back(request);
    return inner_.List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    extracted.push_back(entry);
    dest_names.push_back(dest_name);
    if (report_errors) errors_reported = true;
    return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  }

  std::vector<ListRequest> requests;
  std::vector<std::string> extracted;
  std::vector<std::string> dest_names;
  bool errors_reported = false;

 private:
  ContainerBackend& inner_;
};

}  // namespace folivant::testing
