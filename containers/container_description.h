#pragma once
// Reader of the description member that the container tool writes
// ("FileInfo.txt"): field lines "AUTHOR-> ", "DATE-> " and "TYPE-> ", and a
// free comment made of every other line, ended by the description banner.
//
// Field lines: a line that, without its leading blanks, starts with a label
// gives that field the line's text after its first n characters, n being
// the label's length. The count includes the line's leading blanks, so an
// indented label line gives its value with as many characters of the label
// end in front as it has blanks; the writer indents nothing. The last line
// of a label wins; labels may stand anywhere.
//
// Comment: every other line followed by CR LF, cut just before the first
// DescriptionBanner(), or when that is missing before the first
// OlderDescriptionBanner(). A banner with yet another address stays in the
// comment.
//
// Text: UTF-8; a member that is not valid UTF-8 throughout is read as
// Windows-1252 (descriptions written in the ANSI code page).
//
// Any number of lines of any length are read in linear time; the comment is
// then cut to kMemberTextCap characters and each field to kMemberFieldCap
// (member_text.h).
#include <optional>
#include <string>
#include <vector>

#include "app/read_write_file.h"
#include "containers/member_text.h"

namespace folivant {

// The labels of the author, date and type lines, in field order.
inline constexpr const char* kDescriptionLabels[] = {"AUTHOR-> ", "DATE-> ", "TYPE-> "};

struct ContainerDescription {
  ContainerInfo fields;  // author, date, type
  std::string comment;
};

// The pure reader over the member's lines, without line ends. A line of the
// member ends at CR or CR LF only: a lone LF stays in the line's text.
ContainerDescription ParseContainerDescription(const std::vector<std::string>& lines);

// The member's text as the container tool writes it, from the author, date
// and type (`fields`), the comment and the banner option: the pieces
// "AUTHOR-> " + author, "DATE-> " + date, "TYPE-> " + type, the comment,
// and DescriptionBanner(), each left out when empty (the banner when not
// asked for), each followed by CR LF. The comment's own line breaks become
// CR LF, so every line of the member ends in CR LF. nullopt when no piece
// applies: no member is written then.
std::optional<std::string> FormatContainerDescription(const ContainerInfo& fields, const std::string& comment,
                                                      bool add_banner);

// Reads the member bound to `file` into `comment` and `fields`. False, with
// both untouched, when the file cannot be read.
bool ReadContainerDescription(const CReadWriteFile& file, std::string& comment, ContainerInfo& fields);

}  // namespace folivant
