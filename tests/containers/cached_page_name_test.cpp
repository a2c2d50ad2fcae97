#include "containers/cached_page_name.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // "\xab" (a half) becomes two characters: a page name one byte short of
  // the room left for the partial mark (248 bytes) then just fits; one at
  // it no longer does, and is cut like any long name.
  const std::string short_of_room = std::string(242, 'a') + "\xab.jpg";
  EXPECT_EQ(CachedPageName(short_of_room, ContainerFormat::Zip), std::string(242, 'a') + "12.jpg");
  const std::string at_room = std::string(243, 'a') + "\xab.jpg";
  EXPECT_EQ(CachedPageName(at_room, ContainerFormat::Ace), at_room);
  const std::optional<std::string> converted = CachedPageName(at_room, ContainerFormat::Zip);
  ASSERT_TRUE(converted.has_value());
  EXPECT_LE(converted->size(), 248u);
  EXPECT_EQ(converted->substr(0, 200), std::string(200, 'a'));
  EXPECT_EQ(converted->substr(converted->size() - 4), ".jpg");
}

// Parts of any length give a name whose every part fits in a file name,
// its partial name's too, so the page can be written and found; two long
// names that differ only past the cut stay apart.
TEST(CachedPageName, LongPartsAreCutToFit) {
  const std::string ja = "\xE3\x81\xAE";
  std::string ja_name;
  for (int i = 0; i < 98; ++i) ja_name += ja;
  const std::string names[] = {
      std::string(244, 'a') + ".jpg",           // 248: fits as it is
      std::string(245, 'a') + ".jpg",           // 249: its partial name would not
      std::string(251, 'b') + ".jpg",           // 255
      std::string(300, 'c') + ".jpg",
      "p" + ja_name + ".jpg",                   // 299 bytes of UTF-8
      std::string(300, 'd') + "/p005.jpg",       // a folder too long
      "e/" + std::string(260, 'f') + "/" + std::string(256, 'g'),  // no extension
  };
  for (const ContainerFormat format : {ContainerFormat::Zip, ContainerFormat::Ace, ContainerFormat::SevenZip}) {
    for (const std::string& entry : names) {
      SCOPED_TRACE(entry);
      const std::optional<std::string> name = CachedPageName(entry, format);
      ASSERT_TRUE(name.has_value());
      EXPECT_EQ(CachedPageName(entry, format), name) << "the child and the viewer agree";
      const std::string partial = PartialPageName(*name);
      EXPECT_EQ(std::count(name->begin(), name->end(), '/'), std::count(entry.begin(), entry.end(), '/'));
      for (const std::string& path : {*name, partial}) {
        std::size_t start = 0;
        for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
          EXPECT_LE(slash - start, 255u) << path;
        }
        EXPECT_LE(path.size() - start, 255u) << path;
      }
      if (entry.size() <= 248) {
        EXPECT_EQ(*name, entry);
      }
      if (format != ContainerFormat::Zip && entry.find('.') != std::string::npos) {
        EXPECT_EQ(name->substr(name->size() - 4), ".jpg");
      }
      // The cut never leaves half a character.
      if (format == ContainerFormat::Ace && entry[1] == ja[0]) {
        const std::size_t tilde = name->rfind('~');
        ASSERT_NE(tilde, std::string::npos);
        EXPECT_EQ((tilde - 1) % 3, 0u) << *name;
      }
    }
    EXPECT_NE(CachedPageName(std::string(300, 'c') + "1.jpg", format),
              CachedPageName(std::string(300, 'c') + "2.jpg", format));
  }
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
