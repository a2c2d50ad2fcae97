// Names of archive members, PDFs and folders, fitted to the file-name limit
// and given the partial mark, from arbitrary bytes. The first byte picks
// the room; the rest is the name. Invariants: the result never passes the
// room, a name that fits comes back unchanged, a valid UTF-8 name stays
// valid (the cut never splits a character), the same name gives the same
// result, and the cached page name of any entry has parts that fit, its
// partial name's too. The end of a name is a true end within its room that
// never splits a character, and the made name of an extracted page is one
// safe file name within the limit, the same for the same page, whatever the
// bytes of the page's, the comic's and the prefix's names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "authoring/page_extraction_naming.h"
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
  const std::string_view end = Utf8Suffix(name, room);
  Check(end.size() <= room, "the end passes the room");
  Check(name.substr(name.size() - end.size()) == end, "the end is not the name's end");
  if (platform::IsValidUtf8(name)) Check(platform::IsValidUtf8(end), "the end splits a character");

  // The name split in three: the comic's, a typed prefix and the entry.
  const std::size_t third = name.size() / 3;
  ExtractNaming naming;
  naming.document_kind = room % 3 == 0 ? kDocumentPdf : kDocumentContainer;
  naming.naming = std::to_string(room % 3);
  naming.list_tag = "/c/" + std::string(name.substr(0, third)) + ".cbz";
  naming.open_pdf_path = "/c/" + std::string(name.substr(0, third)) + ".pdf";
  naming.prefix = std::string(name.substr(third, third));
  naming.pages_from_different_folders = (room & 4) != 0;
  const std::string entry(name.substr(2 * third));
  const int page_count = 1 + room % 40;
  const int page = 1 + static_cast<int>(name.size()) % page_count;
  const std::string made = ExtractedPageName(entry, naming, page, page_count);
  Check(!made.empty() && made.size() <= kFileNameMaxBytes, "a made page name passes the limit");
  Check(made.find('/') == std::string::npos && made.find('\0') == std::string::npos, "a made page name is no one name");
  Check(made != "." && made != "..", "a made page name names a folder");
  Check(ExtractedPageName(entry, naming, page, page_count) == made, "the same page is named differently");
  return 0;
}
