/*
 * Tunes glibc's allocator for the whole process through malloc_trim and mallopt.
 */
#include "platform/free_heap.h"

#include <malloc.h>

namespace folivant::platform {

void ReturnFreeHeapPages() { ::malloc_trim(0); }

void ShareOneHeap() { ::mallopt(M_ARENA_MAX, 1); }

}  // namespace folivant::platform
