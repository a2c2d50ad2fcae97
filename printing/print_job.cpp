/*
 * Keeps one print job in a function-local static and hands it to the print engine. StorePrintJob
 * fills the job, and RunPrintJob copies it, prints from the copy, adds to the usage count and
 * clears the pending mark last. RunPrintJob does not look at that mark, so it prints whatever the
 * job holds.
 */
#include "printing/print_job.h"

#include <algorithm>
#include <utility>

namespace folivant {

PrintJobState& GetPrintJobState() {
  static PrintJobState job;
  return job;
}

void StorePrintJob(PrintJobState& job, PrintPageListItems list, int from, int to, int copies, bool vertical,
                   bool centre, int zoom, bool even_only, bool odd_only, bool use_double) {
  job.PendingRequestList = std::move(list);
  job.PrintJobFrom = from;
  job.PrintJobTo = to;
  job.PrintJobCopies = copies;
  job.PrintJobVertical = vertical;
  job.PrintJobCentre = centre;
  job.PrintJobZoom = zoom;
  job.PrintJobEvenOnly = even_only;
  job.PrintJobOddOnly = odd_only;
  job.PrintJobUseDoublePage = use_double;
  job.PrintRequestPending = true;
}

PrintOutcome RunPrintJob(PrintJobState& job, Printer& printer, PrintProgress& progress, PrintEnvironment& env,
                         RunUsage* usage) {
  // The run works on its own copy: the stored job may be replaced while it
  // yields.
  const PrintJobState run = job;
  const PrintOutcome outcome =
      PrintPageList(printer, progress, run.PendingRequestList, run.PrintJobFrom, run.PrintJobTo, run.PrintJobCopies,
                    run.PrintJobVertical, run.PrintJobCentre, run.PrintJobZoom, run.PrintJobEvenOnly,
                    run.PrintJobOddOnly, run.PrintJobUseDoublePage, env);
  // Widened before subtracting so extreme positions cannot overflow int. 3 to 7 adds 5; a reversed
  // 5 to 3 gives -1 and counts as 0.
  if (usage != nullptr) usage->RunImagesPrinted += std::max(0LL, static_cast<long long>(run.PrintJobTo) - run.PrintJobFrom + 1);
  job.PrintRequestPending = false;
  return outcome;
}

}  // namespace folivant
