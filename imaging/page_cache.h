#pragma once
// The page cache: six slots of decoded pages of the open document, so that
// turning to the next page, drawing a two-page view and preloading the
// neighbours do not extract and decode the same page again.
//
// Each slot (PictureCache) holds one page's picture (RGB32) with its page
// number, its rotation state and its width/height ratio. GetCacheSlot is the
// single way in: it answers the slot of a cached page, or loads the page
// into an empty slot or one whose page lies outside the preload window.
//
// Invariants: an empty slot (mPagNumber -1) holds a null picture and
// mGirada 0; mGirada always tells how far the slot's picture was really
// turned (a turn that fails stops the turning there); a load that fails, or
// raises an error, leaves the slot exactly as it was.
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/page_loading.h"

namespace folivant {

// The page list a page is loaded from: entry N-1 names page N, the tag
// names the container (or the folder). The settings ListBox has this shape;
// PageListOf adapts it.
class PageListSource {
 public:
  virtual ~PageListSource() = default;
  virtual int ListCount() const = 0;
  virtual std::string List(int index) const = 0;
  virtual std::string Tag() const = 0;
};

// Any list with ListCount(), List(index) and Tag() (the page list box).
template <class ListType>
class PageListOf : public PageListSource {
 public:
  explicit PageListOf(const ListType& list) : list_(list) {}
  int ListCount() const override { return list_.ListCount(); }
  std::string List(int index) const override { return list_.List(index); }
  std::string Tag() const override { return list_.Tag(); }

 private:
  const ListType& list_;
};

// A page list held in memory.
struct PageNameList : PageListSource {
  std::vector<std::string> names;
  std::string tag;
  int ListCount() const override { return static_cast<int>(names.size()); }
  std::string List(int index) const override { return names.at(static_cast<std::size_t>(index)); }
  std::string Tag() const override { return tag; }
};

// The main window's menus for turning every page (menuGirarTodasiHorario,
// menuGirarTodasAntiHorario): a loaded page takes their state unless a
// state is forced.
class TurnAllMenus {
 public:
  virtual ~TurnAllMenus() = default;
  virtual bool TurnAllClockwiseChecked() const = 0;
  virtual bool TurnAllAnticlockwiseChecked() const = 0;
};

// What a slot load needs besides the page: the page loader's environment
// and the turn-all menus (null: neither is checked).
struct PageCacheEnvironment {
  PageLoadEnvironment& loading;
  const TurnAllMenus* turn_menus = nullptr;
};

class PictureCache {
 public:
  // The slot's picture: the page, a placeholder, or null when empty.
  QImage mPictureData;
  // 1-based number of the page held; -1 when the slot is empty.
  std::int16_t mPagNumber = -1;
  // Rotation state of the held picture: 0 upright, 1 a quarter turn
  // clockwise, 2 a half turn, 3 a quarter turn anticlockwise.
  std::int16_t mGirada = 0;
  // Rotation state of the page as stored in its file: 0 after every load.
  std::int16_t mGiradaOriginal = 0;
  // Width / height of the loaded picture before the rotation state's turns.
  double mSizeRatio = 0.0;

  // Loads page `PageNumber` (entry PageNumber - 1 of `Source`, its tag the
  // container) full size with filters and EXIF turn, then turns it to the
  // forced state (`ForceGirado`) or to the turn-all menus' state. True when
  // the page was found (a placeholder counts); false leaves the slot as it
  // was. Errors of the loader or of the turning reach the caller, with the
  // slot as it was.
  bool LoadPct(std::int16_t PageNumber, const PageListSource& Source, bool ForceGirado,
               std::uint8_t ForceGiradoNum, PageCacheEnvironment& env);
  // Puts a page finished elsewhere into the slot, as LoadPct would have:
  // `picture` already turned to `girada`, `ratio` its width / height before
  // the turns. The picture the slot held is handed back in `picture`.
  void Put(QImage& picture, std::int16_t PageNumber, double ratio, std::int16_t girada);
  // Remembers the slot's index (slot i of the cache is initialised with
  // i + 1) and empties the slot.
  void Init(std::int16_t Index);
  // Empties the slot: null picture, mPagNumber -1, mGirada 0. mSizeRatio
  // and mGiradaOriginal keep their values.
  void Reset();
  double getSizeRatio() const { return mSizeRatio; }
  std::int16_t Index() const { return index_; }

 private:
  std::int16_t index_ = 0;
};

inline constexpr int kPageCacheSlots = 6;
using PageCacheArray = std::array<PictureCache, kPageCacheSlots>;

// The program's six slots; slot i initialised with Init(i + 1).
PageCacheArray& PageCache();

// The slot that holds `page` afterwards, or -1 when it could not be loaded.
// A slot already holding the page is answered at once, wherever the window
// lies. Otherwise the page is loaded (LoadPct with forceRotation and
// forcedState) into the last slot, in index order, that is empty or holds
// a page outside [windowLow, windowHigh] read with wrap-around over the
// page count of `pages` (windowLow < 1 also covers the last pages,
// windowHigh beyond the count the first ones), or into slot 0 when every
// slot holds a page inside the window. A failed load leaves that slot as it
// was.
std::int16_t GetCacheSlot(std::int16_t windowLow, std::int16_t windowHigh, std::int16_t page,
                          PageCacheArray& cache, const PageListSource& pages, bool forceRotation,
                          std::uint8_t forcedState, PageCacheEnvironment& env);

// The slot GetCacheSlot uses for `page`: the one holding it (`held` set),
// else the slot a load of it goes into.
std::size_t ChooseCacheSlot(int windowLow, int windowHigh, int page, const PageCacheArray& cache, int count,
                            bool& held);

// The turn state a page loaded now takes: the forced one, else the
// turn-all menus' (1 clockwise, 3 anticlockwise), else upright.
std::uint8_t WantedCacheRotation(bool ForceGirado, std::uint8_t ForceGiradoNum, const TurnAllMenus* menus);

// Whether page `p` lies inside the window [low, high] with wrap-around
// over `count` pages.
bool PageInsideWindow(int p, int low, int high, int count);

}  // namespace folivant
