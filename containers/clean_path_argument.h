#pragma once
// Repair of a path that arrives as raw command-line text: blanks around it,
// quotes, text stuck in front of a drive letter, or junk after the
// extension (a comma and a digit, a longer extension).
#include <string>

namespace folivant {

// Runs the steps below in order, each only while the text names nothing that
// exists (PathExists), and returns the text as soon as it does:
//   1. blanks removed at both ends;
//   2. one double quote removed at the start, then one at the end;
//   3. when the first ":" stands at the third character or later, the text
//      before the character preceding it removed;
//   4. the extension (text after the last ".") cut: one longer than four
//      characters that begins with "jpeg" (any case) to its first four,
//      else one longer than three characters that is not "jpeg" to its
//      first three.
// The empty text comes back unchanged.
std::string CleanPathArgument(const std::string& text);

}  // namespace folivant
