#include "containers/archive_password.h"

namespace folivant {

ArchivePasswordState& GetArchivePasswordState() {
  static ArchivePasswordState state;
  return state;
}

}  // namespace folivant
