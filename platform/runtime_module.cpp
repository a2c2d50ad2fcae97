/*
 * Finds, opens and queries a shared library on demand. Symbol() takes the mutex, has LoadLocked()
 * walk the candidates while no handle is held, then looks the name up through the handle. A failed
 * load leaves the handle null, so the next call walks the candidates again. The destructor closes
 * the handle, so addresses got from Symbol() must not be used after the object is gone.
 */
#include "platform/runtime_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/program_start.h"

namespace folivant::platform {
namespace {

// dlerror() clears the error it returns, so the text is copied at once; the fallback serves when
// no error is pending.
std::string DlError(const std::string& fallback) {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : fallback;
}

}  // namespace

std::vector<std::string> RuntimeModule::CandidatesFor(const std::string& file_name) {
  std::vector<std::string> candidates;
  const std::string exe = OwnExecutablePath();
  if (!exe.empty()) candidates.push_back((std::filesystem::path(exe).parent_path() / file_name).string());
  candidates.push_back(file_name);
  return candidates;
}

RuntimeModule::RuntimeModule(std::string file_name, std::vector<std::string> candidates)
    : file_name_(std::move(file_name)), candidates_(std::move(candidates)) {}

RuntimeModule::~RuntimeModule() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

std::string RuntimeModule::loaded_path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loaded_path_;
}

bool RuntimeModule::LoadLocked(std::string& error) {
  error = "cannot load " + file_name_;
  for (const std::string& candidate : candidates_) {
    // Only an existing file is tried under a path, so that the error that
    // remains is the dynamic linker's search's own.
    const bool is_path = candidate.find('/') != std::string::npos;
    // With an error code given, exists() does not throw for a path that cannot be examined; it is
    // skipped like a missing one.
    std::error_code ec;
    if (is_path && !std::filesystem::exists(candidate, ec)) continue;
    ::dlerror();
    // RTLD_NOW makes a library with unresolved functions fail here, where the next candidate can
    // still be tried, rather than at a later call.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
      handle_ = handle;
      loaded_path_ = candidate;
      return true;
    }
    error = DlError(error);
  }
  return false;
}

void* RuntimeModule::Symbol(const char* name, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string why;
  if (handle_ == nullptr && !LoadLocked(why)) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr && error != nullptr)
    *error = DlError(std::string("undefined symbol: ") + name);
  return address;
}

}  // namespace folivant::platform
