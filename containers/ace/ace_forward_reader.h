#pragma once
// One ACE archive file kept open between extractions, with its directory
// and a member reader (ace_decoder.h) whose decoder moves forward.
//
// In a solid archive every member continues the dictionary of the ones
// before it, so reading member n afresh decodes members 1 … n-1 first.
// Pages are mostly read in order; keeping the decoder where the last
// extraction left it makes reading page n after page m < n cost only the
// members between them. A member the decoder has already passed starts
// afresh from the first member; another archive, or the same path holding
// another file (device, inode, size, modification time), starts afresh
// with its own directory. What is kept: the open file, the directory and
// the decoder's dictionary window, no member's content.
//
// Not thread-safe: the owner serialises its calls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_headers.h"
#include "platform/file_identity.h"

namespace folivant::ace {

// Opens the archive file at `path` for reading; null when it cannot be.
using AceSourceOpener = std::function<std::unique_ptr<AceSource>(const std::string& path)>;

// The directory a reader keeps, copied for a reader on another thread: the
// file it was read of, and that file's identity then.
struct AceDirectoryCopy {
  std::string path;
  platform::FileIdentity identity;
  AceDirectory directory;
};

// An AceFileSource over `path`.
std::unique_ptr<AceSource> OpenAceFile(const std::string& path);

class AceForwardReader {
 public:
  explicit AceForwardReader(AceSourceOpener open = OpenAceFile);
  AceForwardReader(const AceForwardReader&) = delete;
  AceForwardReader& operator=(const AceForwardReader&) = delete;

  // The directory of the archive at `path`: the kept one while the file
  // there is the same, else read afresh (status Unreadable when the file
  // cannot be opened).
  const AceDirectory& Directory(const std::string& path);

  // Takes the file and the directory `other` read (Directory), as if this
  // reader had read them, and gives that directory; `other` is left closed.
  // Lets the directory be read by a reader of its own on a worker.
  const AceDirectory& TakeDirectory(AceForwardReader& other);

  // How this reader opens archives.
  const AceSourceOpener& Opener() const { return open_; }
  // The archive whose file this reader keeps open; empty when none.
  const std::string& Path() const { return path_; }

  // A copy of the directory this reader keeps, for a reader of another
  // thread (SeedDirectory); `previous` itself when it is of the same file,
  // null when none is kept. Reads nothing of the file.
  std::shared_ptr<const AceDirectoryCopy> CopyDirectory(const std::shared_ptr<const AceDirectoryCopy>& previous) const;
  // Opens the file of `copy` and keeps `copy`'s directory as if read from
  // it, unless this reader keeps that file already; Directory then reads
  // the directory again only when the file changed.
  void SeedDirectory(const AceDirectoryCopy& copy);

  // Member `index` of the directory Directory returned last, into `out`.
  AceStatus Read(std::size_t index, std::vector<std::uint8_t>& out);

  // Drops the file, its directory and the decoder.
  void Close();

 private:
  using FileIdentity = platform::FileIdentity;

  AceSourceOpener open_;
  std::string path_;
  bool kept_ = false;  // the file at path_ may be taken again
  FileIdentity identity_;
  std::unique_ptr<AceSource> source_;
  AceDirectory directory_;
  std::optional<AceMemberReader> members_;  // over source_ and directory_
};

}  // namespace folivant::ace
