// Names of archive members, PDFs and folders, fitted to the file-name limit
// and given the partial mark, from arbitrary bytes. The first byte picks
// the room; the rest is the name. Invariants: the result never passes the
// room, a name that fits comes back unchanged, a valid UTF-8 name stays
// valid (the cut never splits a character), the same name gives the same
// result, and the cached page name of any entry has parts that fit, its
// partial name's too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/file_name_fit.h"
#include "containers/cached_page_name.h"
#include "platform/utf8.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t room = data[0];
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string fitted = FitFileName(name, room);
  Check(fitted.size() <= room, "the fitted name passes the room");
  Check(name.size() > room || fitted == name, "a name that fits is changed");
  Check(FitFileName(name, room) == fitted, "the same name fits differently");
  if (platform::IsValidUtf8(name)) Check(platform::IsValidUtf8(fitted), "the cut splits a character");

  const std::string partial = FittedPartialFileName(name, room % 16);
  Check(partial.size() + room % 16 <= kFileNameMaxBytes, "the partial name passes the limit");
  Check(partial.find(".fltmp.") != std::string::npos, "the partial name lacks its mark");

  for (const ContainerFormat format : {ContainerFormat::Zip, ContainerFormat::Ace}) {
    const std::optional<std::string> cached = CachedPageName(name, format);
    if (!cached) continue;
    Check(EveryPartFits(*cached), "a cached page name has a part that does not fit");
    Check(EveryPartFits(PartialPageName(*cached)), "a partial page name has a part that does not fit");
  }
  return 0;
}
