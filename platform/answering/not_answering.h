#pragma once
// What a window says of a question about a path that did not answer
// (Answer::error, asker.h): its mount does not answer, or no thread could
// ask it.
#include <string>

namespace folivant::platform {

// `path`, and on a line of its own why it did not answer, in the interface
// language.
std::string NotAnsweringText(const std::string& path, int error);

}  // namespace folivant::platform
