#pragma once
// Archive readers of a thumbnail source's own, one per container format.
// The thread that makes thumbnails reads pages through these and through no
// reader of the viewer's: it may be left waiting on a mount that does not
// answer while the viewer reads on with its own readers, opens another
// document, or the program ends and the viewer's readers go. Whatever the
// thread still does once the mount answers, it does with objects it holds.
//
// They extract quietly (errors are never reported: a page that fails is a
// thumbnail not found) and ask for no password: an encrypted ZIP or RAR
// entry is read with the password given when the readers were made (on
// the interface thread), never with the document's shared password.
#include <array>
#include <memory>
#include <string>

#include "containers/container_backend.h"

namespace folivant {

class OwnPageReaders {
 public:
  // `password`: the password of the document's encrypted ZIP and RAR
  // entries, copied (the copies are wiped when the readers go).
  explicit OwnPageReaders(const std::string& password);
  ~OwnPageReaders();
  OwnPageReaders(const OwnPageReaders&) = delete;
  OwnPageReaders& operator=(const OwnPageReaders&) = delete;

  // The readers by ContainerFormat, as PageLoadEnvironment::backends takes
  // them; they live as long as this object. One thread at a time uses them.
  std::array<ContainerBackend*, 4> Backends() const;

 private:
  std::array<std::unique_ptr<ContainerBackend>, 4> readers_;
};

}  // namespace folivant
