#pragma once
// The one store of remembered archive passwords, shared by the password
// window, every archive back-end that asks through it, and the library's
// preview.
//
// Where the desktop's Secret Service answers, a password is kept there,
// filed under the container's content fingerprint, and nowhere else. Where
// none answers (no desktop session, a headless machine), it goes to the
// list file "cbps.flp" in the configuration file's folder: one CR LF line
// per container, the fingerprint text, a blank, the password scrambled
// (ScrambleTextB). The file is readable by its owner only (0600), is
// rewritten whole through a temporary file and a rename, and every
// read-modify-write of it holds an flock on "cbps.flp.lock" beside it, so
// two running viewers that save at once both land.
//
// Keys are fingerprint texts: plain decimal digits. Any other key (the
// empty key of a container that vanished, a hand-edited line) matches
// nothing, and nothing is stored for it. A password is never written to a
// log, a message or a command line.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/remembered_lists.h"
#include "platform/secret_store.h"

namespace folivant {

// True when `key` is the text of a content fingerprint: one or more digits
// and nothing else.
bool IsFingerprintKey(const std::string& key);

class RememberedPasswordStore {
 public:
  // `data_folder` names, at each call, the folder of the list file (empty:
  // there is no list file). `lists` holds the in-memory arrays of the list
  // file that the start-up filled; every rewrite refreshes them. `secrets`
  // is the desktop's store, or null where there is none.
  RememberedPasswordStore(std::function<std::string()> data_folder, RememberedLists& lists,
                          platform::SecretStore* secrets);

  // The password remembered for `key`: the Secret Service's, else that of
  // the first line of the list file (read afresh) whose key equals `key`.
  // nullopt when there is none, or when the stored form cannot be read back.
  std::optional<std::string> Lookup(const std::string& key);

  // Remembers `password` for `key`. In the Secret Service when it takes it;
  // every line of the key then leaves the list file, which holds no copy.
  // Otherwise every line of the key in the list file is rewritten, or one is
  // appended (creating the file when it is missing). False when it could be
  // stored nowhere; nothing is reported.
  bool Remember(const std::string& key, const std::string& password);

  // Forgets every remembered password of `key`: in the Secret Service, and
  // every line of the key in the list file. A missing file is not created.
  void Forget(const std::string& key);

  // The remembered password of `key` in its stored form (scrambled with
  // ScrambleTextB, as the list file keeps it), from the Secret Service or
  // the in-memory arrays; "" when there is none.
  std::string FindStored(const std::string& key);

  // The list file's path; empty when there is no data folder.
  std::string ListFilePath() const;

 private:
  enum class LineChange { kRewrite, kRemove };
  // The locked read-modify-write of the list file.
  bool UpdateListFile(const std::string& key, LineChange change, const std::string& password);

  std::function<std::string()> data_folder_;
  RememberedLists& lists_;
  platform::SecretStore* secrets_;
};

// The store of the running program: the list file beside the configuration
// file, the lists of GetRememberedLists(), the desktop's Secret Service.
RememberedPasswordStore& GetRememberedPasswordStore();

// Puts `store` (not owned) in the place of the program's store for the
// current scope.
class ScopedRememberedPasswordStore {
 public:
  explicit ScopedRememberedPasswordStore(RememberedPasswordStore* store);
  ~ScopedRememberedPasswordStore();
  ScopedRememberedPasswordStore(const ScopedRememberedPasswordStore&) = delete;
  ScopedRememberedPasswordStore& operator=(const ScopedRememberedPasswordStore&) = delete;

 private:
  RememberedPasswordStore* previous_;
};

// The library preview's lookup: the stored form of the password remembered
// for the fingerprint text `key`, "" when there is none. The caller reads it
// back with UnscrambleTextB.
std::string FindRememberedPassword(const std::string& key);

}  // namespace folivant
