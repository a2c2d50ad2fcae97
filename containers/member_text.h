#pragma once
// Text helpers shared by the readers of container members (description,
// comic metadata, slide-show times). Members come from archives made by
// anyone, so every helper here takes any bytes and runs in time linear in
// its input.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace folivant {

// The three short fields of a container's description, by index.
using ContainerInfo = std::array<std::string, 3>;
inline constexpr std::size_t kInfoAuthor = 0;
inline constexpr std::size_t kInfoDate = 1;
inline constexpr std::size_t kInfoType = 2;

// What the readers keep of a member, in characters (UTF-8 code points).
// The description window's text box holds 10,000 characters, so a longer
// comment could not be shown anyway; a field is one line of a label.
inline constexpr std::size_t kMemberTextCap = 10000;
inline constexpr std::size_t kMemberFieldCap = 1000;

// What is extracted and read of a member, in bytes from its start. The
// container tool writes at most about 41 KB of description (10,000
// characters of comment, three short fields, the banner) and about 300 KB
// of slide-show times (9,999 lines of a time each); a comic metadata file
// with a long page list stays well within this too. Past it a member is
// read as its first kMemberByteCap bytes.
inline constexpr std::size_t kMemberByteCap = std::size_t{1} << 20;

// Position of the first occurrence of `pattern` in `text` at or after
// `from`, or npos. Knuth-Morris-Pratt: each byte of `text` is looked at a
// bounded number of times whatever the bytes are, so a hostile member
// cannot make the search cost text length x pattern length.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Cuts `text` after its first `max_characters` characters. A lead byte
// takes the continuation bytes that follow it up to its sequence length;
// any other byte counts as one character. A valid character is never cut
// in half.
void CapCharacters(std::string& text, std::size_t max_characters);

}  // namespace folivant
