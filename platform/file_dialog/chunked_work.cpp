#include "platform/file_dialog/chunked_work.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace folivant::platform {

void ForEachPart(std::size_t count, std::size_t min_part, const std::function<void(std::size_t, std::size_t)>& work) {
  constexpr std::size_t kMostParts = 4;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts =
      std::clamp<std::size_t>(count / std::max<std::size_t>(min_part, 1), 1, std::min(kMostParts, cores));
  const std::size_t each = (count + parts - 1) / parts;
  std::vector<std::thread> helpers;
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t first = part * each;
    const std::size_t last = std::min(count, first + each);
    if (first >= last) break;
    try {
      helpers.emplace_back(work, first, last);
    } catch (const std::system_error&) {
      work(first, last);
    }
  }
  work(0, std::min(count, each));
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace folivant::platform
