#pragma once
// cThumbnailGenerator: a small picture of a file, made by scaled decoding.
//
// The picture is fitted inside DesiredWidth x DesiredHeight keeping its
// aspect; it is never enlarged, so a picture that already fits comes back
// at its own size (as the full decode would give it). The decoder is asked
// for the fitted size up front, which lets JPEG decode at 1/2, 1/4 or 1/8
// of its size instead of decoding everything and shrinking afterwards. The
// stored orientation is kept (EXIF turns are the caller's business) and the
// result is RGB32, transparent parts laid onto white.
//
// The file is looked up in its folder: FileName must name a folder part
// (text up to its last "/"; "/page.jpg" lies in "/") that exists, and the
// name after the last "/" must match an entry of that folder exactly,
// letter case included.
#include <cstdint>
#include <string>

#include "imaging/mem_dc.h"

namespace folivant {

class cThumbnailGenerator {
 public:
  std::int32_t DesiredWidth = 0;
  std::int32_t DesiredHeight = 0;
  std::string FileName;

  // True with a new CMemDC in `pcM` holding the thumbnail. False, `pcM`
  // untouched and nothing shown, when there is none: no folder part, a
  // missing folder or file, a box without area, or a file that is not a
  // readable picture. The caller then decodes the file itself.
  bool GetThumbnail(CMemDC& pcM) const;
};

}  // namespace folivant
