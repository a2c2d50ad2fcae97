#include "app/product_web_address.h"

#include "app/text_scrambler.h"

namespace folivant {
namespace {

// Both kept in the program's scrambled form (variant A) like its other
// stored texts.
constexpr char kScrambledWebAddress[] =
    "423240561393346285153236363507290327567232504459100516417310438348358360312296354522";
constexpr char kScrambledOlderWebAddress[] =
    "423240561393232252153346390498284366504258522249210573348334447336344195504276360";

}  // namespace

std::string ProductWebAddress() { return UnscrambleTextAOrError(kScrambledWebAddress); }

std::string OlderProductWebAddress() { return UnscrambleTextAOrError(kScrambledOlderWebAddress); }

}  // namespace folivant
