#pragma once
// A plain transcription of the description member's rules
// (containers/container_description.h), written apart from the reader so
// that the two can be held against each other: by the description fuzz
// target on every input, and by the reader's unit tests on the inputs that
// once told them apart.
//
// It takes the member's whole text and follows the rules in the order they
// are told: the text is decoded first (UTF-8 as it is, anything else as
// Windows-1252), then split into lines at CR LF, then sorted into fields
// and comment, then cut at the banner and capped. The reader sorts the raw
// lines and decodes at the end; both orders must give the same result.
#include <cstddef>
#include <string>
#include <vector>

#include "app/code_page.h"
#include "containers/container_banners.h"
#include "containers/container_description.h"
#include "containers/member_text.h"
#include "platform/utf8.h"

namespace folivant::fuzz {

inline std::vector<std::string> SplitAtCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

inline ContainerDescription DescriptionByTheRules(const std::string& member_text) {
  const std::string text = platform::IsValidUtf8(member_text) ? member_text : Cp1252ToUtf8(member_text);
  ContainerDescription d;
  for (const std::string& line : SplitAtCrLf(text)) {
    const std::size_t blanks = line.find_first_not_of(' ');
    const std::string trimmed = blanks == std::string::npos ? "" : line.substr(blanks);
    bool field = false;
    for (std::size_t j = 0; j < 3; ++j) {
      const std::string label = kDescriptionLabels[j];
      if (trimmed.compare(0, label.size(), label) == 0) {
        d.fields[j] = line.substr(label.size());
        field = true;
      }
    }
    if (!field) d.comment += line + "\r\n";
  }
  std::size_t cut = d.comment.find(DescriptionBanner());
  if (cut == std::string::npos) cut = d.comment.find(OlderDescriptionBanner());
  if (cut != std::string::npos) d.comment.resize(cut);
  CapCharacters(d.comment, kMemberTextCap);
  for (std::string& field : d.fields) CapCharacters(field, kMemberFieldCap);
  return d;
}

}  // namespace folivant::fuzz
