#pragma once
// Writing a page picture held in memory back to a picture file: the command
// that saves a turned page over its own file, and every other writer of page
// pictures, go through SavePagePicture.
//
// The format follows the target's extension: JPEG, PNG and BMP through
// Qt's writers, GIF through giflib. The metadata of the source file (EXIF,
// IPTC, XMP) is copied into JPEG and PNG files, less the orientation when
// the picture was turned. The file is never written in place: the new bytes
// go to "<name>.fltmp.<ext>" in the target's folder, are synced, and that
// file is renamed over the target, so a failed or partial write leaves the
// target exactly as it was.
#include <QImage>

#include <string>

namespace folivant {

enum SavePictureResult : int {
  kPictureSaved = 0,
  kPictureSaveError = 1,
  kPictureReadOnly = 2,        // the target exists and cannot be written
  kPictureTypeNotWritable = 3  // an extension without a writer, or an animated GIF
};

struct PictureSaveSettings {
  // The save quality line: "0" normal, "1" high, "2" maximum.
  std::string quality_line = "1";
  // Pages are saved automatically after each turn: an unexpected error then
  // passes without a message.
  bool saving_automatically = false;
};

// JPEG quality of a save quality line: "0" 90, "1" 95, "2" 100 (anything
// else counts as "1").
int JpegQualityOf(const std::string& quality_line);

// Writes `picture` to `target` (UTF-8 path); `source` is the file whose
// metadata is copied and `rotated` leaves its orientation out. Returns a
// SavePictureResult. The picture is never changed.
int SavePagePicture(const QImage& picture, const std::string& target, const std::string& source,
                    bool rotated, const PictureSaveSettings& settings);

// True when the GIF file at `path` holds more than one graphic control
// block (an animation). An empty path or a missing file gives false; a file
// that cannot be read gives true, so it is left alone.
bool IsAnimatedGif(const std::string& path);

// The temporary a save of `target` writes first: "<name>.fltmp.<ext>" in the
// same folder, with <name> fitted (FitFileName) so that the whole is no
// longer than a file name may be.
std::string SaveTemporaryPath(const std::string& target);

}  // namespace folivant
