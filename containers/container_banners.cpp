#include "containers/container_banners.h"

#include <initializer_list>
#include <string_view>

#include "app/product.h"
#include "app/product_web_address.h"

namespace folivant {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kRuleLength = 59;

// CR LF, the rule, then every line followed by CR LF.
std::string Banner(std::initializer_list<std::string> lines) {
  std::string text(kLineEnd);
  text.append(kRuleLength, '-');
  text += kLineEnd;
  for (const std::string& line : lines) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

std::string DescriptionBannerWith(const std::string& address) {
  const std::string product = kProductName;
  return Banner({"File created using " + product +
                     ": Free viewer of pictures, comics, magazines, books, images... in electronic format.",
                 "Open, create, extract or print your cbr and cbz files with " + product + ".", address});
}

}  // namespace

std::string DescriptionBanner() { return DescriptionBannerWith(ProductWebAddress()); }

std::string OlderDescriptionBanner() { return DescriptionBannerWith(OlderProductWebAddress()); }

std::string PresentationBanner() {
  const std::string product = kProductName;
  return Banner({"PRESENTATION created using " + product + ", it must be opened by " + product +
                     " to watch it properly.",
                 product + " is a Free viewer of pictures, comics, magazines, books, images... in electronic format.",
                 "Open, create, extract or print your cbr and cbz files with " + product + ".",
                 ProductWebAddress()});
}

}  // namespace folivant
