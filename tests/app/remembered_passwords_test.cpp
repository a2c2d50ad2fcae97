#include "app/remembered_passwords.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>

#include "app/text_scrambler.h"
#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A Secret Service that holds its secrets in a map, or never answers.
class FakeSecrets final : public platform::SecretStore {
 public:
  explicit FakeSecrets(bool answers) : answers_(answers) {}
  platform::SecretLookup Read(const std::string& key) override {
    if (!answers_) return {};
    auto it = held.find(key);
    if (it == held.end()) return {platform::SecretAnswer::kNotFound, {}};
    return {platform::SecretAnswer::kFound, it->second};
  }
  bool Write(const std::string& key, const std::string& secret) override {
    if (!answers_) return false;
    held[key] = secret;
    return true;
  }
  bool Remove(const std::string& key) override {
    if (!answers_) return false;
    held.erase(key);
    return true;
  }
  std::map<std::string, std::string> held;

 private:
  bool answers_;
};

unsigned FileMode(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string Line(const std::string& key, const std::string& password) {
  return key + " " + ScrambleTextB(password) + "\r\n";
}

class RememberedPasswordsTest : public ::testing::Test {
 protected:
  RememberedPasswordStore Store(platform::SecretStore* secrets = nullptr) {
    return RememberedPasswordStore([this] { return dir.path(); }, lists, secrets);
  }
  std::string ListFile() const { return dir.File("cbps.flp"); }

  TempDir dir;
  RememberedLists lists;
};

TEST_F(RememberedPasswordsTest, RememberingCreatesAPrivateFileAndAppendsOneLinePerContainer) {
  RememberedPasswordStore store = Store();
  ASSERT_TRUE(store.Remember("10004659", "open sesame"));
  EXPECT_EQ(ReadBytes(ListFile()), Line("10004659", "open sesame"));
  EXPECT_EQ(FileMode(ListFile()), 0600u);
  EXPECT_EQ(ReadBytes(ListFile()).find("open sesame"), std::string::npos) << "only the scrambled form is kept";

  ASSERT_TRUE(store.Remember("20000017", "second"));
  EXPECT_EQ(ReadBytes(ListFile()), Line("10004659", "open sesame") + Line("20000017", "second"));
  EXPECT_EQ(store.Lookup("10004659"), "open sesame");
  EXPECT_EQ(store.Lookup("20000017"), "second");
  EXPECT_EQ(store.Lookup("30000000"), std::nullopt);

  // The arrays follow the file, for the library's lookup.
  EXPECT_EQ(lists.PasswordKeys.items, (std::vector<std::string>{"10004659", "20000017"}));
  EXPECT_EQ(store.FindStored("20000017"), ScrambleTextB("second"));
  EXPECT_EQ(store.FindStored("30000000"), "");
}

// Every line of the key changes, the others stay as they were: lines
// without a blank are kept, empty lines are dropped.
TEST_F(RememberedPasswordsTest, EveryLineOfTheKeyIsRewrittenOrRemoved) {
  const std::string before = Line("111", "old one") + "no blank here\r\n\r\n" + Line("222", "other") +
                             Line("111", "old two") + "\r\n";
  struct Case {
    const char* what;
    bool remember;
    std::string after;
  };
  const Case cases[] = {
      {"remember", true, Line("111", "new") + "no blank here\r\n" + Line("222", "other") + Line("111", "new")},
      {"forget", false, "no blank here\r\n" + Line("222", "other")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(ListFile(), before);
    ::chmod(ListFile().c_str(), 0644);
    RememberedPasswordStore store = Store();
    EXPECT_EQ(store.Lookup("111"), "old one") << "the first line of the key counts";
    if (c.remember) {
      ASSERT_TRUE(store.Remember("111", "new"));
    } else {
      store.Forget("111");
    }
    EXPECT_EQ(ReadBytes(ListFile()), c.after);
    EXPECT_EQ(FileMode(ListFile()), 0600u) << "a rewrite leaves the file to its owner alone";
  }
}

TEST_F(RememberedPasswordsTest, ForgettingWithoutAFileCreatesNone) {
  RememberedPasswordStore store = Store();
  store.Forget("111");
  EXPECT_FALSE(testing::Exists(ListFile()));
  // Nor is a file looked for where there is no data folder.
  RememberedPasswordStore nowhere([] { return std::string(); }, lists, nullptr);
  EXPECT_FALSE(nowhere.Remember("111", "pw"));
  EXPECT_EQ(nowhere.Lookup("111"), std::nullopt);
}

// Only fingerprint texts are keys: a vanished container (empty key) or a
// hand-edited line never matches, and nothing is stored for such a key.
TEST_F(RememberedPasswordsTest, OnlyDigitKeysMatchAndDamagedValuesGiveNothing) {
  const std::string file = " " + ScrambleTextB("empty key") + "\r\n" + Line("abc", "letters") +
                           Line("12a", "mixed") + "333 12\r\n" + Line("444", "fine");
  WriteBytes(ListFile(), file);
  LoadRememberedLists(dir.path(), lists);
  FakeSecrets keyring(true);
  keyring.held[""] = "from keyring";
  RememberedPasswordStore store = Store(&keyring);
  for (const char* key : {"", "abc", "12a", " 444", "444 ", "+444", "-444"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(store.Lookup(key), std::nullopt);
    EXPECT_EQ(store.FindStored(key), "");
    EXPECT_FALSE(store.Remember(key, "pw"));
    store.Forget(key);
  }
  EXPECT_EQ(ReadBytes(ListFile()), file) << "nothing was written for a bad key";
  EXPECT_EQ(keyring.held.size(), 1u);
  EXPECT_EQ(store.Lookup("333"), std::nullopt) << "a value that does not read back";
  EXPECT_EQ(store.Lookup("444"), "fine");
}

// Where a Secret Service answers it holds the password and the file holds
// no copy; where none answers, the file does.
TEST_F(RememberedPasswordsTest, TheSecretServiceKeepsThePasswordWhenItAnswers) {
  WriteBytes(ListFile(), Line("111", "kept in the file before") + Line("222", "other"));
  FakeSecrets keyring(true);
  RememberedPasswordStore store = Store(&keyring);
  ASSERT_TRUE(store.Remember("111", "in the keyring"));
  EXPECT_EQ(keyring.held, (std::map<std::string, std::string>{{"111", "in the keyring"}}));
  EXPECT_EQ(ReadBytes(ListFile()), Line("222", "other"));
  EXPECT_EQ(store.Lookup("111"), "in the keyring");
  EXPECT_EQ(store.FindStored("111"), ScrambleTextB("in the keyring"));
  EXPECT_EQ(store.Lookup("222"), "other") << "what the file held before is still found";

  store.Forget("111");
  EXPECT_TRUE(keyring.held.empty());
  EXPECT_EQ(store.Lookup("111"), std::nullopt);

  // No file is created for a password the keyring took.
  TempDir other;
  RememberedPasswordStore fresh([&] { return other.path(); }, lists, &keyring);
  ASSERT_TRUE(fresh.Remember("555", "pw"));
  EXPECT_FALSE(testing::Exists(other.File("cbps.flp")));

  FakeSecrets silent(false);
  RememberedPasswordStore headless = Store(&silent);
  ASSERT_TRUE(headless.Remember("111", "headless"));
  EXPECT_EQ(ReadBytes(ListFile()), Line("222", "other") + Line("111", "headless"));
  EXPECT_EQ(headless.Lookup("111"), "headless");
}

// The library's lookup reads the arrays the start-up filled and every
// rewrite refreshes, through the program's one store.
TEST_F(RememberedPasswordsTest, TheLibraryLooksUpTheSameStore) {
  WriteBytes(ListFile(), Line("111", "from the start"));
  LoadRememberedLists(dir.path(), lists);
  RememberedPasswordStore store = Store();
  ScopedRememberedPasswordStore use(&store);
  EXPECT_EQ(FindRememberedPassword("111"), ScrambleTextB("from the start"));
  ASSERT_TRUE(store.Remember("222", "added"));
  EXPECT_EQ(UnscrambleTextB(FindRememberedPassword("222")), "added");
  store.Forget("111");
  EXPECT_EQ(FindRememberedPassword("111"), "");
  EXPECT_EQ(FindRememberedPassword(""), "");
}

TEST_F(RememberedPasswordsTest, AFailedWriteLeavesTheFileWhole) {
  const std::string before = Line("111", "old");
  WriteBytes(ListFile(), before);
  RememberedPasswordStore store = Store();
  platform::ScopedFsFault fault([](platform::FsOp op, const std::string&) {
    return op == platform::FsOp::Rename ? 28 /* ENOSPC */ : 0;
  });
  EXPECT_FALSE(store.Remember("222", "new"));
  store.Forget("111");
  EXPECT_EQ(ReadBytes(ListFile()), before);
}

// A list file that is there but cannot be read keeps the passwords of other
// containers: remembering or forgetting writes nothing then.
TEST_F(RememberedPasswordsTest, AnUnreadableFileIsNeverOverwritten) {
  const std::string before = Line("111", "old") + Line("222", "other");
  for (const platform::FsOp op : {platform::FsOp::Open, platform::FsOp::Read}) {
    SCOPED_TRACE(static_cast<int>(op));
    WriteBytes(ListFile(), before);
    RememberedPasswordStore store = Store();
    {
      platform::ScopedFsFault unreadable([&](platform::FsOp fault_op, const std::string& path) {
        return fault_op == op && path == ListFile() ? 5 /* EIO */ : 0;
      });
      EXPECT_FALSE(store.Remember("333", "new"));
      store.Forget("111");
    }
    EXPECT_EQ(ReadBytes(ListFile()), before);
    ASSERT_TRUE(store.Remember("333", "new"));
    EXPECT_EQ(ReadBytes(ListFile()), before + Line("333", "new"));
  }
}

// Two viewers remembering passwords at the same moment: every password of
// both lands in the file.
TEST_F(RememberedPasswordsTest, TwoProcessesSavingAtOnceBothLand) {
  constexpr int kEach = 150;
  QProcess first, second;
  first.start(FOLIVANT_PASSWORD_STORE_PEER,
              {QString::fromStdString(dir.path()), "remember-many", "1000000", QString::number(kEach)});
  second.start(FOLIVANT_PASSWORD_STORE_PEER,
               {QString::fromStdString(dir.path()), "remember-many", "2000000", QString::number(kEach)});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);

  RememberedPasswordStore store = Store();
  int found = 0;
  for (long long base : {1000000LL, 2000000LL}) {
    for (int i = 0; i < kEach; ++i) {
      const std::string key = std::to_string(base + i);
      if (store.Lookup(key) == "p" + key) ++found;
    }
  }
  EXPECT_EQ(found, 2 * kEach);
  EXPECT_EQ(FileMode(ListFile()), 0600u);
}

}  // namespace
}  // namespace folivant
