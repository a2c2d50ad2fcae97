#include "containers/container_description.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/product_web_address.h"
#include "containers/container_banners.h"
#include "tests/fuzz/description_rules.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using Lines = std::vector<std::string>;

const std::string kRule(59, '-');
const std::string kCreated =
    "File created using Folivant: Free viewer of pictures, comics, magazines, books, images... in electronic format.";
const std::string kOpen = "Open, create, extract or print your cbr and cbz files with Folivant.";

// The banner's lines as a file holds them after the comment (its leading
// CR LF ends the comment's last line).
Lines BannerLines(const std::string& address) { return {kRule, kCreated, kOpen, address}; }

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(ContainerBannersTest, TextsAndAddresses) {
  EXPECT_EQ(ProductWebAddress(), "https://folivant.example.org");
  EXPECT_EQ(OlderProductWebAddress(), "http://folivant.example.net");
  EXPECT_EQ(DescriptionBanner(), "\r\n" + kRule + "\r\n" + kCreated + "\r\n" + kOpen +
                                     "\r\nhttps://folivant.example.org\r\n");
  EXPECT_EQ(OlderDescriptionBanner(), "\r\n" + kRule + "\r\n" + kCreated + "\r\n" + kOpen +
                                          "\r\nhttp://folivant.example.net\r\n");
  EXPECT_EQ(PresentationBanner(),
            "\r\n" + kRule +
                "\r\nPRESENTATION created using Folivant, it must be opened by Folivant to watch it properly."
                "\r\nFolivant is a Free viewer of pictures, comics, magazines, books, images... in electronic format."
                "\r\n" +
                kOpen + "\r\nhttps://folivant.example.org\r\n");
}

TEST(ContainerDescriptionTest, FieldsAndComment) {
  const std::string kNew = "https://folivant.example.org";
  const std::string kOld = "http://folivant.example.net";
  struct Case {
    const char* name;
    Lines lines;
    ContainerInfo fields;
    std::string comment;
  } cases[] = {
      {"as the container tool writes it",
       Join({{"AUTHOR-> Ann", "DATE-> 2020", "TYPE-> Comic", "First line", "Second line"}, BannerLines(kNew)}),
       {"Ann", "2020", "Comic"}, "First line\r\nSecond line"},
      {"an empty line before the banner stays", Join({{"c", ""}, BannerLines(kNew)}), {"", "", ""}, "c\r\n"},
      {"only a type line", {"TYPE-> Manga"}, {"", "", "Manga"}, ""},
      {"only the banner shows nothing", Join({{""}, BannerLines(kNew)}), {"", "", ""}, ""},
      {"labels anywhere, the last of a label wins",
       {"c1", "AUTHOR-> A", "c2", "AUTHOR-> B", "DATE-> "}, {"B", "", ""}, "c1\r\nc2\r\n"},
      {"an indented label line cuts at the label's length from the line start",
       {"  AUTHOR-> Ann", " DATE-> 1999"}, {"> Ann", " 1999", ""}, ""},
      {"labels are case-sensitive and need their blank", {"author-> x", "AUTHOR->y"}, {"", "", ""},
       "author-> x\r\nAUTHOR->y\r\n"},
      {"a label in the middle of a line is comment", {"by AUTHOR-> x"}, {"", "", ""}, "by AUTHOR-> x\r\n"},
      {"empty lines belong to the comment", {"", "a", ""}, {"", "", ""}, "\r\na\r\n\r\n"},
      {"the text after the banner goes too", Join({{"c"}, BannerLines(kNew), {"tail"}}), {"", "", ""}, "c"},
      {"the older banner cuts too", Join({{"c"}, BannerLines(kOld)}), {"", "", ""}, "c"},
      {"the current banner is preferred over an earlier older one",
       Join({{"a", ""}, BannerLines(kOld), {"b", ""}, BannerLines(kNew)}), {"", "", ""},
       "a\r\n\r\n" + kRule + "\r\n" + kCreated + "\r\n" + kOpen + "\r\n" + kOld + "\r\nb\r\n"},
      {"a banner with another address stays in the comment",
       Join({{"c", ""}, BannerLines("https://elsewhere.example")}), {"", "", ""},
       "c\r\n\r\n" + kRule + "\r\n" + kCreated + "\r\n" + kOpen + "\r\nhttps://elsewhere.example\r\n"},
      {"a banner with its last line cut short stays", Join({{""}, {kRule, kCreated, kOpen, "https://folivant"}}),
       {"", "", ""}, "\r\n" + kRule + "\r\n" + kCreated + "\r\n" + kOpen + "\r\nhttps://folivant\r\n"},
      // A member that is not UTF-8 throughout is Windows-1252 text, fields
      // and comment alike, every line: one that would pass for UTF-8 too.
      {"Windows-1252 comment and fields", {"AUTHOR-> Jos\xE9 Pe\xF1" "a", "TYPE-> C\xF3mic", "Descripci\xF3n \x80 5"},
       {"Jos\xC3\xA9 Pe\xC3\xB1" "a", "", "C\xC3\xB3mic"}, "Descripci\xC3\xB3n \xE2\x82\xAC 5\r\n"},
      {"UTF-8 stays", {"AUTHOR-> Jos\xC3\xA9", "Descripci\xC3\xB3n"}, {"Jos\xC3\xA9", "", ""},
       "Descripci\xC3\xB3n\r\n"},
      {"one line not UTF-8 turns every line", {"\xC3\xA9", "t\xE9"}, {"", "", ""}, "\xC3\x83\xC2\xA9\r\nt\xC3\xA9\r\n"},
      {"a UTF-8 sequence cut short", {"caf\xC3"}, {"", "", ""}, "caf\xC3\x83\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContainerDescription d = ParseContainerDescription(c.lines);
    EXPECT_EQ(d.fields, c.fields);
    EXPECT_EQ(d.comment, c.comment);
  }
}

TEST(ContainerDescriptionTest, CapsCommentAndFields) {
  std::string long_text;
  for (int i = 0; i < 6000; ++i) long_text += "\xC3\xA9";  // two bytes each
  const ContainerDescription d = ParseContainerDescription({long_text, long_text, "AUTHOR-> " + long_text});
  // 6,000 characters, CR, LF, then the rest of the 10,000.
  EXPECT_TRUE(d.comment == long_text + "\r\n" + long_text.substr(0, 2 * (kMemberTextCap - 6002)));
  EXPECT_TRUE(d.fields[kInfoAuthor] == long_text.substr(0, 2 * kMemberFieldCap));

  // The banners are looked for before the cap: a current banner far beyond
  // it still wins over an older one within it, which then stays in the text.
  const Lines lines = Join({{"a"}, BannerLines("http://folivant.example.net"), Lines(20000, "x"),
                            BannerLines("https://folivant.example.org")});
  const std::string comment = ParseContainerDescription(lines).comment;
  EXPECT_EQ(comment.size(), kMemberTextCap);
  EXPECT_TRUE(comment.starts_with("a\r\n" + kRule));
}

// The cap counts the characters decoded from Windows-1252: 12,000
// one-byte characters are 10,000 two-byte ones after the cut.
TEST(ContainerDescriptionTest, CapCountsTheCharactersOfWindows1252Text) {
  const ContainerDescription capped = ParseContainerDescription({std::string(12000, '\xE9')});
  std::string expected;
  for (std::size_t i = 0; i < kMemberTextCap; ++i) expected += "\xC3\xA9";
  EXPECT_TRUE(capped.comment == expected);
}

// 2 MB of lines that each start like the banner: each occurrence of its
// start is passed once by the search.
TEST(ContainerDescriptionTest, HostileLinesAreReadInOnePass) {
  Lines lines;
  std::size_t size = 0;
  while (size < (2u << 20)) {
    lines.push_back(kRule);
    lines.push_back(kCreated.substr(0, 40));
    size += kRule.size() + 42;
  }
  const ContainerDescription d = ParseContainerDescription(lines);
  EXPECT_EQ(d.comment.size(), kMemberTextCap);
  EXPECT_EQ(d.fields, (ContainerInfo{"", "", ""}));
}

TEST(ContainerDescriptionTest, ReadsTheBoundFile) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("FileInfo.txt"),
                      "AUTHOR-> Ann\r\nDATE-> 2020\r\nTYPE-> Comic\r\nHello\r\nthere" + DescriptionBanner());
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetFile(dir.path(), "FileInfo.txt", true, false));
  std::string comment;
  ContainerInfo fields;
  ASSERT_TRUE(ReadContainerDescription(file, comment, fields));
  EXPECT_EQ(comment, "Hello\r\nthere");
  EXPECT_EQ(fields, (ContainerInfo{"Ann", "2020", "Comic"}));
}

TEST(ContainerDescriptionTest, ReadsABoundFileInWindows1252) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("FileInfo.txt"), "AUTHOR-> Ana Mar\xED" "a\r\nDescripci\xF3n del c\xF3mic" +
                                                    DescriptionBanner());
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetFile(dir.path(), "FileInfo.txt", true, false));
  std::string comment;
  ContainerInfo fields;
  ASSERT_TRUE(ReadContainerDescription(file, comment, fields));
  EXPECT_EQ(comment, "Descripci\xC3\xB3n del c\xC3\xB3mic");
  EXPECT_EQ(fields, (ContainerInfo{"Ana Mar\xC3\xAD""a", "", ""}));
}

// The reader sorts raw lines and decodes at the end; the fuzz target's
// transcription of the rules decodes the whole text first. Members that
// once told the two apart, and Windows-1252 text around labels and banners.
TEST(ContainerDescriptionTest, ReaderAgreesWithThePlainRules) {
  // A lone Windows-1252 quote (0x91, U+2018) is read as that character.
  const std::string quote = "$\x91";
  EXPECT_EQ(ParseContainerDescription(fuzz::SplitAtCrLf(quote)).comment, "$\xE2\x80\x98\r\n");

  const std::string members[] = {
      quote,
      "  AUTHOR-> \x93" "Ann\x94\r\nDATE-> \x80\r\nc\xE9",
      "TYPE-> x\r\n\x85" + DescriptionBanner() + "tail",
      "\x91" + OlderDescriptionBanner(),
      "caf\xC3\xA9\r\n\x81\x8D\x8F\x90\x9D",
  };
  for (const std::string& text : members) {
    SCOPED_TRACE(text);
    const ContainerDescription read = ParseContainerDescription(fuzz::SplitAtCrLf(text));
    const ContainerDescription ruled = fuzz::DescriptionByTheRules(text);
    EXPECT_EQ(read.comment, ruled.comment);
    EXPECT_EQ(read.fields, ruled.fields);
  }
}

TEST(ContainerDescriptionTest, UnreadableFileLeavesTheOutputs) {
  testing::TempDir dir;
  CReadWriteFile file;
  file.b_SetFile(dir.path(), "missing.txt", true, false);
  std::string comment = "kept";
  ContainerInfo fields = {"a", "b", "c"};
  EXPECT_FALSE(ReadContainerDescription(file, comment, fields));
  EXPECT_EQ(comment, "kept");
  EXPECT_EQ(fields, (ContainerInfo{"a", "b", "c"}));
}


// What the writer makes, read back through the bound-file reader.
ContainerDescription WrittenAndRead(const ContainerInfo& fields, const std::string& comment, bool banner,
                                    std::string* text_out = nullptr) {
  const std::optional<std::string> text = FormatContainerDescription(fields, comment, banner);
  EXPECT_TRUE(text.has_value());
  if (!text) return {};
  if (text_out) *text_out = *text;
  testing::TempDir dir;
  testing::WriteBytes(dir.File("FileInfo.txt"), *text);
  CReadWriteFile file;
  EXPECT_TRUE(file.b_SetFile(dir.path(), "FileInfo.txt", true, false));
  ContainerDescription read;
  EXPECT_TRUE(ReadContainerDescription(file, read.comment, read.fields));
  return read;
}

TEST(ContainerDescriptionWriterTest, PiecesInOrderEachEndedByCrLf) {
  const std::string banner = DescriptionBanner();
  struct Case {
    const char* name;
    ContainerInfo fields;
    std::string comment;
    bool banner;
    std::string text;
  } cases[] = {
      {"everything", {"Ann", "2020", "Comic"}, "Hello", true,
       "AUTHOR-> Ann\r\nDATE-> 2020\r\nTYPE-> Comic\r\nHello\r\n" + banner + "\r\n"},
      {"author only", {"Ann", "", ""}, "", false, "AUTHOR-> Ann\r\n"},
      {"author, comment and banner", {"Ann", "", ""}, "one line", true,
       "AUTHOR-> Ann\r\none line\r\n" + banner + "\r\n"},
      {"banner only: the file starts with an empty line", {"", "", ""}, "", true, banner + "\r\n"},
      {"every line break of the comment becomes CR LF", {"", "", ""}, "a\nb\r\nc\rd", false,
       "a\r\nb\r\nc\r\nd\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatContainerDescription(c.fields, c.comment, c.banner), c.text);
  }
  EXPECT_EQ(FormatContainerDescription({"", "", ""}, "", false), std::nullopt) << "no piece, no member";
}

TEST(ContainerDescriptionWriterTest, ReadsBackThroughTheReader) {
  std::string text;
  ContainerDescription read =
      WrittenAndRead({"Ann Ö", "1 May 2020", "Manga"}, "First line\nSecond line\n\nlast", true, &text);
  EXPECT_EQ(read.fields, (ContainerInfo{"Ann Ö", "1 May 2020", "Manga"}));
  EXPECT_EQ(read.comment, "First line\r\nSecond line\r\n\r\nlast\r\n");
  // The banner's lines come right after the comment and end the file.
  EXPECT_NE(text.find("last\r\n\r\n" + std::string(59, '-') + "\r\n"), std::string::npos);

  read = WrittenAndRead({"", "", ""}, "", true);
  EXPECT_EQ(read.comment, "");
  EXPECT_EQ(read.fields, (ContainerInfo{"", "", ""}));

  // No escaping: a comment line that starts with a label is read as a field.
  read = WrittenAndRead({"Ann", "", ""}, "TYPE-> not a type", false);
  EXPECT_EQ(read.fields, (ContainerInfo{"Ann", "", "not a type"}));
  EXPECT_EQ(read.comment, "");
}

}  // namespace
}  // namespace folivant
