/*
 * Checks how the entries of a container are sorted into kinds and which of them become its
 * description and its slide-show member. A ContainerMemberChoice is fed the entry names one by
 * one, in container order, through Add, which returns the kind of that entry. The choice also
 * remembers what it has picked so far, so the order of the entries matters to the result, and the
 * accessors are read after the last entry. No container is opened here: names and a folder flag
 * are all the input.
 */
#include "containers/container_members.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace folivant {
namespace {

using enum MemberKind;

struct Entry {
  std::string name;
  MemberKind kind;
  // The flag outweighs the name: folder.txt marked as a folder is skipped, although the same name
  // as a file would be a description candidate.
  bool folder = false;
};

// Extensions match in any case and are taken after the last dot of the whole name. Both slash and
// backslash separate folders. The skip of __MACOSX needs a separator after it, so an entry with
// just that name is kOther, and the "._" skip looks at the last part of the path only.
TEST(ContainerMembersTest, ClassifiesEachEntry) {
  const std::vector<Entry> entries = {
      {"pages", kSkipped, true},
      {"pages/001.jpg", kPage},
      {"a.JPEG", kPage},
      {"b.Gif", kPage},
      {"c.jpe", kPage},
      {"d.PNG", kPage},
      {"e.tif", kPage},
      {"f.bmp", kPage},
      {"g.tiff", kOther},
      {"h.webp", kOther},
      {"jpg", kOther},                    // no dot: no extension
      {"folder.jpg/readme", kOther},      // the last dot of the whole name
      {"i.jpg.txt", kDescriptionCandidate},
      {"__MACOSX/._001.jpg", kSkipped},
      {"sub\\__MACOSX\\x.jpg", kSkipped},
      {"__macosx/x.jpg", kPage},          // the skip is case-sensitive
      {"__MACOSX", kOther},
      {"._p002.jpg", kSkipped},           // a Mac's resource file beside p002.jpg
      {"scans/._p003.JPG", kSkipped},
      {"scans\\._p004.png", kSkipped},
      {"._FileInfo.txt", kSkipped},
      {"._ComicInfo.xml", kSkipped},
      {"._x.cbz", kSkipped},
      {"._", kSkipped},
      {".p005.jpg", kPage},               // other hidden names stay pages
      {"scans/.p006.jpg", kPage},
      {"._dir/p007.jpg", kPage},          // only the last part counts
      {"p._008.jpg", kPage},
      {".DS_Store", kOther},
      {"x.zip", kNestedContainer},
      {"x.RAR", kNestedContainer},
      {"x.ace", kNestedContainer},
      {"x.7z", kNestedContainer},
      {"x.cbr", kNestedContainer},
      {"x.cbz", kNestedContainer},
      {"x.cba", kNestedContainer},
      {"x.CB7", kNestedContainer},
      {"x.tar", kOther},
      {"notes.nfo", kDescriptionCandidate},
      {"ComicInfo.XML", kDescriptionCandidate},
      {"sub/comicinfo.xml", kOther},      // only at the root
      {"ConfigPresentation.TXT", kSlideshow},
      {"configpresentation.nfo", kDescriptionCandidate},
      {"sub/configpresentation.txt", kDescriptionCandidate},
      {"folder.txt", kSkipped, true},
  };
  // One choice takes the whole list, so the kind of an entry must not depend on those before it:
  // notes.nfo is still a candidate although i.jpg.txt came earlier and was already picked.
  ContainerMemberChoice choice(true);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(choice.Add(e.name, e.folder), e.kind);
  }
}

TEST(ContainerMembersTest, ChoosesDescriptionAndSlideshow) {
  // The first candidate holds its place, except that a FileInfo.txt at the root, in any case,
  // replaces whatever was picked before, even another FileInfo.txt. With comicinfo.xml, a.txt and
  // FILEINFO.txt, the first is picked, the second changes nothing and the third takes over. The
  // slide-show member must be at the root too, and there the last one wins.
  struct Case {
    const char* name;
    // False leaves the description empty whatever the entries are, but the slide-show member is
    // still picked.
    bool want_info;
    std::vector<std::string> entries;
    std::optional<std::string> description, slideshow;
  } cases[] = {
      {"another text before FileInfo.txt", true, {"read.txt", "FileInfo.txt", "zz.txt"}, "FileInfo.txt", {}},
      {"nfo then txt: the first", true, {"a.nfo", "b.txt"}, "a.nfo", {}},
      {"comicinfo.xml first", true, {"ComicInfo.xml", "a.txt"}, "ComicInfo.xml", {}},
      {"text before comicinfo.xml", true, {"a.txt", "comicinfo.xml"}, "a.txt", {}},
      {"a later FileInfo.txt replaces comicinfo.xml", true, {"comicinfo.xml", "a.txt", "FILEINFO.txt"},
       "FILEINFO.txt", {}},
      {"a later root FileInfo.txt replaces an earlier one", true, {"FileInfo.txt", "fileinfo.txt"}, "fileinfo.txt",
       {}},
      {"FileInfo.txt in a folder is an ordinary text", true, {"a.txt", "sub/FileInfo.txt"}, "a.txt", {}},
      {"a text in a folder when nothing came before", true, {"p/1.jpg", "p/info.txt", "x.nfo"}, "p/info.txt", {}},
      {"comicinfo.xml in a folder is never the description", true, {"sub/comicinfo.xml"}, {}, {}},
      {"no description wanted", false, {"FileInfo.txt", "comicinfo.xml", "ConfigPresentation.txt"}, {},
       "ConfigPresentation.txt"},
      {"the slide-show member is not a description", true, {"ConfigPresentation.txt", "a.txt"}, "a.txt",
       "ConfigPresentation.txt"},
      {"a later slide-show member replaces an earlier one", true,
       {"ConfigPresentation.txt", "configpresentation.txt"}, {}, "configpresentation.txt"},
      {"a slide-show member in a folder is a text", true, {"sub/ConfigPresentation.txt"},
       "sub/ConfigPresentation.txt", {}},
      {"members under __MACOSX are ignored", true, {"__MACOSX/FileInfo.txt", "__MACOSX\\a.txt", "b.txt"}, "b.txt",
       {}},
      {"a Mac's resource files are ignored", true,
       {"._FileInfo.txt", "._a.txt", "sub/._comicinfo.xml", "._ConfigPresentation.txt", "b.nfo"}, "b.nfo", {}},
      {"folders are ignored", true, {"a.txt/"}, {}, {}},
      {"names are kept as given", true, {"Dir\\Read Me.NFO"}, "Dir\\Read Me.NFO", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new choice, because an earlier pick would keep later candidates out.
    ContainerMemberChoice choice(c.want_info);
    // A trailing slash marks a folder in these lists, so "a.txt/" offers no description.
    for (const std::string& entry : c.entries) choice.Add(entry, entry.ends_with('/'));
    EXPECT_EQ(choice.description_entry(), c.description);
    EXPECT_EQ(choice.slideshow_entry(), c.slideshow);
  }
}

// A nested container counts in a folder as well as at the root, but not when its entry is skipped,
// as under __MACOSX or with a "._" name. With no entries the answer stays no.
TEST(ContainerMembersTest, NotesNestedContainers) {
  struct Case {
    std::vector<std::string> entries;
    bool nested;
  } cases[] = {
      {{"a/b.cbz", "c.cbz"}, true},
      {{"a.jpg", "b.txt", "c.xml"}, false},
      {{"__MACOSX/x.zip"}, false},
      {{"._x.zip", "sub\\._y.cb7"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    ContainerMemberChoice choice(true);
    for (const std::string& entry : c.entries) choice.Add(entry, false);
    EXPECT_EQ(choice.nested_container_seen(), c.nested);
  }
}

}  // namespace
}  // namespace folivant
