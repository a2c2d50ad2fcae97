#pragma once
// What the opening engine asks of every archive back-end (ZIP, RAR, ACE,
// 7z): list the page entries of a container, and extract one entry to a
// file. A back-end reports its own failures to the reader (message boxes)
// when asked to, so its callers act on the Boolean alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace folivant {

// The format of a container, as the shared ContainerFormat holds it.
enum class ContainerFormat : int { Rar = 0, Zip = 1, Ace = 2, SevenZip = 3 };

// The list control a listing fills: cleared, then one entry added per page.
using PageEntries = std::vector<std::string>;

// What a listing was asked for and what it chose besides the pages.
struct ListRequest {
  bool allow_prompt = true;   // ask for a password at the first encrypted page
  bool report_errors = true;  // show message boxes for failures
  bool want_info = false;     // look for a description member
  // The members chosen while listing; left unchanged when none is found.
  std::string* info_entry = nullptr;
  std::string* presentation_entry = nullptr;
};

// Extracts entries of one container on a worker thread, with a reader of
// its own and a copy of what the back-end knew of the container when it
// was made (on the interface thread): it shows nothing, notes no failure
// and touches nothing of the open document's state.
class WorkerExtraction {
 public:
  virtual ~WorkerExtraction() = default;
  // Writes `entry` (a name exactly as listed) to dest_folder + dest_name,
  // decrypting with `password` where the entry needs one. True only when
  // the entry was written whole; `proved_password` then tells whether it
  // was encrypted, which proves the password (the caller reports that on
  // the interface thread). False for any failure, the container changed
  // since it was listed included: whoever asked loads the page again where
  // its cause is told.
  virtual bool Extract(const std::string& entry, const std::string& dest_folder, const std::string& dest_name,
                       const std::string& password, bool& proved_password) = 0;
};

class ContainerBackend {
 public:
  virtual ~ContainerBackend() = default;

  // Lists the page entries of `archive` in archive order into `pages`.
  // True: `pages` holds the page entries (each a name Extract accepts),
  // possibly none when errors are not reported. False: nothing usable,
  // `pages` keeps its earlier content, and the reader has been told why
  // (when report_errors) — no page, unreadable archive, refused or cancelled
  // password. A password typed during the listing stays in the shared
  // ArchivePassword for the page loader.
  virtual bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) = 0;

  // Extracts `entry` (a name exactly as listed) of `archive` to
  // `dest_folder` + `dest_name`. True: the entry's content is there. False:
  // nothing was written under that name; a cause that is not the page's own
  // has been noted (extract_failure.h), and its message is shown once per
  // document.
  virtual bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                       const std::string& dest_name, bool report_errors) = 0;

  // Extracts the start of `entry`, for readers that use no more of it: as
  // Extract without error reports, but the file holds at most the first
  // `max_bytes` bytes of the content. A back-end that can stop decoding
  // there does, so a member of any size costs no more than that; its cut
  // content is not checked against the entry's checksum, which covers the
  // whole. By default the whole entry is extracted, for back-ends that
  // cannot stop early (their own entry size caps still hold); the reader
  // then still reads no more than it uses.
  virtual bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, std::uint64_t /*max_bytes*/) {
    return Extract(archive, entry, dest_folder, dest_name, false);
  }

  // The local file that already holds `entry`, for a back-end that unpacks
  // the whole container when it lists it; empty when the entry is read from
  // the container (Extract). Asked on the interface thread; the file can
  // then be read on any thread, without the back-end (PlaceUnpackedFile).
  virtual std::string UnpackedFile(const std::string& /*entry*/) const { return {}; }

  // Asks the reader again for the password of `archive`, after the one
  // given failed to open a page. False when cancelled, or when the back-end
  // cannot decrypt anything.
  virtual bool AskPasswordAgain(const std::string& /*archive*/) { return false; }

  // An extraction of entries of `archive`, the container this back-end
  // listed last, for a worker thread; null when the back-end has none or
  // has not listed `archive`. Called on the interface thread; reads nothing
  // of the file.
  virtual std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& /*archive*/) { return nullptr; }

  // The document on view is now `archive` (empty: none, or no container):
  // the back-end lets go of what it keeps of every other container it read
  // (the files its readers hold open, the passwords they keep, wiped), its
  // page workers' idle readers of them included. A reader a worker still
  // uses goes when its job ends. Called on the interface thread.
  virtual void LetGoOfAllBut(const std::string& /*archive*/) {}

  // Waits for work the back-end runs beside the viewer (the deletion of an
  // unpacked container given up), so that the folders it works in can be
  // deleted at exit.
  virtual void FinishBackgroundWork() {}
};

}  // namespace folivant
