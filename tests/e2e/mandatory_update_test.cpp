// Updates as the user meets them: the version manifest read at start-up and on demand, and
// the mandatory update screen over the window until the manifest stops asking for it.

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/http_client.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra::test {
namespace {

using namespace std::chrono_literals;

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
    bool showsUpdateScreen(const std::string& windowTitle = startPageTitle) {
        return findElement(windowTitle, updateBadge).has_value();
    }
    static constexpr const char* dashboard = dashboardTitle;

    void checkForUpdatesWith(const std::string& update) {
        setSwitches("update=" + update);
        activateAction("check-for-updates");
    }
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

// Every tab is a window of its own; the screen covers each, also one opened after it came,
// and goes from all of them with one answer.
TEST_F(MandatoryUpdateTest, TheScreenCoversTabsOpenedLaterAndLeavesThemAllAtOnce) {
    constexpr const char* secondPage = "Second page";
    launchApp();
    clickElement(startPageTitle, "internal-link");
    ASSERT_NE(waitForWindow(secondPage), 0u);
    checkForUpdatesWith("mandatory");
    ASSERT_TRUE(
        eventually("the screen over the first tab", [&] { return showsUpdateScreen(secondPage); }));

    // A second tab on the same page; then the first goes back to the start page, behind
    // its screen.
    activateAction("new-tab");
    activateAction("show-previous-tab");
    activateAction("go-back");
    EXPECT_TRUE(eventually("the first tab back on the start page, still covered",
                           [&] { return showsUpdateScreen(); }));
    activateAction("show-next-tab");
    EXPECT_TRUE(eventually("the screen over the tab opened later",
                           [&] { return showsUpdateScreen(secondPage); }));

    checkForUpdatesWith("optional");
    EXPECT_TRUE(eventually("the screen to leave the second tab",
                           [&] { return !showsUpdateScreen(secondPage); }));
    // No further check: the same answer took it from the first tab too.
    activateAction("show-previous-tab");
    ASSERT_NE(waitForWindow(startPageTitle), 0u);
    EXPECT_FALSE(showsUpdateScreen());
}

TEST_F(MandatoryUpdateTest, TheScreenIsAboveTheLockScreenAndItsButtonsWork) {
    launchApp();
    signIn();
    // The lock covers a signed-in session only.
    activateAction("lockNow");
    ASSERT_TRUE(eventually("the lock screen", [&] {
        return findElement(dashboard, "native:Quendra is locked").has_value();
    }));
    checkForUpdatesWith("mandatory");
    ASSERT_TRUE(
        eventually("the mandatory update screen", [&] { return showsUpdateScreen(dashboard); }));
    // A real click lands on whatever is on top.
    const std::string installer = demoUrl(appHost, "/mac/downloads/Quendra-update.tar.gz");
    // Pressing again only asks again, so a click that came while the screen was still
    // settling is simply repeated.
    for (int attempt = 0; attempt < 3 && !handedToBrowser(installer); ++attempt) {
        clickElement(dashboard, "native:Download Installer Manually");
        for (int poll = 0; poll < 30 && !handedToBrowser(installer); ++poll)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(handedToBrowser(installer));
}

TEST_F(MandatoryUpdateTest, DuringARecordingTheScreenWaitsAndComesWhenTheRecordingStops) {
    const PulseAudioServer sound;
    launchApp({{"PULSE_SERVER", sound.address()}});
    signIn();

    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("the app recording the call and the microphone",
                           [&] { return sound.clientRecordings() == 2; }));
    // The recording begins once both have answered; let that reach the app's main loop.
    std::this_thread::sleep_for(1s);
    const long fetches = manifestFetches();
    checkForUpdatesWith("mandatory");
    ASSERT_TRUE(eventually("the manifest read", [&] { return manifestFetches() > fetches; }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(showsUpdateScreen(dashboard)) << "shown in the middle of the recording";

    activateAction("toggleMeetingRecording");
    EXPECT_TRUE(eventually("the screen once the recording stopped",
                           [&] { return showsUpdateScreen(dashboard); }));
    EXPECT_EQ(sound.clientRecordings(), 0);
}

TEST_F(MandatoryUpdateTest, StartUpAndEveryCheckForUpdatesReadTheManifestAndFailuresStaySilent) {
    setSwitches("update=500");
    launchApp();
    // The window's first activation may check before the forced start-up check does.
    ASSERT_TRUE(eventually("the check at start-up", [&] { return manifestFetches() >= 1; }));
    const long atStart = manifestFetches();
    activateAction("check-for-updates");
    ASSERT_TRUE(eventually("a second check", [&] { return manifestFetches() > atStart; }));
    setSwitches("update=malformed");
    const long beforeThird = manifestFetches();
    activateAction("check-for-updates");
    ASSERT_TRUE(eventually("a third check", [&] { return manifestFetches() > beforeThird; }));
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
