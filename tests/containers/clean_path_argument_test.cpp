#include "containers/clean_path_argument.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(CleanPathArgumentTest, RawCommandLineTexts) {
  TempDir dir;
  const std::string comic = dir.File("Saga 01.cbz");
  const std::string picture = dir.File("cover.jpeg");
  // A name that looks like junk after its extension but is a real file.
  const std::string odd = dir.File("odd.cbz,1");
  for (const std::string& path : {comic, picture, odd}) WriteBytes(path, "x");
  const std::string d = dir.path();

  struct Case {
    std::string text;
    std::string cleaned;
  } cases[] = {
      // Existing paths come back as they are, whatever they look like.
      {comic, comic},
      {odd, odd},
      // Blanks and quotes around the path.
      {"  \"" + comic + "\"  ", comic},
      {"\"" + comic, comic},
      {comic + "\"", comic},
      {"  " + comic, comic},
      // A step that finds the file stops the cleaning: the comma stays.
      {" " + odd + " ", odd},
      // A comma and a digit after a three-letter extension.
      {comic + ",1", comic},
      {"\"" + comic + ",1\"", comic},
      // "jpeg" followed by more letters is cut back to "jpeg".
      {d + "/cover.jpegxy", picture},
      {d + "/cover.JPEGxy", d + "/cover.JPEG"},
      // Missing files: "jpeg" and short extensions stay, longer ones lose
      // their tail.
      {d + "/gone.jpeg", d + "/gone.jpeg"},
      {d + "/gone.JPEG", d + "/gone.JPEG"},
      {d + "/gone.cb", d + "/gone.cb"},
      {d + "/gone.html", d + "/gone.htm"},
      {d + "/gone.tiff", d + "/gone.tif"},
      {d + "/gone", d + "/gone"},
      // Text in front of a drive letter goes; a colon at the first or
      // second character leaves the text alone.
      {"start C:/books/a.cbz", "C:/books/a.cbz"},
      {"xC:/books/a.cbz", "C:/books/a.cbz"},
      {"C:/books/a.cbz", "C:/books/a.cbz"},
      {":/books/a.cbz", ":/books/a.cbz"},
      {"", ""},
      {"   ", ""},
      {"\"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPathArgument(c.text), c.cleaned) << "[" << c.text << "]";
}

}  // namespace
}  // namespace folivant
