// CLanguage lookups and language switches, the table file reader and the
// build-time table compiler.
#include "text/language.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "text/built_in_text_tables.h"
#include "text/text_table_compiler.h"
#include "text/text_table_file.h"

namespace folivant {
namespace {

// Exercises the interface texts at three levels: lookups and language switches in CLanguage, the
// reader that turns table text into rows or an error, and the compiler that turns a folder of
// table files into C++ source. The lookup and switch tests each build their own CLanguage, so none
// depends on the language another one chose. The last test joins the levels: it parses the table
// files of the source tree and compares them, row by row, with the tables compiled into the
// program.
const std::string kMarker = "*Error*";

TEST(Language, NothingIsChosenBeforeTheFirstSwitch) {
  CLanguage catalogue;
  catalogue.Init();
  EXPECT_EQ(catalogue.GetLanguageSelected(), -1);
  EXPECT_EQ(catalogue.GetString("OK"), kMarker);
  EXPECT_EQ(CLanguage::GetNotFoundString(), kMarker);
}

TEST(Language, LookupsAnswerTheActiveTableWithoutRegardToCase) {
  // FRMSTATS_8 has a text in tables 0 and 1 but gives the marker in table 3: a key the active
  // table lacks does not fall back to English.
  const struct {
    int language;
    const char* key;
    std::string expected;
  } cases[] = {
      {0, "OK", "OK"},
      {0, "ok", "OK"},
      {0, "Error", "Error"},
      {0, "FRM1_MENU_FILE", "File   "},
      {0, "FRMSTATS_8", "Number extracted images: "},
      {0, "FRMPPREVIEW_INFINITE_LOOP", "Infinite \r\nloop"},
      {0, "FRMMAIN_USEEXIFORIENTATION", "Rotate automatically by EXIF data"},
      {1, "FRM1_MENU_FILE", "Archivo"},
      {1, "frm1_menu_exit", "Salir"},
      {1, "FRMSTATS_8", "Número de imágenes extraídas: "},
      {1, "FRM1_TITLEROTATING", " (GIRANDO)"},
      {2, "frm1_menu_file", "Arquivo"},
      {2, "FRMMSGBOX_NOTFOUND", " não encontrado"},
      {2, "RIGHTCLICKTOCONFIGURE", ""},
      {2, "FRMSTATS_9", kMarker},
      {3, "FRMSTATS_8", kMarker},
      {3, "FRMMAIN_USEEXIFORIENTATION", kMarker},
      {3, "RIGHTCLICKTOCONFIGURE", ""},
      {3, "FrmMsgBox_NoPagesInComprFileButOtherCompressed", "Non ci sono immagini nel file compresso"},
      // Not keys: empty, unknown, a blank too many, a non-ASCII letter that
      // a Unicode case fold would turn into "I".
      {0, "", kMarker},
      {0, "NO_SUCH_KEY", kMarker},
      {0, "OK ", kMarker},
      {0, "FRM1_MENU_F\xC4\xB0LE", kMarker},
  };
  for (const auto& c : cases) {
    // A fresh catalogue starts each row at index -1, so the row loads its own table and cannot
    // lean on texts left by the row before.
    CLanguage catalogue;
    catalogue.Init();
    catalogue.SetLanguageSelected(c.language);
    EXPECT_EQ(catalogue.GetString(c.key), c.expected) << c.language << " " << c.key;
  }
}

TEST(Language, SwitchReplacesTheWholeTable) {
  CLanguage catalogue;
  catalogue.Init();
  catalogue.SetLanguageSelected(2);
  // The tables differ in size, 479 rows against 482, so leftovers of the other language would show
  // in the count. Adding or removing a row in either table file means changing these numbers.
  EXPECT_EQ(catalogue.size(), 479u);
  catalogue.SetLanguageSelected(0);
  EXPECT_EQ(catalogue.size(), 482u);
  EXPECT_EQ(catalogue.GetString("FRM1_MENU_FILE"), "File   ");
  catalogue.SetLanguageSelected(2);
  EXPECT_EQ(catalogue.size(), 479u);
  EXPECT_EQ(catalogue.GetString("FRM1_MENU_FILE"), "Arquivo");
  EXPECT_EQ(catalogue.GetString("FRMSTATS_8"), kMarker) << "no English row may survive the switch";
  EXPECT_EQ(catalogue.GetLanguageSelected(), 2);
}

TEST(Language, IndexOutsideTheTablesEmptiesTheCatalogue) {
  CLanguage catalogue;
  catalogue.Init();
  catalogue.SetLanguageSelected(0);
  // -1 is left out because it is the index Init sets. Going back to 0 at the end of each round
  // fills the catalogue again, so the next size of 0 proves that the switch emptied it.
  for (int outside : {9, -2, 100}) {
    catalogue.SetLanguageSelected(outside);
    EXPECT_EQ(catalogue.GetLanguageSelected(), outside);
    EXPECT_EQ(catalogue.size(), 0u);
    EXPECT_EQ(catalogue.GetString("OK"), kMarker);
    catalogue.SetLanguageSelected(0);
    EXPECT_EQ(catalogue.GetString("OK"), "OK");
  }
}

// Init only forgets the index; choosing -1 afterwards is "the same index"
// and must not reload, so the texts loaded before stay.
TEST(Language, InitKeepsTheTextsAndTheSameIndexChangesNothing) {
  CLanguage catalogue;
  catalogue.SetLanguageSelected(1);
  catalogue.Init();
  EXPECT_EQ(catalogue.GetLanguageSelected(), -1);
  EXPECT_EQ(catalogue.GetString("FRM1_MENU_FILE"), "Archivo");
  catalogue.SetLanguageSelected(-1);
  EXPECT_EQ(catalogue.GetString("FRM1_MENU_FILE"), "Archivo");
}

// Compares the addresses from two calls. With two instances, a language chosen through one would
// not reach lookups made through the other.
TEST(Language, ProgramCatalogueIsOneInstance) { EXPECT_EQ(&LanguageCatalogue(), &LanguageCatalogue()); }

TEST(TextTableFile, ReadsRowsEscapesAndComments) {
  const ParsedTextTable table = ParseTextTable(
      "# comment\n"
      "\n"
      "OK\t\"OK\"\n"
      "TWO_LINES\t\"Infinite \\r\\nloop\"\n"
      "QUOTES\t\"say \\\"hi\\\" \\\\ back\"\n"
      "EMPTY\t\"\"\n"
      "BLANKS\t\"  both ends  \"\n"
      "UTF8\t\"N\xC2\xB0 imágenes\"");  // no newline at the end
  ASSERT_TRUE(table.ok()) << table.error;
  // Has to stop the test on failure, since the checks below index rows up to 5.
  ASSERT_EQ(table.rows.size(), 6u);
  EXPECT_EQ(table.rows[0].key, "OK");
  EXPECT_EQ(table.rows[0].line, 3);
  EXPECT_EQ(table.rows[1].text, "Infinite \r\nloop");
  EXPECT_EQ(table.rows[2].text, "say \"hi\" \\ back");
  EXPECT_EQ(table.rows[3].text, "");
  EXPECT_EQ(table.rows[4].text, "  both ends  ");
  EXPECT_EQ(table.rows[5].text, "N\xC2\xB0 imágenes");
  EXPECT_EQ(table.rows[5].line, 8);
}

TEST(TextTableFile, RefusesEveryMalformedLineWithItsNumber) {
  const struct {
    std::string content;
    std::string error_part;
  } cases[] = {
      {"OK \"OK\"\n", "line 1: no TAB"},
      {"ok\t\"OK\"\n", "line 1: the key"},
      {"\t\"OK\"\n", "line 1: the key"},
      {"OK\tOK\n", "must start with a double quote"},
      {"OK\t\"OK\n", "no closing double quote"},
      {"OK\t\"OK\\\"\n", "no closing double quote"},
      {"OK\t\"OK\" \n", "text after the closing double quote"},
      {"OK\t\"O\tK\"\n", "raw control character"},
      {"OK\t\"a\\tb\"\n", "unknown escape"},
      {"OK\t\"OK\"\r\n", "raw carriage return"},
      {"A\t\"x\"\n\nB\t\"\xC3\x28\"\n", "line 3: the text is not valid UTF-8"},
      {"A\t\"\xC0\xAF\"\n", "not valid UTF-8"},        // overlong "/"
      {"A\t\"\xED\xA0\x80\"\n", "not valid UTF-8"},    // a surrogate
      {"A\t\"\xF4\x90\x80\x80\"\n", "not valid UTF-8"},  // beyond U+10FFFF
      {"A\t\"\xE2\x82\"\n", "not valid UTF-8"},        // cut short
      {"A\t\"x\"\nA\t\"y\"\n", "line 2: the key A is given twice"},
  };
  for (const auto& c : cases) {
    const ParsedTextTable table = ParseTextTable(c.content);
    EXPECT_FALSE(table.ok()) << c.content;
    EXPECT_NE(table.error.find(c.error_part), std::string::npos) << c.content << " -> " << table.error;
  }
}

TEST(TextTableCompiler, LiteralsKeepEveryByteAndCannotRunTogether) {
  // An octal escape stops after three digits, so a digit after "é" stays a digit.
  EXPECT_EQ(CxxStringLiteral("\xC3\xA9" "1"), "\"\\303\\2511\"");
  EXPECT_EQ(CxxStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // Question marks are written in octal (077 is 63, the code of "?") so that the generated source
  // cannot contain a trigraph such as the one for "#". The backslash between them in this test's
  // own literal serves the same end.
  EXPECT_EQ(CxxStringLiteral("?\?=\r\n"), "\"\\077\\077=\\015\\012\"");
  EXPECT_EQ(CxxStringLiteral(""), "\"\"");
}

TEST(TextTableCompiler, AbsentTablesGetNoRowsAndFaultsNameFileAndLine) {
  testing::TempDir dir;
  // The file name decides the index: en.tbl feeds case 0 and it.tbl case 3, while the absent
  // sp.tbl leaves case 1 out.
  testing::WriteBytes(dir.File("en.tbl"), "OK\t\"OK\"\n");
  testing::WriteBytes(dir.File("it.tbl"), "# Italian\nOK\t\"OK\"\nERROR\t\"Errore\"\n");
  std::string cpp;
  std::string error;
  ASSERT_TRUE(CompileTextTablesToCxx(dir.path(), cpp, error)) << error;
  EXPECT_NE(cpp.find("case 0: return kRows_en;"), std::string::npos);
  EXPECT_NE(cpp.find("case 3: return kRows_it;"), std::string::npos);
  EXPECT_EQ(cpp.find("case 1:"), std::string::npos) << "no Spanish file, no Spanish rows";
  EXPECT_NE(cpp.find("{\"ERROR\", \"Errore\"}"), std::string::npos);

  testing::WriteBytes(dir.File("sp.tbl"), "OK\t\"Aceptar\"\nOK\t\"Otra vez\"\n");
  EXPECT_FALSE(CompileTextTablesToCxx(dir.path(), cpp, error));
  EXPECT_EQ(error, dir.File("sp.tbl") + ":2: the key OK is given twice");
}

// What the program holds is what the files say: every table file in the
// source tree, read with the same reader, equals its compiled-in table.
TEST(TextTableCompiler, BuiltInTablesEqualTheTableFiles) {
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string path =
        testing::SourceDir() + "/text/tables/" + std::string(kTextTableCodes[language]) + ".tbl";
    // A language may lack a table file, provided its compiled-in table is empty as well.
    if (!testing::Exists(path)) {
      EXPECT_TRUE(BuiltInTextTable(language).empty()) << path;
      continue;
    }
    const ParsedTextTable file = ParseTextTable(testing::ReadBytes(path));
    ASSERT_TRUE(file.ok()) << path << ": " << file.error;
    const auto built_in = BuiltInTextTable(language);
    // Equal sizes are required before the loop, which indexes built_in by the file's row count.
    // Rows are compared by position, so the compiled table must also keep the file's order.
    ASSERT_EQ(built_in.size(), file.rows.size()) << path;
    for (size_t i = 0; i < file.rows.size(); ++i) {
      EXPECT_EQ(built_in[i].key, file.rows[i].key) << path << " row " << i;
      EXPECT_EQ(built_in[i].text, file.rows[i].text) << path << " " << file.rows[i].key;
    }
  }
}

}  // namespace
}  // namespace folivant
