#pragma once
// Another X client that owns the primary selection (what a middle click
// pastes) with a text of its own, as another program does once the reader
// selects text in it: it answers the requests for the selection's targets
// and for its text as UTF-8 from a thread of its own, on its own
// connection to the display, until it is destroyed.
#include <memory>
#include <string>

namespace folivant::testing {

class XSelectionOwner {
 public:
  // Takes the primary selection of `display` (":N") with `utf8` as its
  // text; ok() is false when it could not.
  XSelectionOwner(const std::string& display, std::string utf8);
  ~XSelectionOwner();
  XSelectionOwner(const XSelectionOwner&) = delete;
  XSelectionOwner& operator=(const XSelectionOwner&) = delete;

  bool ok() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace folivant::testing
