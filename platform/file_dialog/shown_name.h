#pragma once
// The text a name made of the file system's bytes shows to the reader.
#include <QString>
#include <string_view>

namespace folivant::platform {

// `bytes` as text: what is valid UTF-8 reads as it is, and each byte that
// starts no valid character shows as U+FFFD, one mark per byte. Names that
// differ only in such bytes show alike; their rows keep the bytes beside the
// text, so they are told apart by the bytes.
QString ShownName(std::string_view bytes);

}  // namespace folivant::platform
