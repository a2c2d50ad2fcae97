#include "platform/free_heap.h"

#include <malloc.h>

namespace folivant::platform {

void ReturnFreeHeapPages() { ::malloc_trim(0); }

}  // namespace folivant::platform
