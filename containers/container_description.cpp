#include "containers/container_description.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/code_page.h"
#include "app/line_split.h"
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

ContainerDescription ParseContainerDescription(const std::vector<std::string>& member_lines) {
  // Descriptions written by older tools and other editors come in the
  // Windows ANSI code page: a member whose text is not UTF-8 throughout is
  // read as Windows-1252, every line alike.
  std::vector<std::string> ansi_lines;
  if (!std::all_of(member_lines.begin(), member_lines.end(),
                   [](const std::string& line) { return platform::IsValidUtf8(line); })) {
    ansi_lines.reserve(member_lines.size());
    for (const std::string& line : member_lines) ansi_lines.push_back(Cp1252ToUtf8(line));
  }
  const std::vector<std::string>& lines = ansi_lines.empty() ? member_lines : ansi_lines;

  ContainerDescription description;
  std::string& comment = description.comment;
  for (const std::string& line : lines) {
    const std::string_view text = WithoutLeadingBlanks(line);
    bool is_field = false;
    for (std::size_t j = 0; j < std::size(kDescriptionLabels); ++j) {
      const std::string_view label = kDescriptionLabels[j];
      if (text.starts_with(label)) {
        // The label's length counted from the line's own start: leading
        // blanks shift the cut (see the header).
        description.fields[j].assign(std::string_view(line).substr(label.size()));
        is_field = true;
        break;
      }
    }
    if (!is_field) {
      comment += line;
      comment += kLineEnd;
    }
  }

  std::size_t cut = FindText(comment, DescriptionBanner());
  if (cut == std::string::npos) cut = FindText(comment, OlderDescriptionBanner());
  if (cut != std::string::npos) comment.resize(cut);
  CapCharacters(comment, kMemberTextCap);
  for (std::string& field : description.fields) CapCharacters(field, kMemberFieldCap);
  return description;
}

bool ReadContainerDescription(const CReadWriteFile& file, std::string& comment, ContainerInfo& fields) {
  // The member's own line rule: only a carriage return ends a line (a lone
  // line feed stays in the line's text), unlike the stored list files.
  std::string content;
  if (!file.b_GetFileContent(content)) return false;
  std::vector<std::string> lines = SplitLines(content, LineEnds::kCarriageReturn);
  if (lines.empty()) lines.emplace_back();  // an empty member reads as one empty line
  ContainerDescription description = ParseContainerDescription(lines);
  comment = std::move(description.comment);
  fields = std::move(description.fields);
  return true;
}

}  // namespace folivant
