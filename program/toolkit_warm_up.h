#pragma once

#include <future>

namespace folivant {

// Does on a page worker, from the moment it is made, the toolkit's own
// loading that the first windows would otherwise do on the interface
// thread: filling the font database (the font configuration, its caches
// and the list of families), which the first text needs, and loading the
// picture format plug-ins, which the first icon read from a file loads
// every one of; and starting the threads Qt's painter fills large areas
// with, which the first window's paint would start. The first two are
// guarded for use from any thread: a window that
// needs them meanwhile waits for the loading in progress rather than doing
// it again.
//
// Made right after the application object and gone before it: what it
// loads belongs to the application, so going waits for the job.
class ToolkitWarmUp {
 public:
  ToolkitWarmUp();
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

 private:
  std::future<void> done_;
};

}  // namespace folivant
