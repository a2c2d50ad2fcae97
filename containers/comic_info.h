#pragma once
// Reader of the comic metadata member ("comicinfo.xml") of a container: the
// author, date and type fields, and a description text made of the
// summary, the notes and one "name: value" line per simple element.
//
// This is no XML parser. Tags are found by plain, case-sensitive search,
// values are taken exactly as written (entities stay undecoded, blanks and
// line breaks stay), and malformed markup only yields fewer values. The
// content is the member's bytes as stored; the program's text is UTF-8, so
// nothing is converted.
//
// Any content is read whole, of any size and with any bytes, in time linear
// in its length. The text is then cut to kMemberTextCap characters and each
// field to kMemberFieldCap (member_text.h).
#include <string>
#include <string_view>

#include "app/read_write_file.h"
#include "containers/member_text.h"

namespace folivant {

struct ComicInfo {
  // Summary, then notes, then the element lines; "" unless asked for.
  std::string text;
  // author: Writer, then "/" and Penciller when that differs (trimmed);
  // date: Year, then "-" and Month when a Year was found; type: Genre.
  ContainerInfo fields;
};

// The pure reader over the member's content. With `with_text` false the
// text stays "" and the element lines are not looked for.
ComicInfo ParseComicInfo(std::string_view content, bool with_text);

// Reads the member bound to `file` (its first kMemberByteCap bytes, as
// stored) into `text` and `fields`. False, with both emptied, when the file
// cannot be read; otherwise true, whatever the content holds.
bool ReadComicInfo(const CReadWriteFile& file, std::string& text, ContainerInfo& fields, bool with_text);

}  // namespace folivant
