#pragma once
// A head start on the first page. While the program builds its windows, a
// thread of its own lists the ZIP container the start opens (once the
// start has asked the container's mount and had its answer), extracts the
// page the document is expected to open at into the run's work folder and
// decodes it: the two slowest steps of the first page (the decode alone is
// as long as building the windows) then run while the windows are built
// instead of after them.
//
// Nothing is decided here. When the opening asks for a page, the page
// loading asks TakeExtracted for that entry of that container: only the
// same entry of the same path, in a file that has not changed since (device,
// inode, size and modification time), is handed over; the load then uses the
// extracted copy and the decoded picture and runs the rest (EXIF turn,
// filters) as for any page. Every other page, and this one when anything
// differs, is loaded as always, and what the head start made is thrown away.
// Only unencrypted ZIP entries are made ahead: the other back-ends and the
// password state belong to the interface thread.
//
// The thread shows nothing and touches no setting: its reader messages are
// silenced, and a page it cannot make is simply not offered.
#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_identity.h"

namespace folivant {

namespace zip {
class CZip;
}

// With this variable set in the environment, each request the head start
// takes (Want) writes one line to stderr when it is taken:
//
//   FOLIVANT_HEAD_START page=<page> <container>
//
// so that a test of the whole program sees what it was given, and when.
// Without the variable nothing is written.
inline constexpr const char* kReportHeadStartVariable = "FOLIVANT_REPORT_HEAD_START";

// One page made ahead: its extracted copy, deleted when the last holder lets
// go, and its picture once decoded.
class EarlyPage {
 public:
  EarlyPage(std::string container, platform::FileIdentity identity, std::string entry, std::string file);
  ~EarlyPage();
  EarlyPage(const EarlyPage&) = delete;
  EarlyPage& operator=(const EarlyPage&) = delete;

  const std::string& container() const { return container_; }
  const platform::FileIdentity& identity() const { return identity_; }
  const std::string& entry() const { return entry_; }
  // The extracted copy (complete: an early page exists only once it is).
  const std::string& file() const { return file_; }

  // Waits for the decode, then moves the picture into `picture` and gives
  // the decode's result (kPictureLoaded, kPictureNotValid,
  // kPictureNeedsDecoder); the picture is null unless loaded. The picture is
  // handed over once: a second call decodes the file itself.
  int TakePicture(QImage& picture);
  // The head start's side: the decode ended.
  void SetPicture(QImage picture, int result);

 private:
  const std::string container_;
  const platform::FileIdentity identity_;
  const std::string entry_;
  const std::string file_;
  std::mutex mutex_;
  std::condition_variable decoded_changed_;
  bool decoded_ = false;
  bool taken_ = false;
  QImage picture_;
  int result_ = 0;
};

class FirstPageHeadStart {
 public:
  // `decode_after_application`: the decode waits for ApplicationReady, so
  // that Qt's picture readers are not set up while the application object
  // is being made on the interface thread (listing and extraction need no
  // Qt and start at once).
  explicit FirstPageHeadStart(bool decode_after_application = false);
  ~FirstPageHeadStart();
  FirstPageHeadStart(const FirstPageHeadStart&) = delete;
  FirstPageHeadStart& operator=(const FirstPageHeadStart&) = delete;

  // Makes `page` (1-based; one outside the document stands for page 1, as
  // the opening takes it) of `container` ahead. A later call replaces a
  // request not yet begun; a page already made or being made for another
  // request is dropped once the new one is made. Ignored after Forget.
  void Want(const std::string& container, int page);

  // The page made ahead for `entry` of `container`, or null. When the
  // thread is still listing or extracting that container, waits for it
  // (a few milliseconds: the work the caller would do itself). Handed over
  // once.
  std::shared_ptr<EarlyPage> TakeExtracted(const std::string& container, const std::string& entry);

  // The first page has been asked for: what was not taken is dropped, no
  // new request is taken, and the thread ends after the page in the making.
  void Forget();

  // The application object exists: the decode may begin.
  void ApplicationReady();

  // No request is waiting and none is being listed or extracted: every
  // request has been taken and made (or given up), up to a decode that may
  // still run.
  bool RequestsDone() const;

  // A page is made and its decode waits for ApplicationReady or Stop.
  bool WaitingToDecode() const;

  // The work folder the head start extracted into ("" when none); it is the
  // run's work folder, which a program that ends without a window (a start
  // handed to the running viewer) removes itself.
  std::string WorkFolderUsed() const;

  // Takes no more requests, lets the page in the making finish (a holder
  // may be waiting for its picture), joins the thread and drops what was
  // not taken. The owner calls it before what the decode uses (the
  // application object) goes.
  //
  // A thread still waiting for the first answers about its container (its
  // stat, signature and directory, on a mount that does not answer) is not
  // waited for: once the answers come it makes, writes and decodes nothing,
  // and the destructor joins it.
  // So a program that ends meanwhile removes its work folder at once and
  // only its last step waits for the mount.
  void Stop();

 private:
  struct Request {
    std::string container;
    int page = 1;
  };
  void Run();
  void Make(const Request& request);
  // Stop, with `join_asking`: joins the thread even while it is asking.
  void Stop(bool join_asking);
  // The document's pages in reading order, listed once per container
  // state; false when the file is not a ZIP container with pages.
  bool ListPages(const std::string& container, const platform::FileIdentity& identity);
  // The entry the opening shows for `page` of the listed container.
  const std::string& EntryOfPage(int page) const;
  // Whether the head start stops or another page than `entry` of
  // `container` is asked for meanwhile (the Locked form with mutex_ held).
  bool WantsOtherThan(const std::string& container, const std::string& entry);
  bool WantsOtherThanLocked(const std::string& container, const std::string& entry) const;

  // kReportHeadStartVariable was set at construction.
  const bool report_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string work_folder_used_;
  std::optional<Request> pending_;
  // The container the thread is working on until its page is extracted.
  std::optional<std::string> busy_with_;
  std::shared_ptr<EarlyPage> made_;
  bool forgotten_ = false;
  bool decode_allowed_ = true;
  bool waiting_to_decode_ = false;
  bool stopping_ = false;
  // The thread waits for the first answers about its container (until it
  // is listed).
  bool asking_ = false;

  // The thread's own: the listing of the last container.
  std::unique_ptr<zip::CZip> reader_;
  std::string listed_container_;
  std::optional<platform::FileIdentity> listed_identity_;
  std::vector<std::string> ordered_;

  std::thread thread_;
};

// The program's head start, owned by the program's entry point; null where
// there is none (tests, benches, the pre-extraction child).
FirstPageHeadStart* ProgramHeadStart();
void SetProgramHeadStart(FirstPageHeadStart* head_start);

}  // namespace folivant
