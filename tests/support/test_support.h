#pragma once
// Helpers shared by the test suites.
#include <QProcessEnvironment>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::testing {

// A fresh folder under the build's temporary area, removed with everything
// in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Sets an environment variable (or unsets it, for nullptr) for the lifetime
// of the object and puts back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// Sets TZ to `zone` for the lifetime of the object, and the C library's
// time zone with it (tzset), and puts both back as they were.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME and XDG_RUNTIME_DIR at folders of a fresh TempDir while the
// object lives, so that nothing a test runs in the process, or starts with
// its environment, reaches the user's home or desktop folders (file
// associations, MIME types, configuration, caches, locks), and so that no
// test depends on which of them the developer's session happens to set.
// The home, cache and runtime folders exist (the runtime one with mode
// 0700, as a session's is); the others are made by whoever needs them.
class PrivateDesktopFolders {
 public:
  PrivateDesktopFolders();
  const std::string& DataHome() const { return data_; }
  const std::string& ConfigHome() const { return config_; }

 private:
  TempDir root_;
  std::string home_ = root_.File("home");
  std::string data_ = root_.File("data");
  std::string config_ = root_.File("config");
  std::string cache_ = root_.File("cache");
  std::string state_ = root_.File("state");
  std::string runtime_ = root_.File("runtime");
  ScopedEnv home_env_{"HOME", home_};
  ScopedEnv data_env_{"XDG_DATA_HOME", data_};
  ScopedEnv config_env_{"XDG_CONFIG_HOME", config_};
  ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_};
  ScopedEnv state_env_{"XDG_STATE_HOME", state_};
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_};
};

// A CTest run may hand this program one shard of its tests (GoogleTest's
// GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX). GoogleTest reads those before
// the first test; from then on they are taken out of the environment, so
// that a copy of this program that a test starts to run one test of its own
// runs that test, not a shard of it. Both test mains call it.
void KeepTheShardToThisProcess();

// The environment of this process for a child it starts, less HOME and
// every XDG_* variable: the caller names the folders the child may use, and
// what the session around the test run sets never reaches it.
QProcessEnvironment EnvironmentWithoutUserFolders();

// Writes bytes to a file (creating or truncating it); aborts the test binary on failure.
void WriteBytes(const std::string& path, std::string_view bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// The lines of a text whose every line ends in CR LF (the configuration
// file's), without their ends; a last line without one is left out.
std::vector<std::string> CrLfLines(std::string_view text);
// The project's source folder (for the shared fixtures beside it).
std::string SourceDir();
// `piece` `times` times over: long names made of one letter or character.
inline std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace folivant::testing
