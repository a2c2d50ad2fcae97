#pragma once
// The folders the program remembers from its dialogs, offered by the file
// dialogs and folder pickers as their recent places.
#include <string>
#include <vector>

namespace folivant {

struct ConfigStore;

// The folders last used to open a document, to pick pictures, to open a
// container, to create one and to import a PDF, in that order; the lines
// that hold nothing are left out.
std::vector<std::string> RememberedFolderLines(const ConfigStore& store);

// Makes `store` the source of the dialogs' recent places while it lives
// (the main window's store), and ends that on its own end.
class RememberedPlacesSource {
 public:
  explicit RememberedPlacesSource(const ConfigStore& store);
  ~RememberedPlacesSource();
  RememberedPlacesSource(const RememberedPlacesSource&) = delete;
  RememberedPlacesSource& operator=(const RememberedPlacesSource&) = delete;
};

}  // namespace folivant
