#pragma once
// The colour of a page's border, measured by the filter library, and kept
// per picture so that a repaint does not scan the page again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

namespace folivant {

class FilterLibrary;

struct BackColourResult {
  bool ok = false;
  std::uint32_t colour = 0;  // 0x00RRGGBB
  std::string error;         // why there is no colour
};

// The mean colour of a ring near the page's edges, without the pixels far
// from the ring's mean (the library's AverageBackColour, tolerance 1.1).
// While margins are cut the ring is one pixel one pixel inside the edge
// (band 0, inset 0.0001 of the shorter side), else band 0.01 and inset
// 0.008. The library reads the picture's own rows; a picture that is not
// 32 bits per pixel is converted first. Not ok, with the platform's
// description, when the library or its export cannot be reached.
BackColourResult ComputeAverageBackColour(const QImage& page, bool margin_crop,
                                          FilterLibrary& library);

// Measures through ComputeAverageBackColour (or a stand-in) and remembers
// the answer, failures included, per picture (its cacheKey, which changes
// whenever the pixels change) and margin rule, for the few pictures the
// page cache holds.
class BackColourMeter {
 public:
  using Measure = std::function<BackColourResult(const QImage& page, bool margin_crop)>;

  explicit BackColourMeter(FilterLibrary& library);
  explicit BackColourMeter(Measure measure);

  struct Reading {
    BackColourResult result;
    bool measured_now = false;  // false: the remembered answer
    // A fresh failure after none or after a success: worth telling the
    // reader once, not on every page while the library stays missing.
    bool report_failure = false;
  };
  Reading Colour(const QImage& page, bool margin_crop);

  // Forgets every answer.
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    qint64 key = 0;
    bool margin_crop = false;
    BackColourResult result;
  };
  // Enough for every page cache slot and the pair being shown.
  static constexpr std::size_t kEntries = 8;

  Measure measure_;
  std::vector<Entry> entries_;  // most recent last
  bool failing_ = false;
};

}  // namespace folivant
