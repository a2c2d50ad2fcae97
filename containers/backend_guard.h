#pragma once
// What every archive back-end does around its two calls. An unexpected
// failure inside one (an exception from a library or the standard library)
// ends the call with false and, when errors are reported, with an error box
// titled with the product's name, so the reader is told something went
// wrong instead of seeing nothing happen. An extraction stops the automatic
// page turning first, as its own failure messages do.
#include <exception>
#include <string>

#include "containers/container_backend.h"

namespace folivant {

void ShowBackendRunTimeError(bool report_errors, bool stop_auto_show, const char* what);

template <typename Call>
bool GuardedBackendCall(bool report_errors, bool stop_auto_show, Call&& call) {
  try {
    return call();
  } catch (const std::exception& error) {
    ShowBackendRunTimeError(report_errors, stop_auto_show, error.what());
  } catch (...) {
    ShowBackendRunTimeError(report_errors, stop_auto_show, "Unknown error");
  }
  return false;
}

// The description and slide-show entries a listing writes to: the
// request's own, or scratch strings when the request wants none.
class ListRequestEntries {
 public:
  explicit ListRequestEntries(const ListRequest& request) : request_(request) {}
  std::string& info() { return request_.info_entry != nullptr ? *request_.info_entry : scratch_info_; }
  std::string& presentation() {
    return request_.presentation_entry != nullptr ? *request_.presentation_entry : scratch_presentation_;
  }

 private:
  const ListRequest& request_;
  std::string scratch_info_;
  std::string scratch_presentation_;
};

}  // namespace folivant
