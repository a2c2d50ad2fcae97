#pragma once
// Where a file dialog has been: the back and forward steps of its buttons
// and keys, and the folders its "Look in" box offers. Paths are the file
// system's bytes, compared as they are.
#include <string>
#include <vector>

namespace folivant::platform {

class FolderHistory {
 public:
  // The reader went to `path` by other means than back or forward: it
  // becomes the current folder, the one left is a step back, and the steps
  // forward are dropped. Visiting the current folder changes nothing.
  void Visit(const std::string& path);

  bool CanGoBack() const { return !back_.empty(); }
  bool CanGoForward() const { return !forward_.empty(); }
  // A step back or forward: the folder it leads to, now the current one;
  // the current folder, unchanged, when there is no such step.
  const std::string& Back();
  const std::string& Forward();

  // The folder shown; empty before the first visit.
  const std::string& Current() const { return current_; }
  // Every folder shown, the most recent first, each once.
  const std::vector<std::string>& Recent() const { return recent_; }

 private:
  void Show(std::string path);

  std::string current_;
  std::vector<std::string> back_;     // the nearest step last
  std::vector<std::string> forward_;  // the nearest step last
  std::vector<std::string> recent_;
};

}  // namespace folivant::platform
