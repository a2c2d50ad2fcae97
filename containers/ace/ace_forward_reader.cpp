#include "containers/ace/ace_forward_reader.h"


#include <utility>

namespace folivant::ace {

std::unique_ptr<AceSource> OpenAceFile(const std::string& path) {
  auto source = std::make_unique<AceFileSource>(path);
  if (!source->IsOpen()) return nullptr;
  return source;
}

AceForwardReader::AceForwardReader(AceSourceOpener open) : open_(std::move(open)) {}

void AceForwardReader::Close() {
  // The member reader refers to the source and the directory: it goes first.
  members_.reset();
  source_.reset();
  directory_ = AceDirectory{};
  path_.clear();
  kept_ = false;
}

const AceDirectory& AceForwardReader::Directory(const std::string& path) {
  FileIdentity identity;
  const bool identified = platform::IdentifyFile(path, identity);
  if (kept_ && identified && path == path_ && identity == identity_) return directory_;
  Close();
  source_ = open_ ? open_(path) : nullptr;
  if (!source_) {
    directory_.status = AceStatus::Unreadable;
    return directory_;
  }
  directory_ = ReadAceDirectory(*source_);
  members_.emplace(*source_, directory_);
  path_ = path;
  // A file that cannot be identified is never taken for the same one again,
  // nor one whose reads failed: they may work at the next look.
  kept_ = identified && directory_.read_error == 0;
  identity_ = identity;
  return directory_;
}

const AceDirectory& AceForwardReader::TakeDirectory(AceForwardReader& other) {
  Close();
  // The member reader refers to the other's directory: it is made anew over
  // this one.
  other.members_.reset();
  source_ = std::move(other.source_);
  directory_ = std::move(other.directory_);
  path_ = std::move(other.path_);
  kept_ = other.kept_;
  identity_ = other.identity_;
  if (source_) members_.emplace(*source_, directory_);
  other.Close();
  return directory_;
}

std::shared_ptr<const AceDirectoryCopy> AceForwardReader::CopyDirectory(
    const std::shared_ptr<const AceDirectoryCopy>& previous) const {
  if (!kept_) return nullptr;
  if (previous && previous->path == path_ && previous->identity == identity_) return previous;
  return std::make_shared<const AceDirectoryCopy>(AceDirectoryCopy{path_, identity_, directory_});
}

void AceForwardReader::SeedDirectory(const AceDirectoryCopy& copy) {
  if (kept_ && path_ == copy.path && identity_ == copy.identity) return;
  Close();
  source_ = open_ ? open_(copy.path) : nullptr;
  if (!source_) return;
  directory_ = copy.directory;
  members_.emplace(*source_, directory_);
  path_ = copy.path;
  kept_ = true;
  identity_ = copy.identity;
}

AceStatus AceForwardReader::Read(std::size_t index, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!members_) return directory_.status != AceStatus::Ok ? directory_.status : AceStatus::Unreadable;
  return members_->Read(index, out);
}

}  // namespace folivant::ace
