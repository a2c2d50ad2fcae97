#pragma once
// The file-type associations of the desktop, as the configuration writer's
// once-per-start refresh uses them: which type name an extension is
// registered to, and registering an extension to this program.
//
// The desktop's own registry (a .desktop entry and the MIME defaults of
// mimeapps.list) implements this interface; NoFileAssociations stands in
// where none is installed: nothing is registered and nothing is written.
#include <string>

namespace folivant {

class FileAssociations {
 public:
  virtual ~FileAssociations() = default;

  // Registers the extension `ext` (without the dot) to the type name
  // `prog_id`, described as `description`, opened by the program
  // `exe_name` in `folder`, with the icon of `icon_path` (none when empty).
  // Failures are ignored.
  virtual void AssociateFileType(const std::string& ext, const std::string& folder,
                                 const std::string& exe_name, const std::string& prog_id,
                                 const std::string& description,
                                 const std::string& icon_path) = 0;

  // The type name the extension `ext` (without the dot) is registered to,
  // blanks trimmed; empty when it is registered to nothing.
  virtual std::string GetExtensionProgId(const std::string& ext) = 0;
};

class NoFileAssociations final : public FileAssociations {
 public:
  void AssociateFileType(const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, const std::string&) override {}
  std::string GetExtensionProgId(const std::string&) override { return {}; }
};

}  // namespace folivant
