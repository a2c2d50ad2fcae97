#include "imaging/background_work.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <utility>

namespace folivant {

namespace {

// Run as the application object goes: the jobs still running end before
// the program's static objects (the decoders' plugins, the loaded modules)
// are destroyed under them. The program's own end never gets here with a
// job running: it ends the process first (program/program_startup.cpp), so
// that a job held by a mount that does not answer holds nothing; this is
// for every other user of the workers (tests, benchmarks), whose jobs end.
void FinishPageWorkersAtTheEnd() { PageWorkers().waitForDone(); }

}  // namespace

QThreadPool& PageWorkers() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    // The workers' threads are named after their pool.
    made->setObjectName(QStringLiteral("page worker"));
    // One core is left to the interface thread; at least two workers, so
    // that a page and its neighbour are prepared side by side.
    made->setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
    // Idle workers give their stacks back after a while of no pages.
    made->setExpiryTimeout(30000);
    qAddPostRoutine(FinishPageWorkersAtTheEnd);
    return made;
  }();
  return *pool;
}

void RunOnPageWorker(std::function<void()> job) { PageWorkers().start(std::move(job)); }

void PostToInterface(QObject* context, std::function<void()> done) {
  // invokeMethod with a context object drops the call when the object is
  // gone by the time the event is delivered.
  QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

void WaitForPageWorkers() { PageWorkers().waitForDone(); }

}  // namespace folivant
