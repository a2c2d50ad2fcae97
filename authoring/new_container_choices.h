#pragma once
// What the creation dialogs leave for the container writer: the password
// choice, the description and the banner option, and the per-page times of
// the slide-show editor. The slide-show option and the loop flag live with
// the other run globals (ConfigGlobals::NewContainerWithSlideshow and
// EditedLoopPages).
#include <string>
#include <vector>

#include "app/config_validation.h"

namespace folivant {

// NewContainerProtection values.
inline constexpr int kProtectionCancelled = 0;
inline constexpr int kProtectionNone = 1;
inline constexpr int kProtectionPassword = 2;

struct NewContainerChoices {
  int NewContainerProtection = kProtectionCancelled;
  // Used only with kProtectionPassword; wiped once a run is over.
  std::string NewContainerPassword;
  std::string NewContainerComment;
  std::string NewContainerAuthor;
  std::string NewContainerDate;
  std::string NewContainerType;
  bool NewContainerAddBanner = false;
  // The four description values were copied from the open container's.
  bool NewContainerInfoInherited = false;
  // The description window was cancelled: the create command stops.
  bool ContainerInfoCancelled = false;
  // Seconds per page for pages 1 to kMaxPageTimes (element 0 unused).
  std::vector<double> EditedPageTimes = std::vector<double>(kMaxPageTimes + 1, 0.0);
};

// The program's choices.
NewContainerChoices& GetNewContainerChoices();

// Overwrites the text's bytes before emptying it, so the secret does not
// stay behind in freed memory.
void WipeText(std::string& text);

}  // namespace folivant
