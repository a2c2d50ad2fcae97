#include "app/run_flags.h"

namespace folivant {

bool IsExtractionChild = false;
bool DocumentFromOtherInstance = false;

}  // namespace folivant
