/*
 * Keeps the one extraction job in a function-local static, built at the first call, and fills it
 * for the next run; the target folder and last typed page list stay untouched.
 */
#include "authoring/page_extraction_job.h"

#include <utility>

namespace folivant {

ExtractionJobState& GetExtractionJobState() {
  static ExtractionJobState state;
  return state;
}

void StoreExtractJob(ExtractionJobState& job, ExtractPageList list, int first_page, int last_page,
                     bool close_when_done) {
  job.PendingRequestList = std::move(list);
  job.ExtractRequestFirstPage = first_page;
  job.ExtractRequestLastPage = last_page;
  job.ExtractRequestCloseWhenDone = close_when_done;
  job.ExtractRequestPending = true;
}

}  // namespace folivant
