#include "containers/cached_page_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace folivant {
namespace {

using std::string_literals::operator""s;

struct NameCase {
  std::string entry;
  ContainerFormat format;
  std::optional<std::string> cached;
};

TEST(CachedPageName, PlainRelativeNamesOnly) {
  const std::string too_long(300, 'a');
  const NameCase cases[] = {
      {"page 01.jpg", ContainerFormat::Zip, "page 01.jpg"},
      {"Saga/ch 1/p01.jpg", ContainerFormat::Zip, "Saga/ch 1/p01.jpg"},
      // Both separators split; the cache path always uses "/".
      {"Saga\\ch 1\\p01.jpg", ContainerFormat::Rar, "Saga/ch 1/p01.jpg"},
      // Code page 850 names become plain ASCII for RAR and ZIP only.
      {"\x82t\x82.jpg", ContainerFormat::Zip, "ete.jpg"},
      {"\x82t\x82.jpg", ContainerFormat::Rar, "ete.jpg"},
      {"\x82t\x82.jpg", ContainerFormat::Ace, "\x82t\x82.jpg"},
      // Anything that could climb out of the folder, or name it from the
      // root or a drive, is refused rather than flattened onto another page.
      {"../p.jpg", ContainerFormat::Zip, std::nullopt},
      {"a/../../p.jpg", ContainerFormat::Zip, std::nullopt},
      {"a\\..\\p.jpg", ContainerFormat::Ace, std::nullopt},
      {"..", ContainerFormat::Zip, std::nullopt},
      {"/etc/p.jpg", ContainerFormat::Zip, std::nullopt},
      {"\\etc\\p.jpg", ContainerFormat::Rar, std::nullopt},
      {"C:p.jpg", ContainerFormat::Zip, std::nullopt},
      {"c:\\p.jpg", ContainerFormat::Ace, std::nullopt},
      {"./p.jpg", ContainerFormat::Zip, std::nullopt},
      {"a//p.jpg", ContainerFormat::Zip, std::nullopt},
      {"a/", ContainerFormat::Zip, std::nullopt},
      {"", ContainerFormat::Zip, std::nullopt},
      {"p\0x.jpg"s, ContainerFormat::Ace, std::nullopt},
      {too_long + ".jpg", ContainerFormat::Zip, std::nullopt},
      // A drive letter further down is only a name.
      {"a/C:p.jpg", ContainerFormat::Ace, "a/C:p.jpg"},
      // A finished page never bears the mark of one being written.
      {"p.fltmp.jpg", ContainerFormat::Zip, std::nullopt},
      {"p.FLTMP.jpg", ContainerFormat::Ace, std::nullopt},
      {"a.fltmp/p.jpg", ContainerFormat::Zip, std::nullopt},
      {".fltmp-12-3", ContainerFormat::Zip, std::nullopt},
      // The markers are never pages; below the top they are only names.
      {"end", ContainerFormat::Zip, std::nullopt},
      {"cancel", ContainerFormat::Ace, std::nullopt},
      {"a/end", ContainerFormat::Zip, "a/end"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CachedPageName(c.entry, c.format), c.cached) << c.entry;
  }
}

TEST(CachedPageName, ConversionNeverMakesAPathOfOnePart) {
  // A control character converted to "_" keeps the part one file name.
  EXPECT_EQ(CachedPageName("a\x01.jpg", ContainerFormat::Zip), "a_.jpg");
  // "½" becomes two characters: a name one byte short of the limit then
  // just fits, one at the limit no longer does.
  const std::string short_of_limit = std::string(249, 'a') + "\xab.jpg";
  EXPECT_EQ(CachedPageName(short_of_limit, ContainerFormat::Zip), std::string(249, 'a') + "12.jpg");
  const std::string at_limit = std::string(250, 'a') + "\xab.jpg";
  EXPECT_EQ(CachedPageName(at_limit, ContainerFormat::Ace), at_limit);
  EXPECT_EQ(CachedPageName(at_limit, ContainerFormat::Zip), std::nullopt);
}

TEST(PartialPageName, MarksTheExtensionOfTheLastPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"p 01.jpg", "p 01.fltmp.jpg"},
      {"Saga/ch.1/p01.jpeg", "Saga/ch.1/p01.fltmp.jpeg"},
      {"Saga/ch.1/cover", "Saga/ch.1/cover.fltmp."},
      {"a.b.png", "a.b.fltmp.png"},
  };
  for (const auto& [name, partial] : cases) EXPECT_EQ(PartialPageName(name), partial) << name;
}

}  // namespace
}  // namespace folivant
