#pragma once
// Work that is too heavy for the interface thread (decoding, turning and
// filtering pages, sampling pages, building enlargement windows) runs on a
// small pool of worker threads; its result comes back to the interface
// thread as a queued call, which only swaps finished pictures into place.
//
// Page jobs are started only for the pages a page change shows and the
// neighbours of its preload window, so the number of page-sized pictures
// held at a time does not depend on the number of workers; the workers
// only let those pages be prepared side by side.
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace folivant {

// The pool every page job runs on (one thread per core but one, and at
// least two). It is never destroyed, and the program's end does not wait
// for it: a job may wait on a mount that does not answer, and each job owns
// what it uses. Page jobs run on it in the turn of the mount they read, and
// it grows by a thread for each one that waits on its mount
// (page_mount_turns.h).
QThreadPool& PageWorkers();

// Runs `job` on a page worker.
void RunOnPageWorker(std::function<void()> job);

// Runs `done` on the thread of `context` (the interface thread for a
// widget) once the event loop gets to it; nothing runs when `context` is
// destroyed before then.
void PostToInterface(QObject* context, std::function<void()> done);

// Blocks until every queued and running page job has ended: for tests and
// benchmarks between cases, and for the application object's end. It is
// never a wait of the window: the interface thread waits for a page with
// its event loop running (platform/answering/answer_wait.h).
void WaitForPageWorkers();

}  // namespace folivant
