#include "containers/page_order.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "app/manage_files.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetEntryFolderPart;
using platform::GetExtension;
using platform::RemoveExtension;

namespace {

constexpr std::string_view kFolderSeparator = "   ";
constexpr std::string_view kEntrySeparator = " * ";

// The leading zeros of each run of digits in a key, in order: what tells
// "p7", "p07" and "p007" apart once their values compare equal. Holds
// nothing while every run so far had none, so the common case allocates
// nothing; the runs before the first that had some count as zeros.
class LeadingZeros {
 public:
  void Add(std::size_t zeros) {
    if (zeros != 0 && counts_.empty()) counts_.assign(runs_, 0);
    if (zeros != 0 || !counts_.empty()) counts_.push_back(zeros);
    ++runs_;
  }
  // Fewer zeros first, run by run.
  bool operator<(const LeadingZeros& other) const { return counts_ < other.counts_; }

 private:
  std::size_t runs_ = 0;
  std::vector<std::size_t> counts_;
};

// A locale for collation and case, made once per call and freed after.
class CollationLocale {
 public:
  explicit CollationLocale(const char* name) {
    locale_ = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, name ? name : "", static_cast<locale_t>(0));
    if (locale_ == static_cast<locale_t>(0)) {
      locale_ = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }
  }
  ~CollationLocale() {
    if (locale_ != static_cast<locale_t>(0)) ::freelocale(locale_);
  }
  CollationLocale(const CollationLocale&) = delete;
  CollationLocale& operator=(const CollationLocale&) = delete;

  // The collation form of `text` (UTF-8) with case folded away and runs of
  // digits standing for their values: comparing two forms is comparing the
  // texts in this locale. The leading zeros of the runs go to `zeros`.
  std::wstring SortForm(std::string_view text, LeadingZeros& zeros) const {
    std::wstring wide;
    wide.reserve(text.size() * 2);  // room for the runs of digits to grow
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t start = i;
      while (i < text.size() && IsDigit(text[i])) ++i;
      if (i > start) {
        AppendValueDigits(text.substr(start, i - start), wide, zeros);
      } else {
        wide.push_back(NextChar(text, i));
      }
    }
    if (locale_ == static_cast<locale_t>(0)) return wide;
    for (wchar_t& c : wide) c = static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), locale_));
    const std::size_t need = ::wcsxfrm_l(nullptr, wide.c_str(), 0, locale_);
    std::wstring form(need + 1, L'\0');
    ::wcsxfrm_l(form.data(), wide.c_str(), form.size(), locale_);
    form.resize(need);
    return form;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Writes a run of digits so that runs compare as text in the order of
  // their values, whatever their length: the count of significant digits,
  // itself preceded by the two-digit length of that count, then the
  // significant digits. "7", "07" and "007" all become "0117"; their
  // leading zeros go to `zeros` to break that tie later.
  static void AppendValueDigits(std::string_view run, std::wstring& out, LeadingZeros& zeros) {
    const std::size_t leading = std::min(run.find_first_not_of('0'), run.size());
    const std::string_view significant = run.substr(leading);
    wchar_t count[20];  // the digits of a size_t, from the last
    std::size_t width = 0;
    std::size_t n = significant.size();
    do {
      count[width++] = static_cast<wchar_t>(L'0' + n % 10);
      n /= 10;
    } while (n != 0);
    out.push_back(static_cast<wchar_t>(L'0' + width / 10));
    out.push_back(static_cast<wchar_t>(L'0' + width % 10));
    while (width != 0) out.push_back(count[--width]);
    out.append(significant.begin(), significant.end());
    zeros.Add(leading);
  }

  // The next character of UTF-8 text; a byte that starts no valid sequence
  // stands for itself (as its Latin-1 character).
  static wchar_t NextChar(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len > 1 && i + len <= s.size()) {
      std::uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      bool ok = true;
      for (std::size_t k = 1; k < len && ok; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        ok = (d & 0xC0) == 0x80;
        cp = (cp << 6) | (d & 0x3F);
      }
      if (ok && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        i += len;
        return static_cast<wchar_t>(cp);
      }
    }
    ++i;
    return static_cast<wchar_t>(c);
  }

  locale_t locale_ = static_cast<locale_t>(0);
};

struct Split {
  std::string prefix, number, suffix;
};

Split SplitBase(const std::string& entry) {
  const std::string base = RemoveExtension(GetEntryFileNamePart(entry));
  Split s;
  SplitAtLastNumber(base, s.prefix, s.number, s.suffix);
  if (!s.suffix.empty() && s.suffix.back() == '.') s.suffix.pop_back();
  return s;
}

}  // namespace

void OrderPageList(const std::vector<std::string>& source, std::vector<std::string>& sorting_aid,
                   std::vector<std::string>& target, const char* collation_locale) {
  // Uniformity test, and the widths of the digit runs.
  bool uniform = !source.empty();
  std::vector<Split> splits;
  splits.reserve(source.size());
  std::size_t shortest = std::string::npos, longest = 0;
  for (const std::string& entry : source) {
    Split s = SplitBase(entry);
    if (s.number.empty() || (!splits.empty() && (s.prefix != splits[0].prefix || s.suffix != splits[0].suffix))) {
      uniform = false;
      break;
    }
    shortest = std::min(shortest, s.number.size());
    longest = std::max(longest, s.number.size());
    splits.push_back(std::move(s));
  }
  const bool padded = uniform && shortest != longest;

  // The keys, each split where the folder part ends.
  sorting_aid.clear();
  target.clear();
  struct Key {
    std::string text;
    std::size_t folder_end;  // where the folder part ends in `text`
    std::wstring folder_form, rest_form;
    LeadingZeros zeros;
  };
  std::vector<Key> keys(source.size());
  CollationLocale locale(collation_locale);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const std::string& entry = source[i];
    std::string folder = GetEntryFolderPart(entry);
    std::string name;
    if (padded) {
      if (!folder.empty() && folder.back() == '/') std::replace(folder.begin(), folder.end(), '/', '\\');
      const Split& s = splits[i];
      name = s.prefix + std::string(longest - s.number.size(), '0') + s.number + s.suffix + "." + GetExtension(entry);
    } else {
      name = GetEntryFileNamePart(entry);
    }
    Key& k = keys[i];
    k.text.reserve(folder.size() + name.size() + entry.size() + 6);
    k.text.append(folder).append(kFolderSeparator).append(name).append(kEntrySeparator).append(entry);
    k.folder_end = folder.size();
    k.folder_form = locale.SortForm(std::string_view(k.text).substr(0, k.folder_end), k.zeros);
    k.rest_form = locale.SortForm(std::string_view(k.text).substr(k.folder_end + kFolderSeparator.size()), k.zeros);
  }

  // Sorted keys, then the entries that close them.
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int folder = keys[a].folder_form.compare(keys[b].folder_form);
    if (folder != 0) return folder < 0;
    const int rest = keys[a].rest_form.compare(keys[b].rest_form);
    if (rest != 0) return rest < 0;
    return keys[a].zeros < keys[b].zeros;
  });
  sorting_aid.reserve(keys.size());
  target.reserve(keys.size());
  for (std::size_t i : order) {
    sorting_aid.push_back(keys[i].text);
    target.push_back(source[i]);
  }
}

}  // namespace folivant
