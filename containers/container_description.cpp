#include "containers/container_description.h"

#include <iterator>
#include <string_view>

#include "app/bounded_line_reader.h"
#include "app/code_page.h"
#include "containers/container_banners.h"
#include "platform/utf8.h"

namespace folivant {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view WithoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Every line break of `text` (CR LF, a lone LF or a lone CR) as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += kLineEnd;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> FormatContainerDescription(const ContainerInfo& fields, const std::string& comment,
                                                      bool add_banner) {
  std::string text;
  bool any = false;
  const auto piece = [&](std::string_view value) {
    text += value;
    text += kLineEnd;
    any = true;
  };
  for (std::size_t j = 0; j < std::size(kDescriptionLabels); ++j) {
    if (!fields[j].empty()) piece(std::string(kDescriptionLabels[j]) + fields[j]);
  }
  if (!comment.empty()) piece(WithCrLf(comment));
  if (add_banner) piece(DescriptionBanner());
  if (!any) return std::nullopt;
  return text;
}

void DescriptionParser::AddLine(std::string_view line) {
  // Labels are ASCII and Windows-1252 keeps ASCII as it is, so a line is
  // sorted the same before and after the code-page reading that Finish may
  // apply to everything at once.
  if (all_utf8_ && !platform::IsValidUtf8(line)) all_utf8_ = false;
  const std::string_view text = WithoutLeadingBlanks(line);
  for (std::size_t j = 0; j < std::size(kDescriptionLabels); ++j) {
    const std::string_view label = kDescriptionLabels[j];
    if (text.starts_with(label)) {
      // The label's length counted from the line's own start: leading
      // blanks shift the cut (see the header).
      description_.fields[j].assign(line.substr(label.size()));
      return;
    }
  }
  description_.comment += line;
  description_.comment += kLineEnd;
}

ContainerDescription DescriptionParser::Finish() {
  ContainerDescription description = std::move(description_);
  description_ = ContainerDescription();
  // Descriptions written by older tools and other editors come in the
  // Windows ANSI code page: a member whose text is not UTF-8 throughout is
  // read as Windows-1252, every line alike.
  if (!all_utf8_) {
    description.comment = Cp1252ToUtf8(description.comment);
    for (std::string& field : description.fields) field = Cp1252ToUtf8(field);
  }
  all_utf8_ = true;

  std::string& comment = description.comment;
  std::size_t cut = FindText(comment, DescriptionBanner());
  if (cut == std::string::npos) cut = FindText(comment, OlderDescriptionBanner());
  if (cut != std::string::npos) comment.resize(cut);
  CapCharacters(comment, kMemberTextCap);
  for (std::string& field : description.fields) CapCharacters(field, kMemberFieldCap);
  return description;
}

ContainerDescription ParseContainerDescription(const std::vector<std::string>& member_lines) {
  DescriptionParser parser;
  for (const std::string& line : member_lines) parser.AddLine(line);
  return parser.Finish();
}

bool ReadContainerDescription(const CReadWriteFile& file, std::string& comment, ContainerInfo& fields) {
  // Only the member's start is read (kMemberByteCap), line by line: a
  // member of any size costs no more than that.
  DescriptionParser parser;
  if (!ReadLinesBounded(file.GetPath(), LineLimits{kMemberByteCap, kMemberByteCap + 1},
                        [&](std::string_view line) { parser.AddLine(line); })) {
    return false;
  }
  ContainerDescription description = parser.Finish();
  comment = std::move(description.comment);
  fields = std::move(description.fields);
  return true;
}

}  // namespace folivant
