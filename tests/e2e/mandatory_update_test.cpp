// Updates as the user meets them: the version manifest read at start-up and on demand, and
// the mandatory update screen over the window until the manifest stops asking for it.

#include <algorithm>

#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/http_client.hpp"

namespace quendra::test {
namespace {

constexpr const char* updateBadge = "native:UPDATE REQUIRED";

class MandatoryUpdateTest : public DesktopE2eTest {
  protected:
    void setSwitches(const std::string& query) {
        HttpClient http;
        ASSERT_EQ(http.fetch(demoUrl(appHost, "/__demo/switch?" + query), "POST").status, 200u);
    }
    long manifestFetches() const {
        const auto requests = requestsTo(appHost);
        return std::count_if(requests.begin(), requests.end(), [](const nlohmann::json& entry) {
            return textField(entry, "path") == "/mac/version.json";
        });
    }
    bool showsUpdateScreen() { return findElement(startPageTitle, updateBadge).has_value(); }
    bool handedToBrowser(const std::string& url) const {
        const auto opened = home_.externalOpens();
        return std::find(opened.begin(), opened.end(), url) != opened.end();
    }
};

TEST_F(MandatoryUpdateTest, AMandatoryReleaseCoversTheWindowUntilTheManifestStopsAskingForIt) {
    setSwitches("update=mandatory");
    launchApp();
    ASSERT_TRUE(eventually("the mandatory update screen", [&] { return showsUpdateScreen(); }));
    EXPECT_TRUE(findElement(startPageTitle, "native:Update & Restart Now"));

    // Run from the build tree there is no updater: both buttons lead to the installer.
    const std::string installer = demoUrl(appHost, "/mac/downloads/Quendra-update.tar.gz");
    clickElement(startPageTitle, "native:Download Installer Manually");
    EXPECT_TRUE(eventually("the installer handed to the browser",
                           [&] { return handedToBrowser(installer); }));
    EXPECT_TRUE(showsUpdateScreen());

    setSwitches("update=optional");
    activateAction("check-for-updates");
    EXPECT_TRUE(eventually("the screen to go", [&] { return !showsUpdateScreen(); }));
}

TEST_F(MandatoryUpdateTest, StartUpAndEveryCheckForUpdatesReadTheManifestAndFailuresStaySilent) {
    setSwitches("update=500");
    launchApp();
    ASSERT_TRUE(eventually("the check at start-up", [&] { return manifestFetches() == 1; }));
    activateAction("check-for-updates");
    ASSERT_TRUE(eventually("a second check", [&] { return manifestFetches() == 2; }));
    setSwitches("update=malformed");
    activateAction("check-for-updates");
    ASSERT_TRUE(eventually("a third check", [&] { return manifestFetches() == 3; }));
    EXPECT_FALSE(showsUpdateScreen());
    EXPECT_NE(waitForWindow(startPageTitle), 0u);
    // Without an updater and with no mandatory release pending, the command opens the
    // downloads page.
    const auto opened = home_.externalOpens();
    const std::string downloadsPage = demoUrl(appHost, "");
    EXPECT_EQ(std::count_if(opened.begin(), opened.end(),
                            [&](const std::string& url) {
                                return url == downloadsPage || url == downloadsPage + "/";
                            }),
              2)
        << ::testing::PrintToString(opened);
}

}  // namespace
}  // namespace quendra::test
