/*
 * Writes a ZIP archive inside the program through one ZipWriter, which lives as long as the road.
 * Start creates the archive, members and pages are added one at a time, and Finish or Abandon ends
 * it. A failure of the archive ends the work at once, while a page whose source cannot be read is
 * only skipped.
 */
#include <cerrno>
#include <cstring>
#include <ctime>

#include "authoring/container_road.h"
#include "authoring/new_container_choices.h"
#include "containers/zip/zip_writer.h"
#include "platform/interface_language.h"

namespace folivant {
namespace {

using zip::ZipAddResult;

class ZipRoad final : public ContainerRoad {
 public:
  explicit ZipRoad(ZipRoadSettings settings) : settings_(std::move(settings)) {}
  ~ZipRoad() override { WipeText(settings_.password_bytes); }

  // AddFile gets the entry name apart from the source path, so a source file may have any name.
  bool NeedsNamedCopies() const override { return false; }

  bool Start(const std::string& path, std::string& failure) override {
    if (writer_.Create(path)) return true;
    failure = path + ": " + platform::ReasonText(errno);
    return false;
  }

  RoadStatus AddMember(const std::string& name, const std::string& text, const std::string&) override {
    // Only a failure of the archive counts; with any other result the work goes on.
    return writer_.AddBytes(name, text, std::time(nullptr), settings_.level) == ZipAddResult::kArchiveFailed
               ? RoadStatus::kFailed
               : RoadStatus::kOk;
  }

  RoadStatus AddPages(std::vector<PageToAdd>& batch, std::vector<std::string>& skipped, int& added, std::string&,
                      const PageDone& page_done) override {
    for (PageToAdd& page : batch) {
      ZipAddResult result = Add(page);
      // The cache's owner may have deleted its folder: the page then comes
      // from the container itself.
      if (result == ZipAddResult::kSourceFailed && !page.cached_entry.empty() && settings_.extract_again &&
          settings_.extract_again(page)) {
        // Tried again only once; a second source failure puts the page among the skipped.
        result = Add(page);
      }
      if (result == ZipAddResult::kArchiveFailed) return RoadStatus::kFailed;
      if (result == ZipAddResult::kSourceFailed) {
        // A skipped page is not counted in `added`, yet page_done is still called for it below.
        skipped.push_back(page.entry_name);
      } else {
        ++added;
      }
      // The page counts as written once its bytes left the writer's buffer.
      if (!writer_.WriteOut()) return RoadStatus::kFailed;
      // A false answer stops the run before the next page; this one has already been dealt with
      // and stays counted.
      if (page_done && !page_done(page.entry_name)) return RoadStatus::kCancelled;
    }
    return RoadStatus::kOk;
  }

  bool Finish() override { return writer_.Finish(); }
  void Abandon() override { writer_.Abandon(); }

 private:
  ZipAddResult Add(const PageToAdd& page) {
    return writer_.AddFile(page.source, page.entry_name, settings_.password_bytes, settings_.level);
  }

  ZipRoadSettings settings_;
  zip::ZipWriter writer_;
};

}  // namespace

std::unique_ptr<ContainerRoad> MakeZipRoad(ZipRoadSettings settings) {
  return std::make_unique<ZipRoad>(std::move(settings));
}

}  // namespace folivant
