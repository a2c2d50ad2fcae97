#pragma once
// Turns the text-table files into the C++ source that builds them into the
// program (see built_in_text_tables.h). Used by the build tool
// table_compiler/compile_text_tables.cpp; plain C++ so it runs at build time.
#include <string>
#include <string_view>

namespace folivant {

// Reads <folder>/<code>.tbl for every language code and writes into `cpp` a
// source file defining BuiltInTextTable. A table whose file is absent gets
// no rows. False, with "<file>:<line>: <reason>" in `error`, when a file
// cannot be read or breaks the table format.
bool CompileTextTablesToCxx(const std::string& folder, std::string& cpp, std::string& error);

// A C++ string literal holding exactly `bytes` (escaped, no raw non-ASCII).
std::string CxxStringLiteral(std::string_view bytes);

}  // namespace folivant
