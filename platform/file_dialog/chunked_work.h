#pragma once
// Spreading the per-entry work of a large folder's read (a stat, a
// collation key each) over a few threads.
#include <cstddef>
#include <functional>

namespace folivant::platform {

// Runs `work(first, last)` over the parts of [0, count): one part for fewer
// than `min_part` items, else up to a few parts of at least that many, one
// on the calling thread and the others on threads of their own. Returns
// once every part is done. Without a thread to start, the calling thread
// does the part itself.
void ForEachPart(std::size_t count, std::size_t min_part, const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace folivant::platform
