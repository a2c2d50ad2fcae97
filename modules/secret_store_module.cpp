// libfolivant_secrets.so: the program's calls into QtKeychain.
#include "modules/secret_store_module.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <new>

namespace folivant::modules {
namespace {

using platform::SecretAnswer;
using platform::SecretLookup;
using platform::SecretStore;

// Makes QtKeychain's asynchronous jobs look like plain calls that read, write and remove secrets.
// Each store operation builds a job, and RunJob starts it and runs a nested event loop until the
// job finishes or the time is up. The outcome struct carries the result from the job's signal back
// to the caller. One failure or time-out marks the store as failed, and its later operations
// return without starting a job.
struct JobOutcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::OtherError;
  QString text;  // the secret a read found
};

// Starts `job` and waits for it. The job deletes itself when it finishes,
// also after a wait that gave up on it.
JobOutcome RunJob(QKeychain::Job* job, int timeout_ms) {
  // Shared with the handler below, so a job that finishes after the time-out writes to live memory
  // and not to a stack frame that has gone.
  auto outcome = std::make_shared<JobOutcome>();
  QEventLoop loop;
  // Turns null when the loop is destroyed, which keeps a late handler from calling quit on it.
  QPointer<QEventLoop> waiting(&loop);
  job->setAutoDelete(true);
  QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* done) {
    outcome->finished = true;
    outcome->error = done->error();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome->text = read->textData();
    if (waiting) waiting->quit();
  });
  // With the loop as its context, a timer still pending when the job wins does nothing once the
  // loop is gone.
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  job->start();
  // A job may finish inside start(), where quit has no running loop to end; entering the loop then
  // would wait out the whole time-out.
  if (!outcome->finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return *outcome;
}

class DesktopSecretStore final : public SecretStore {
 public:
  DesktopSecretStore(const std::string& service, int timeout_ms)
      : service_(QString::fromStdString(service)), timeout_ms_(timeout_ms) {}

  SecretLookup Read(const std::string& key) override {
    if (!Usable()) return {};
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    const JobOutcome outcome = RunJob(job, timeout_ms_);
    if (outcome.finished && outcome.error == QKeychain::NoError) {
      return {SecretAnswer::kFound, outcome.text.toStdString()};
    }
    // A missing entry is a proper answer, so it leaves the store usable.
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound) return {SecretAnswer::kNotFound, {}};
    failed_ = true;
    return {};
  }

  bool Write(const std::string& key, const std::string& secret) override {
    if (!Usable()) return false;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    const JobOutcome outcome = RunJob(job, timeout_ms_);
    if (outcome.finished && outcome.error == QKeychain::NoError) return true;
    failed_ = true;
    return false;
  }

  bool Remove(const std::string& key) override {
    if (!Usable()) return false;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    const JobOutcome outcome = RunJob(job, timeout_ms_);
    // A key that was not there counts as removed.
    if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)) {
      return true;
    }
    failed_ = true;
    return false;
  }

 private:
  // The jobs deliver their answers through the event loop.
  bool Usable() const { return !failed_ && QCoreApplication::instance() != nullptr; }

  QString service_;
  int timeout_ms_;
  bool failed_ = false;
};

platform::SecretStore* MakeDesktopStore(const std::string& service, int timeout_ms) noexcept {
  return new (std::nothrow) DesktopSecretStore(service, timeout_ms);
}

constexpr SecretStoreModule kTable = {SecretStoreModule::kVersion, MakeDesktopStore};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::SecretStoreModule*
folivant_secret_store_module() {
  return &folivant::modules::kTable;
}
