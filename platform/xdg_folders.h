#pragma once
// The base folders of the XDG Base Directory rules, as this process's
// environment names them.
#include <string>
#include <vector>

namespace folivant {

struct XdgFolders {
  std::string data_home;
  std::string config_home;
  std::vector<std::string> data_dirs;
  std::vector<std::string> config_dirs;
};

// The folders this process's environment names, with the rules' defaults:
// a home variable that is unset or relative gives $HOME/<default> (empty
// when $HOME is unset or relative: the caller has no such folder), a list
// that is unset, empty or holds only relative entries its default list
// (relative entries are ignored). A single folder comes without trailing
// separators ("/" for the root).
XdgFolders XdgFoldersFromEnvironment();

// $HOME as bytes, without trailing separators ("/" for a home of "/");
// empty when it is unset or relative.
std::string HomeFolderFromEnvironment();

// The cache home ($XDG_CACHE_HOME, else $HOME/.cache) by the same rules as
// the other homes of XdgFoldersFromEnvironment.
std::string CacheHomeFromEnvironment();

// $XDG_RUNTIME_DIR as bytes, without trailing separators; empty when it is
// unset or relative (the rules give it no default).
std::string RuntimeFolderFromEnvironment();

// The desktop's pictures folder, as bytes: XDG_PICTURES_DIR of the
// user-dirs.dirs file in the configuration home ("$HOME/..." or an absolute
// path, the last such line), else $HOME/Pictures; empty without a home.
// Whether the folder exists is not asked.
std::string PicturesFolderFromEnvironment();
// The same for the home `home` and configuration home `config_home` (both
// as HomeFolderFromEnvironment and XdgFoldersFromEnvironment give them), so
// that the file can be read on another thread than the environment.
std::string PicturesFolderOf(const std::string& home, const std::string& config_home);

}  // namespace folivant
