#include "imaging/page_cache.h"

#include <utility>

#include "imaging/picture_release.h"
#include "imaging/picture_rotation.h"

namespace folivant {

PageCacheArray& PageCache() {
  static PageCacheArray cache = [] {
    PageCacheArray made;
    for (int i = 0; i < kPageCacheSlots; ++i) made[static_cast<std::size_t>(i)].Init(static_cast<std::int16_t>(i + 1));
    return made;
  }();
  return cache;
}

void PictureCache::Init(std::int16_t Index) {
  index_ = Index;
  Reset();
}

void PictureCache::Reset() {
  // A freed page gives its memory back on a page worker.
  ReleasePicture(std::move(mPictureData));
  mPagNumber = -1;
  mGirada = 0;
}

bool PictureCache::LoadPct(std::int16_t PageNumber, const PageListSource& Source, bool ForceGirado,
                           std::uint8_t ForceGiradoNum, PageCacheEnvironment& env) {
  if (PageNumber < 1 || PageNumber > Source.ListCount()) return false;
  // Everything is done on a picture of its own and put into the slot at the
  // end, so a failure or an error on the way leaves the slot as it was.
  QImage loaded;
  if (!LoadPageImage(loaded, Source.List(PageNumber - 1), Source.Tag(), true, 0, true, false, env.loading))
    return false;
  const double ratio = static_cast<double>(LoadedPictureWidth) / static_cast<double>(LoadedPictureHeight);

  const int wanted = WantedCacheRotation(ForceGirado, ForceGiradoNum, env.turn_menus);
  // From the upright load: state 1 one clockwise turn, 2 two, 3 one
  // anticlockwise; the first failed turn ends it and the state reached is
  // the one recorded.
  FilterLibrary& library = env.loading.library ? *env.loading.library : ProgramFilterLibrary();
  std::uint8_t reached = 0;
  ApplyCachedRotation(0, wanted, loaded, reached, [&library](const QImage& source, QImage& target, int code) {
    return RotatePicture(source, target, code, false, false, library);
  });

  std::swap(mPictureData, loaded);
  // The page replaced here lends its memory to the next load.
  env.loading.spare = std::move(loaded);
  mPagNumber = PageNumber;
  mGiradaOriginal = 0;
  mSizeRatio = ratio;
  mGirada = reached;
  return true;
}

void PictureCache::Put(QImage& picture, std::int16_t PageNumber, double ratio, std::int16_t girada) {
  std::swap(mPictureData, picture);
  mPagNumber = PageNumber;
  mGiradaOriginal = 0;
  mSizeRatio = ratio;
  mGirada = girada;
}

std::uint8_t WantedCacheRotation(bool ForceGirado, std::uint8_t ForceGiradoNum, const TurnAllMenus* menus) {
  if (ForceGirado) return ForceGiradoNum;
  if (menus && menus->TurnAllClockwiseChecked()) return 1;
  if (menus && menus->TurnAllAnticlockwiseChecked()) return 3;
  return 0;
}

bool PageInsideWindow(int p, int low, int high, int count) {
  if (high > count && low < 0) return true;
  if (low < 1) return p <= high || p >= low + count;
  if (high > count) return p >= low || p <= high - count;
  return low <= p && p <= high;
}

std::size_t ChooseCacheSlot(int windowLow, int windowHigh, int page, const PageCacheArray& cache, int count,
                            bool& held) {
  std::size_t candidate = 0;
  held = false;
  for (std::size_t i = 0; i < cache.size(); ++i) {
    const int p = cache[i].mPagNumber;
    if (p == page) {
      held = true;
      return i;
    }
    if (p == -1 || !PageInsideWindow(p, windowLow, windowHigh, count)) candidate = i;
  }
  return candidate;
}

std::int16_t GetCacheSlot(std::int16_t windowLow, std::int16_t windowHigh, std::int16_t page,
                          PageCacheArray& cache, const PageListSource& pages, bool forceRotation,
                          std::uint8_t forcedState, PageCacheEnvironment& env) {
  bool held = false;
  const std::size_t candidate = ChooseCacheSlot(windowLow, windowHigh, page, cache, pages.ListCount(), held);
  if (held) return static_cast<std::int16_t>(candidate);
  if (!cache[candidate].LoadPct(page, pages, forceRotation, forcedState, env)) return -1;
  return static_cast<std::int16_t>(candidate);
}

}  // namespace folivant
