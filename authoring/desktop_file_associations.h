#pragma once
// The desktop's file-type associations, the freedesktop way, in the user's
// own folders only (never the system's):
//
// - a desktop entry $XDG_DATA_HOME/applications/<type name>.desktop that
//   opens one file with the program (Exec "<program>" %f) and lists the
//   MIME types it was associated with;
// - for the comic types, their MIME type definitions (file name globs) in
//   $XDG_DATA_HOME/mime/packages, compiled with update-mime-database;
// - the default opener of each MIME type in $XDG_CONFIG_HOME/mimeapps.list.
//
// The registered type name of an extension is the desktop entry named by
// the first usable default of its MIME type, without ".desktop": the type
// name "Folivant_2_31" is the entry Folivant_2_31.desktop, so the version
// test of the start-time refresh reads it as it reads any type name.
#include <string>
#include <string_view>
#include <vector>

#include "app/file_associations.h"
#include "platform/xdg_folders.h"

namespace folivant {

// The MIME type the desktop knows an extension (without the dot, any case)
// by; empty for an extension the program does not associate.
std::string MimeTypeOfExtension(std::string_view extension);

class DesktopFileAssociations final : public FileAssociations {
 public:
  // `mime_database_tool` is the program that compiles the user's MIME
  // database (looked up on PATH).
  explicit DesktopFileAssociations(XdgFolders folders,
                                   std::string mime_database_tool = "update-mime-database");

  // Writes the desktop entry, the MIME definition (comic types) and the
  // default. Each step is tried even when an earlier one failed; failures
  // are not reported. `icon_path` is written only when not empty: an icon
  // file (.png, .svg, .svgz, .xpm) as it is, any other path (the program
  // file) as the program's theme icon "folivant".
  void AssociateFileType(const std::string& ext, const std::string& folder, const std::string& exe_name,
                         const std::string& prog_id, const std::string& description,
                         const std::string& icon_path) override;

  std::string GetExtensionProgId(const std::string& ext) override;

  // The desktop entry file of the type name `prog_id`.
  std::string DesktopFilePath(const std::string& prog_id) const;
  // The user's mimeapps.list.
  std::string MimeAppsListPath() const;

 private:
  bool WriteDesktopEntry(const std::string& prog_id, const std::string& program_path,
                         const std::string& description, const std::string& icon_path,
                         const std::string& mime_type);
  // The definitions of the comic types in the user's MIME database.
  bool WriteMimeDefinitions();
  bool SetDefaultOpener(const std::string& mime_type, const std::string& desktop_id);
  // True when a desktop entry of that file name is installed in one of the
  // data folders.
  bool DesktopEntryInstalled(const std::string& desktop_id) const;

  XdgFolders folders_;
  std::string mime_database_tool_;
};

// ---- mimeapps.list text (exposed for tests) --------------------------------

// The desktop ids listed for `mime_type` in group `group` of a mimeapps.list
// text, in order.
std::vector<std::string> MimeAppsEntries(std::string_view text, std::string_view group,
                                         std::string_view mime_type);

// The text with `desktop_id` as the default of `mime_type` ([Default
// Applications]) and first among its added associations ([Added
// Associations]); every other line is kept.
std::string WithDefaultOpener(std::string_view text, std::string_view mime_type,
                              std::string_view desktop_id);

}  // namespace folivant
