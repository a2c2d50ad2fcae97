#pragma once
// The two ways a new container is written, behind one interface: the ZIP
// road (our own writer, reading every page where it lies) and the RAR road
// (the outside rar program, which takes files under their own names, so
// every page is first copied into the run's folder under its entry name).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folivant {

// One page of a batch.
struct PageToAdd {
  std::string source;      // the file that holds the page
  std::string entry_name;  // the name it gets in the container
  bool work_copy = false;  // `source` is our copy in the run's folder: deleted after the batch
  // The page's entry when `source` is the pre-extraction cache's file, which
  // the cache's owner may delete at any time; empty otherwise.
  std::string cached_entry;
};

enum class RoadStatus {
  kOk,
  kFailed,     // the container cannot be completed
  kCancelled,  // the user cancelled while the road was busy
};

class ContainerRoad {
 public:
  virtual ~ContainerRoad() = default;
  // True when pages must be copied into the run's folder under their entry
  // names before AddPages.
  virtual bool NeedsNamedCopies() const = 0;
  // Starts the container at `path`, where nothing is. False with a text for
  // the user when it cannot be started at all.
  virtual bool Start(const std::string& path, std::string& failure) = 0;
  // Adds one member, unencrypted. `folder` is the run's folder ("/" at its
  // end; empty when there is none).
  virtual RoadStatus AddMember(const std::string& name, const std::string& text, const std::string& folder) = 0;
  // Adds a batch of pages. Pages left out go to `skipped` by entry name;
  // `added` counts those added. `failure` is set when a failure must be
  // shown in a box of its own. `page_done` is called with each page's entry
  // name once its bytes are in the container's file (or it was left out),
  // in the batch's order; false from it asks the road to stop there
  // (kCancelled) where it can.
  using PageDone = std::function<bool(const std::string& entry_name)>;
  virtual RoadStatus AddPages(std::vector<PageToAdd>& batch, std::vector<std::string>& skipped, int& added,
                              std::string& failure, const PageDone& page_done) = 0;
  // Completes the container file. False: it is not usable.
  virtual bool Finish() = 0;
  // Deletes whatever the road wrote.
  virtual void Abandon() = 0;
};

struct ZipRoadSettings {
  // The password's bytes as the reader keys them; empty: no encryption.
  std::string password_bytes;
  // 0 stores the pages, 1 to 9 deflate them.
  int level = 0;
  // Puts the page of a cached file that could not be read into the run's
  // folder by extracting it from the container; false when that fails.
  std::function<bool(PageToAdd& page)> extract_again;
};
std::unique_ptr<ContainerRoad> MakeZipRoad(ZipRoadSettings settings);

struct RarRoadSettings {
  std::string program;
  // The pages' password; empty: none.
  std::string password;
  std::function<bool()> cancel_requested;
  std::function<void()> yield;
  int time_limit_ms = 10 * 60 * 1000;
};
std::unique_ptr<ContainerRoad> MakeRarRoad(RarRoadSettings settings);

}  // namespace folivant
