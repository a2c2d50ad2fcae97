// Web links: only web and mail addresses reach the browser, the product's
// page follows the interface language, and the connection test falls back
// to the caller's value when it cannot tell.
#include "settings/web_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web_page.h"
#include "text/language.h"

namespace folivant {
namespace {

// Checks which addresses get through to the browser, which page the product link opens and what
// the connection test answers. Scoped objects take the place of the browser and the network: the
// recorder keeps the addresses that pass OpenWebPage's filter, and ScopedConnectionState sets the
// answer until its block ends.
TEST(WebLinksTest, OnlyWebAndMailAddressesAreOpened) {
  platform::ScopedWebPageRecorder opened;
  const std::vector<std::string> refused = {
      "file:///bin/sh", "/bin/sh", "sh -c 'touch /tmp/x'", "", "javascript:alert(1)", "ftp://example.org/x",
      "https://", "http:///etc/passwd", "smb://host/share", "mailto:",
  };
  for (const std::string& address : refused) platform::OpenWebPage(address);
  EXPECT_TRUE(opened.opened().empty());
  // The scheme's case does not matter, and addresses are recorded exactly as given, in order.
  const std::vector<std::string> accepted = {"https://folivant.example.org/a?b=c", "http://example.org",
                                             "HTTPS://Example.org/", "mailto:someone@example.org"};
  for (const std::string& address : accepted) platform::OpenWebPage(address);
  EXPECT_EQ(opened.opened(), accepted);
}

TEST(WebLinksTest, TheProductPageFollowsTheLanguage) {
  platform::ScopedWebPageRecorder opened;
  LanguageCatalogue().SetLanguageSelected(1);
  OpenProductWebPage();
  LanguageCatalogue().SetLanguageSelected(0);
  OpenProductWebPage();
  // Stops the test here on a wrong count, before the elements are indexed.
  ASSERT_EQ(opened.opened().size(), 2u);
  EXPECT_EQ(opened.opened()[0], ProductWebPageFor(1));
  EXPECT_EQ(opened.opened()[1], ProductWebPageFor(0));
  EXPECT_NE(opened.opened()[0], opened.opened()[1]);
  for (const std::string& page : opened.opened()) EXPECT_TRUE(platform::IsWebAddress(page)) << page;
}

TEST(WebLinksTest, AConnectionTestThatCannotRunGivesTheCallersValue) {
  {
    // No value means the state cannot be told, so each argument comes back unchanged.
    ScopedConnectionState unknown(std::nullopt);
    EXPECT_TRUE(IsInternetConnected(true));
    EXPECT_FALSE(IsInternetConnected(false));
  }
  ScopedConnectionState offline(false);
  EXPECT_FALSE(IsInternetConnected(true));
  {
    // States nest: this one hides `offline` until the block ends.
    ScopedConnectionState online(true);
    EXPECT_TRUE(IsInternetConnected(false));
  }
  EXPECT_FALSE(IsInternetConnected(true)) << "the outer state is back";
}

}  // namespace
}  // namespace folivant
