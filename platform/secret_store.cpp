#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace folivant::platform {
namespace {

struct JobOutcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::OtherError;
  QString text;  // the secret a read found
};

// Starts `job` and waits for it. The job deletes itself when it finishes,
// also after a wait that gave up on it.
JobOutcome RunJob(QKeychain::Job* job, int timeout_ms) {
  auto outcome = std::make_shared<JobOutcome>();
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  job->setAutoDelete(true);
  QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* done) {
    outcome->finished = true;
    outcome->error = done->error();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome->text = read->textData();
    if (waiting) waiting->quit();
  });
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  job->start();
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

}  // namespace

std::unique_ptr<SecretStore> MakeDesktopSecretStore(const std::string& service, int timeout_ms) {
  return std::make_unique<DesktopSecretStore>(service, timeout_ms);
}

}  // namespace folivant::platform
