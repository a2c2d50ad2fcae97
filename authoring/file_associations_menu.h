#pragma once
// The main window's association commands: register this program as the
// opener of the comic types, the picture types, or both, with no question
// and no message.
#include "app/config_writer.h"
#include "app/file_associations.h"

namespace folivant {

// The extensions of each command, in the order they are registered.
inline constexpr const char* kComicExtensions[] = {"cbr", "cbz", "cba", "cb7"};
inline constexpr const char* kPictureExtensions[] = {"jpeg", "jpe", "jpg", "bmp", "png", "tif"};

// menuAsociarcb: the comic types.
void AssociateComicFileTypes(FileAssociations& associations, const ProgramLocation& program);
// menuAsociarImagenes: the picture types.
void AssociatePictureFileTypes(FileAssociations& associations, const ProgramLocation& program);
// menuAsociarTodo: the picture types, then the comic types.
void AssociateAllFileTypes(FileAssociations& associations, const ProgramLocation& program);

}  // namespace folivant
