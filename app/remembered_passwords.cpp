#include "app/remembered_passwords.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/config_placement.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/read_write_file.h"
#include "app/text_scrambler.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"

namespace folivant {
namespace {

// The key of a line: the text before its first blank; nullopt for a line
// without one, which is kept as it is and matches nothing.
std::optional<std::string> LineKey(const std::string& line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  return line.substr(0, blank);
}

std::string LineValue(const std::string& line) { return line.substr(line.find(' ') + 1); }

// The lines of the list file, empty lines after the first dropped; nullopt
// when it is missing or unreadable.
std::optional<LineArray> ReadListLines(const std::string& path) {
  CReadWriteFile file;
  if (!file.b_SetPath(path, /*has_to_exist=*/false, /*create_file=*/false)) return std::nullopt;
  LineArray lines;
  if (!file.b_ReadAllLinesNotemptyFile(lines)) return std::nullopt;
  return lines;
}

RememberedPasswordStore* g_override = nullptr;

}  // namespace

bool IsFingerprintKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

RememberedPasswordStore::RememberedPasswordStore(std::function<std::string()> data_folder, RememberedLists& lists,
                                                 platform::SecretStore* secrets)
    : data_folder_(std::move(data_folder)), lists_(lists), secrets_(secrets) {}

std::string RememberedPasswordStore::ListFilePath() const {
  const std::string folder = data_folder_ ? data_folder_() : std::string();
  if (folder.empty()) return {};
  return platform::AddTrailingBackslash(folder) + kRememberedPasswordListFileName;
}

std::optional<std::string> RememberedPasswordStore::Lookup(const std::string& key) {
  if (!IsFingerprintKey(key)) return std::nullopt;
  if (secrets_) {
    platform::SecretLookup found = secrets_->Read(key);
    if (found.answer == platform::SecretAnswer::kFound) return std::move(found.secret);
  }
  const std::string path = ListFilePath();
  if (path.empty()) return std::nullopt;
  const std::optional<LineArray> lines = ReadListLines(path);
  if (!lines) return std::nullopt;
  for (std::int64_t i = lines->lower; i <= lines->upper(); ++i) {
    if (LineKey((*lines)[i]) != key) continue;
    std::string password = UnscrambleTextB(LineValue((*lines)[i]));
    if (password.empty()) return std::nullopt;
    return password;
  }
  return std::nullopt;
}

bool RememberedPasswordStore::Remember(const std::string& key, const std::string& password) {
  if (!IsFingerprintKey(key) || password.empty()) return false;
  if (secrets_ && secrets_->Write(key, password)) {
    // The Secret Service keeps it: no copy stays in the file.
    UpdateListFile(key, LineChange::kRemove, {});
    return true;
  }
  return UpdateListFile(key, LineChange::kRewrite, password);
}

void RememberedPasswordStore::Forget(const std::string& key) {
  if (!IsFingerprintKey(key)) return;
  if (secrets_) secrets_->Remove(key);
  UpdateListFile(key, LineChange::kRemove, {});
}

bool RememberedPasswordStore::UpdateListFile(const std::string& key, LineChange change,
                                             const std::string& password) {
  const std::string path = ListFilePath();
  if (path.empty()) return false;
  // Held from the read to the rename, so that a line another viewer adds
  // meanwhile is not lost.
  platform::ScopedFileLock lock(path + ".lock");
  std::optional<LineArray> read = ReadListLines(path);
  if (!read) {
    // A file that is there but cannot be read keeps the other containers'
    // passwords: rewriting it from nothing would lose them.
    if (!platform::IsMissingFile(path)) return false;
    // Only remembering creates the file.
    if (change == LineChange::kRemove) return true;
    read = LineArray(std::vector<std::string>{});
  }
  LineArray lines = std::move(*read);
  const std::string stored = change == LineChange::kRewrite ? ScrambleTextB(password) : std::string();
  bool matched = false;
  for (std::int64_t i = lines.lower; i <= lines.upper(); ++i) {
    if (LineKey(lines[i]) != key) continue;
    matched = true;
    lines[i] = change == LineChange::kRewrite ? key + " " + stored : std::string();
  }
  if (change == LineChange::kRewrite && !matched) lines.items.push_back(key + " " + stored);

  std::string bytes;
  for (const std::string& line : lines.items) {
    if (!line.empty()) bytes += line + "\r\n";
  }
  if (!platform::WriteFileAtomically(path, bytes, platform::LinkAtPath::kWriteTarget,
                                     platform::FileAccess::kOwnerOnly)) {
    return false;
  }
  // The arrays follow the lines as rewritten; a removed line leaves an
  // empty element in its place until the next read.
  ParsePasswordLines(lines, lists_);
  return true;
}

std::string RememberedPasswordStore::FindStored(const std::string& key) {
  if (!IsFingerprintKey(key)) return {};
  if (secrets_) {
    const platform::SecretLookup found = secrets_->Read(key);
    if (found.answer == platform::SecretAnswer::kFound) return ScrambleTextB(found.secret);
  }
  for (std::int64_t i = lists_.PasswordKeys.lower; i <= lists_.PasswordKeys.upper(); ++i) {
    if (lists_.PasswordKeys[i] != key) continue;
    return lists_.PasswordValues.HasIndex(i) ? lists_.PasswordValues[i] : std::string();
  }
  return {};
}

RememberedPasswordStore& GetRememberedPasswordStore() {
  if (g_override) return *g_override;
  static std::unique_ptr<platform::SecretStore> secrets =
      platform::MakeDesktopSecretStore(std::string(kProductName) + " archive passwords");
  static RememberedPasswordStore store(
      ProgramDataFolder, GetRememberedLists(), secrets.get());
  return store;
}

ScopedRememberedPasswordStore::ScopedRememberedPasswordStore(RememberedPasswordStore* store)
    : previous_(g_override) {
  g_override = store;
}

ScopedRememberedPasswordStore::~ScopedRememberedPasswordStore() { g_override = previous_; }

std::string FindRememberedPassword(const std::string& key) { return GetRememberedPasswordStore().FindStored(key); }

}  // namespace folivant
