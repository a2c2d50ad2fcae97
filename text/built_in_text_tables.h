#pragma once
// The interface text tables compiled into the program. The table compiler
// (table_compiler/compile_text_tables.cpp) turns text/tables/<code>.tbl into
// constant arrays at build time; no language file is read at run time.
#include <array>
#include <span>
#include <string_view>

namespace folivant {

struct TextRow {
  std::string_view key;   // upper-case catalogue key
  std::string_view text;  // UTF-8; may be empty, may hold CR LF
};

inline constexpr int kLanguageCount = 9;

// File codes of the tables, by language index: English, Spanish, Brazilian
// Portuguese, Italian, French, German, Czech, Serbian (Latin), Dutch.
inline constexpr std::array<std::string_view, kLanguageCount> kTextTableCodes = {
    "en", "sp", "po", "it", "fr", "de", "cz", "sb", "ne"};

// The rows of the table of `language` (0 to 8) in load order. Empty for any
// other index, and for a table whose file was absent at build time.
std::span<const TextRow> BuiltInTextTable(int language);

}  // namespace folivant
