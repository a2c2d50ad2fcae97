#pragma once
// The stored extraction job run on a worker thread, so that a destination
// on a mount that does not answer (or answers slowly) holds no window. The
// progress window stays on the interface thread and shows what the worker
// relays. What the worker needs of the program it hands to the interface
// thread and waits for: a page taken from the pre-extraction cache or
// extracted by the open container's back-end, an improved copy made through
// the viewer's page loading, a name as the ZIP reader shows it, and every
// box (the question before a file is replaced, a copy's error). Those pages
// are made in a folder of the run's own inside the work folder; the worker
// alone puts them into the destination, never half-written.
//
// Stop closes the window at once; the worker ends after the page in hand,
// whenever its mount lets it go on, and leaves no temporary behind. The
// pages counted and the destination for the recent list reach the program
// while the window lives (after Stop, what was told before it).
#include "authoring/page_extraction_engine.h"

namespace folivant {

class frmProgressExtract;

// Starts the job of `job` on a worker with `window` as its progress window
// and returns at once; the job is no longer pending. Called at the window's
// first activation (its run). The worker works on copies of the job, the
// environment, its configuration and the viewer's page loading; what
// `env` points to otherwise (the back-ends, the counters) must outlive it.
void StartExtractJob(frmProgressExtract& window, ExtractionJobState& job, ExtractionEnvironment env);

// How many of these workers have not ended yet (one held by a mount that
// does not answer included).
int ExtractJobWorkersRunning();

}  // namespace folivant
