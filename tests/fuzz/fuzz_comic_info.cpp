// Fuzzes the comic metadata reader with arbitrary contents. Invariants: the
// text and the fields stay within their caps, the fields do not depend on
// whether the text was asked for, and on contents small enough for it the
// result equals that of the plain transcription of the rules (with the caps
// applied to it).
//   scripts/fuzz fuzz_comic_info 600
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "containers/comic_info.h"
#include "tests/containers/comic_info_reference.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/member_text_checks.h"

using namespace folivant;

namespace {

using folivant::fuzz::Check;
using folivant::fuzz::WithinCap;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const ComicInfo with_text = ParseComicInfo(content, true);
  const ComicInfo without_text = ParseComicInfo(content, false);
  Check(without_text.text.empty(), "text made although not asked for");
  Check(with_text.fields == without_text.fields, "fields depend on the text");

  Check(WithinCap(with_text.text, kMemberTextCap), "text beyond its cap");
  for (const std::string& field : with_text.fields) Check(WithinCap(field, kMemberFieldCap), "field beyond its cap");

  if (size <= 4096) {
    ComicInfo expected = testing::ReferenceParseComicInfo(content, true);
    CapCharacters(expected.text, kMemberTextCap);
    for (std::string& field : expected.fields) CapCharacters(field, kMemberFieldCap);
    Check(with_text.text == expected.text, "text differs from the plain rules");
    Check(with_text.fields == expected.fields, "fields differ from the plain rules");
  }
  return 0;
}
