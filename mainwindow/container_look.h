#pragma once
// The page viewer's look at the container on view before each page change
// (DocumentWatch::Look: is it still the file opened), with the one stat it
// takes asked on a worker: a container on a mount that does not answer
// holds the worker. An answer that comes at once is taken without the
// window's events running in between; otherwise the window keeps painting
// and answering meanwhile, with the busy pointer. Keys given while the look
// waits are held and given back after it, in order; Escape gives the look
// up, and with it the page change.
//
// The keys held here and those the page wait after the look holds are one
// queue (platform/answering/wait_keys.h): they act in order once the page
// change has ended.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "containers/document_watch.h"
#include "platform/answering/asker.h"
#include "platform/answering/wait_keys.h"
#include "platform/file_identity.h"

class QWidget;

namespace folivant {

class ContainerLook {
 public:
  // What the watch makes of the identity found (OpeningEngine::
  // LookAtDocumentAs), on the interface thread.
  using Judge = std::function<DocumentLook(const std::string& path, const std::optional<platform::FileIdentity>& now)>;

  // `window` shows the busy pointer, has its keys held and takes the
  // Escape that gives the look up. The keys held for the window (by this
  // look or another wait) are given back once `busy` is false: the page
  // change the look is part of has ended, and a key then turns a page.
  ContainerLook(QWidget* window, Judge judge, std::function<bool()> busy);
  ~ContainerLook();
  ContainerLook(const ContainerLook&) = delete;
  ContainerLook& operator=(const ContainerLook&) = delete;

  // The look at `container`; nothing when it was given up (Escape, the
  // window went) or its mount does not answer (said in a message box):
  // nothing is known of the file, and the page change ends.
  std::optional<DocumentLook> Look(const std::string& container);

 private:
  QPointer<QWidget> window_;
  Judge judge_;
  QObject receiver_;
  platform::Asker asker_;
  std::unique_ptr<platform::WaitKeys> keys_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folivant
