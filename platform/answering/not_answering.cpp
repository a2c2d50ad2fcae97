/*
 * Puts the path above the reason that folder reads give for the same error.
 */
#include "platform/answering/not_answering.h"

#include "platform/file_dialog/folder_texts.h"

namespace folivant::platform {

std::string NotAnsweringText(const std::string& path, int error) {
  return path + "\n" + FolderReadReason(error).toStdString();
}

}  // namespace folivant::platform
