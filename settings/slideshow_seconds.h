#pragma once
// Display times of the slide show as the reader types them: seconds with
// either "." or "," as the decimal separator, whatever the user's locale
// says. A time written under another locale ("2.5" read where the separator
// is ",") is then taken as the same time, not refused or read as 25.
#include <optional>
#include <string_view>

namespace folivant {

// The time `text` gives, in seconds: blanks around, digits with at most one
// separator ("." or ","), at least one digit ("5", "0.25", ",5", "2.");
// the rest of the number grammar of ParseDouble applies. A sign, a second
// separator or anything else gives nullopt: a display time is never
// negative, and the boxes that take it let no sign be typed.
std::optional<double> ParseSlideshowSeconds(std::string_view text);

}  // namespace folivant
