#include "containers/page_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace folivant {
namespace {

using List = std::vector<std::string>;

List Ordered(const List& source, const char* locale = "C.UTF-8") {
  List aid, target = {"stale"};
  OrderPageList(source, aid, target, locale);
  EXPECT_EQ(aid.size(), source.size());
  return target;
}

TEST(PageOrderTest, OrderTable) {
  struct Case {
    const char* name;
    List source, expected;
  } cases[] = {
      {"numbers of different widths are padded", {"page1.jpg", "page10.jpg", "page2.jpg"},
       {"page1.jpg", "page2.jpg", "page10.jpg"}},
      {"equal widths take plain keys", {"p12.jpg", "p02.jpg", "p01.jpg", "p10.jpg"},
       {"p01.jpg", "p02.jpg", "p10.jpg", "p12.jpg"}},
      {"a name without number breaks the pattern", {"p2.jpg", "cover.jpg", "p1.jpg"},
       {"cover.jpg", "p1.jpg", "p2.jpg"}},
      {"different prefixes break the pattern", {"a1.jpg", "b10.jpg", "a2.jpg"}, {"a1.jpg", "a2.jpg", "b10.jpg"}},
      {"folders first, then padded numbers", {"x/1.jpg", "y/2.jpg", "x/10.jpg"}, {"x/1.jpg", "x/10.jpg", "y/2.jpg"}},
      {"padding widens every number", {"10.jpg", "007.jpg"}, {"007.jpg", "10.jpg"}},
      {"case breaks the pattern, order ignores case", {"page2.jpg", "Page1.jpg"}, {"Page1.jpg", "page2.jpg"}},
      {"the root's pages come first", {"scan/p1.jpg", "p2.jpg"}, {"p2.jpg", "scan/p1.jpg"}},
      {"a folder's pages before its subfolders'", {"a/b/1.jpg", "a/2.jpg", "a/b/c/0.jpg", "3.jpg"},
       {"3.jpg", "a/2.jpg", "a/b/1.jpg", "a/b/c/0.jpg"}},
      {"backslash folders", {"b\\9.jpg", "a\\10.jpg", "a\\9.jpg"}, {"a\\9.jpg", "a\\10.jpg", "b\\9.jpg"}},
      {"the last number decides; a dot before the extension is dropped", {"Issue 12 (2011)-3.jpg", "Issue 12 (2011)-10.jpg"},
       {"Issue 12 (2011)-3.jpg", "Issue 12 (2011)-10.jpg"}},
      {"suffix dot", {"p10..png", "p9..png"}, {"p9..png", "p10..png"}},
      {"full paths of pictures", {"/home/u/c/img12.png", "/home/u/c/img3.png"},
       {"/home/u/c/img3.png", "/home/u/c/img12.png"}},
      {"equal keys keep the source's order", {"A.jpg", "a.jpg"}, {"A.jpg", "a.jpg"}},
      {"non-ASCII names ignore case too", {"\xC3\x89t\xC3\xA9 2.jpg", "\xC3\xA9t\xC3\xA9 1.jpg"},
       {"\xC3\xA9t\xC3\xA9 1.jpg", "\xC3\x89t\xC3\xA9 2.jpg"}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ordered(c.source), c.expected) << c.name;
}

// Where the keys are plain, runs of digits compare by their value.
TEST(PageOrderTest, PlainKeysCompareDigitRunsByValue) {
  const std::string nines(29, '9'), ten_to_29 = "1" + std::string(29, '0'), zeros(40, '0');
  struct Case {
    const char* name;
    List source, expected;
  } cases[] = {
      {"a cover beside numbered pages",
       {"page 2.jpg", "page 12.jpg", "cover.jpg", "page 1.jpg", "page 10.jpg", "page 11.jpg", "page 3.jpg"},
       {"cover.jpg", "page 1.jpg", "page 2.jpg", "page 3.jpg", "page 10.jpg", "page 11.jpg", "page 12.jpg"}},
      {"every run counts, not only the last", {"v10 p1.jpg", "v2 p10.jpg", "v2 p9.jpg", "cover.jpg"},
       {"cover.jpg", "v2 p9.jpg", "v2 p10.jpg", "v10 p1.jpg"}},
      {"folder names too, the root still first", {"vol 10/a.jpg", "vol 9/b.jpg", "cover.jpg", "vol 9/a.jpg"},
       {"cover.jpg", "vol 9/a.jpg", "vol 9/b.jpg", "vol 10/a.jpg"}},
      {"leading zeros do not count", {"p10.jpg", "p08.jpg", "p007.jpg", "x.jpg", "p9.jpg"},
       {"p007.jpg", "p08.jpg", "p9.jpg", "p10.jpg", "x.jpg"}},
      {"equal values: fewer zeros first", {"p07.jpg", "p007.jpg", "p7.jpg", "x.jpg"},
       {"p7.jpg", "p07.jpg", "p007.jpg", "x.jpg"}},
      {"zero", {"p1.jpg", "p00.jpg", "p0.jpg", "x.jpg"}, {"p0.jpg", "p00.jpg", "p1.jpg", "x.jpg"}},
      {"runs longer than any integer", {"p" + ten_to_29 + ".jpg", "p" + nines + ".jpg", "p2.jpg", "x.jpg"},
       {"p2.jpg", "p" + nines + ".jpg", "p" + ten_to_29 + ".jpg", "x.jpg"}},
      {"many leading zeros", {"p6.jpg", "p" + zeros + "5.jpg", "x.jpg"}, {"p" + zeros + "5.jpg", "p6.jpg", "x.jpg"}},
      {"case still ignored", {"Page 10.jpg", "page 9.jpg", "cover.jpg"}, {"cover.jpg", "page 9.jpg", "Page 10.jpg"}},
      {"digits against other characters as before", {"page1.jpg", "page.jpg", "ab.jpg", "a1b.jpg"},
       {"a1b.jpg", "ab.jpg", "page.jpg", "page1.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ordered(c.source), c.expected) << c.name;
}

// The comparison is a strict weak order: whatever order the source gives,
// names that differ come out in one order.
TEST(PageOrderTest, OrderDoesNotDependOnTheSourceOrder) {
  List names = {"p7.jpg", "p07.jpg", "p007.jpg", "p70.jpg", "p0.jpg", "p00.jpg", "p.jpg", "p 7.jpg", "p7a.jpg",
                "p7 1.jpg", "p7 01.jpg", "p07 1.jpg", "7.jpg", "07.jpg", "a/p7.jpg", "a/p07.jpg", "a7/p.jpg",
                "a07/p.jpg", "a10/p.jpg", "p" + std::string(25, '0') + "7.jpg", "p" + std::string(25, '9') + ".jpg",
                "x-1.jpg", "x-01.jpg", "x1.jpg", "x.1.jpg"};
  const List first = Ordered(names);
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::shuffle(names.begin(), names.end(), rng);
    ASSERT_EQ(Ordered(names), first) << "round " << round;
  }
}

TEST(PageOrderTest, SortingAidHoldsTheKeys) {
  List aid, target;
  OrderPageList({"x/10.jpg", "x/1.jpg"}, aid, target, "C.UTF-8");
  EXPECT_EQ(aid, (List{"x\\   01.jpg * x/1.jpg", "x\\   10.jpg * x/10.jpg"}));
  OrderPageList({"b.jpg", "sub/a.jpg"}, aid, target, "C.UTF-8");
  EXPECT_EQ(aid, (List{"   b.jpg * b.jpg", "sub/   a.jpg * sub/a.jpg"}));
  OrderPageList({}, aid, target, "C.UTF-8");
  EXPECT_TRUE(aid.empty());
  EXPECT_TRUE(target.empty());
}

TEST(PageOrderTest, UnknownLocaleFallsBackAndStillOrders) {
  EXPECT_EQ(Ordered({"p10.jpg", "p9.jpg"}, "xx_NOWHERE.UTF-8"), (List{"p9.jpg", "p10.jpg"}));
  EXPECT_EQ(Ordered({"p10.jpg", "p9.jpg"}, ""), (List{"p9.jpg", "p10.jpg"}));
}

}  // namespace
}  // namespace folivant
