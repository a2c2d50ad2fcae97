/*
 * Registers the program as the opener of a group of extensions with one AssociateFileType call
 * each; the public functions differ only in the arrays they send through AssociateEach.
 */
#include "authoring/file_associations_menu.h"

#include <QCoreApplication>
#include <span>

#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::RemoveExtension;

namespace {

void AssociateEach(FileAssociations& associations, const ProgramLocation& program,
                   std::span<const char* const> extensions) {
  // The program name is passed without its extension, while the icon path keeps the whole file
  // name: folder "/opt/f" with file "viewer.bin" gives "viewer" and "/opt/f/viewer.bin". Both are
  // the same for each type, so they are built once before the loop.
  const std::string exe_name = RemoveExtension(program.file_name);
  const std::string icon_path = AddTrailingBackslash(program.folder) + program.file_name;
  for (const char* extension : extensions) {
    // The window stays responsive while the types are written.
    QCoreApplication::processEvents();
    associations.AssociateFileType(extension, program.folder, exe_name, kProgramTypeName,
                                   kProgramTypeDescription, icon_path);
  }
}

}  // namespace

void AssociateComicFileTypes(FileAssociations& associations, const ProgramLocation& program) {
  AssociateEach(associations, program, kComicExtensions);
}

void AssociatePictureFileTypes(FileAssociations& associations, const ProgramLocation& program) {
  AssociateEach(associations, program, kPictureExtensions);
}

void AssociateAllFileTypes(FileAssociations& associations, const ProgramLocation& program) {
  AssociatePictureFileTypes(associations, program);
  AssociateComicFileTypes(associations, program);
}

}  // namespace folivant
