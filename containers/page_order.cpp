#include "containers/page_order.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <numeric>
#include <string_view>

#include "app/manage_files.h"

namespace folivant {
namespace {

constexpr std::string_view kFolderSeparator = "   ";
constexpr std::string_view kEntrySeparator = " * ";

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

  // The collation form of `text` (UTF-8) with case folded away: comparing
  // two forms with wcscmp is comparing the texts in this locale.
  std::wstring SortForm(std::string_view text) const {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) wide.push_back(NextChar(text, i));
    if (locale_ == static_cast<locale_t>(0)) return wide;
    for (wchar_t& c : wide) c = static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), locale_));
    const std::size_t need = ::wcsxfrm_l(nullptr, wide.c_str(), 0, locale_);
    std::wstring form(need + 1, L'\0');
    ::wcsxfrm_l(form.data(), wide.c_str(), form.size(), locale_);
    form.resize(need);
    return form;
  }

 private:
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
    k.folder_form = locale.SortForm(std::string_view(k.text).substr(0, k.folder_end));
    k.rest_form = locale.SortForm(std::string_view(k.text).substr(k.folder_end + kFolderSeparator.size()));
  }

  // Sorted keys, then the entries that close them.
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int folder = keys[a].folder_form.compare(keys[b].folder_form);
    if (folder != 0) return folder < 0;
    return keys[a].rest_form < keys[b].rest_form;
  });
  sorting_aid.reserve(keys.size());
  target.reserve(keys.size());
  for (std::size_t i : order) {
    sorting_aid.push_back(keys[i].text);
    target.push_back(source[i]);
  }
}

}  // namespace folivant
