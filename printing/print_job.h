#pragma once
// The one print job of the program: the print dialog stores it for a run
// of several pages, and the print progress window runs it at its first
// activation. Storing a job replaces the one before.
//
// The job holds a copy of its page list, so a document opened or pages
// removed while the progress window yields cannot change what is printed.
#include <string>

#include "app/document_state.h"
#include "printing/print_engine.h"

namespace folivant {

struct PrintJobState {
  PrintPageListItems PendingRequestList;
  int PrintJobFrom = 0;
  int PrintJobTo = 0;
  int PrintJobCopies = 1;
  bool PrintJobVertical = true;
  bool PrintJobCentre = true;
  int PrintJobZoom = 100;
  bool PrintJobEvenOnly = false;
  bool PrintJobOddOnly = false;
  bool PrintJobUseDoublePage = false;
  // A job is stored and has not run yet.
  bool PrintRequestPending = false;
};

// The program's job.
PrintJobState& GetPrintJobState();

// Stores the job and marks it pending; nothing else.
void StorePrintJob(PrintJobState& job, PrintPageListItems list, int from, int to, int copies, bool vertical,
                   bool centre, int zoom, bool even_only, bool odd_only, bool use_double);

// Prints the stored job, adds its whole run to RunImagesPrinted (whatever
// the odd/even choice, the pages that failed or a cancel) and clears the
// pending mark.
PrintOutcome RunPrintJob(PrintJobState& job, Printer& printer, PrintProgress& progress, PrintEnvironment& env,
                         RunUsage* usage);

}  // namespace folivant
