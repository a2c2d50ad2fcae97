#pragma once
// The product's web address, as the splash window shows it and as the
// banners written into containers carry it, and the address that banners of
// earlier versions carried (readers still recognise those banners).
#include <string>

namespace folivant {

std::string ProductWebAddress();
std::string OlderProductWebAddress();

}  // namespace folivant
