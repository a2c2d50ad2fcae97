#pragma once
// The stored creation job run on a worker thread, so that a target on a
// mount that does not answer (or answers slowly) holds no window. The
// progress window stays on the interface thread and shows what the worker
// relays; whatever the worker needs of the program (a page extracted from
// the open container or found in the pre-extraction cache, a failure or
// the skipped pages told in a box) it hands to the interface thread and
// waits for. Cancel closes the window at once; the worker stops once its
// mount lets it go on, and deletes what it wrote: nothing half-written
// reaches the target and no temporary stays behind.
//
// The worker works on copies: the page list, the choices (the password in
// the program's choices is wiped as the worker starts, the copy once the
// run is over) and the run's work folder, taken before it starts.
#include "authoring/comic_archive_writer.h"

namespace folivant {

class frmProgressCreateCb;

// Starts the stored job (PendingCreateArchiveJob) on a worker with `window`
// as its progress window, and returns at once. Called at the window's
// first activation (its run). Without a job or choices nothing starts and
// the window's run ends as it is.
void StartCreateArchiveJob(frmProgressCreateCb& window, CreateArchiveEnvironment env);

// How many of these workers have not ended yet (one held by a mount that
// does not answer included).
int CreateJobWorkersRunning();

}  // namespace folivant
