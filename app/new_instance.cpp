/*
 * Runs this program's own executable again as a detached process and returns that start's result.
 */
#include "app/new_instance.h"

#include "platform/detached_start.h"
#include "platform/program_start.h"

namespace folivant {

bool StartNewInstance(const std::string& path) {
  return platform::StartDetachedProgram(platform::OwnExecutablePath(), {path});
}

}  // namespace folivant
