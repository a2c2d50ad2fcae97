#include "authoring/new_container_choices.h"

#include <cstring>

namespace folivant {

NewContainerChoices& GetNewContainerChoices() {
  static NewContainerChoices choices;
  return choices;
}

void WipeText(std::string& text) {
  // explicit_bzero is never optimised away, unlike a plain memset of memory
  // that is about to be released.
  if (!text.empty()) ::explicit_bzero(text.data(), text.size());
  text.clear();
  text.shrink_to_fit();
}

}  // namespace folivant
