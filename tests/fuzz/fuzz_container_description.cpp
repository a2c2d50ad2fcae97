// Fuzzes the description member reader. The input is split into lines at
// CR LF; "@N" and "@O" stand for the current and the older banner, so that
// the fuzzer reaches the cuts. Invariants: the comment and the fields stay
// within their caps, the comment never holds the current banner, and on
// small inputs the result equals a plain transcription of the rules
// (description_rules.h, Windows-1252 decoding included).
//   scripts/fuzz fuzz_container_description 600
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "containers/container_banners.h"
#include "containers/container_description.h"
#include "tests/fuzz/description_rules.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/member_text_checks.h"

using namespace folivant;

namespace {

using folivant::fuzz::Check;
using folivant::fuzz::DescriptionByTheRules;
using folivant::fuzz::SplitAtCrLf;
using folivant::fuzz::WithinCap;

std::string ExpandBanners(std::string_view input) {
  static const std::string current = DescriptionBanner();
  static const std::string older = OlderDescriptionBanner();
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '@' && i + 1 < input.size() && (input[i + 1] == 'N' || input[i + 1] == 'O')) {
      out += input[i + 1] == 'N' ? current : older;
      ++i;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = ExpandBanners(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> lines = SplitAtCrLf(text);
  const ContainerDescription d = ParseContainerDescription(lines);

  Check(WithinCap(d.comment, kMemberTextCap), "comment beyond its cap");
  for (const std::string& field : d.fields) Check(WithinCap(field, kMemberFieldCap), "field beyond its cap");
  Check(d.comment.find(DescriptionBanner()) == std::string::npos, "comment holds the banner");

  if (text.size() <= 16384) {
    const ContainerDescription expected = DescriptionByTheRules(text);
    Check(d.comment == expected.comment, "comment differs from the plain rules");
    Check(d.fields == expected.fields, "fields differ from the plain rules");
  }
  return 0;
}
