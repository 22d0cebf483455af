/*
 * Drives UpdateManager with a fake fetcher, given time points and a recording flag, so neither
 * network, clock nor a real meeting plays a part. A check leaves a request with its completion in
 * the fetcher; the test answers it, and what the manager decides comes back through callbacks that
 * the fixture collects in shown and opened. The manager asks for the recording flag through a
 * callback, but work held back by a recording starts only when notifyMeetingRecordingEnded is
 * called after the flag has been cleared.
 */
#include "core/updates/update_manager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Keeps every request so the test decides when and how each one answers.
class FakeManifestFetcher : public UpdateManifestFetching {
  public:
    // Owns its URL text and its completion, so a request can be answered long after fetch has
    // returned.
    struct Request {
        std::string url;
        std::chrono::milliseconds timeout;
        Completion completion;
    };

    void fetch(const Url& url, std::chrono::milliseconds timeout, Completion completion) override {
        requests.push_back({url.text(), timeout, std::move(completion)});
    }

    // Needs at least one earlier fetch, since back() on an empty vector is undefined. A body of
    // nullopt stands for a failed fetch.
    void answerLast(std::optional<std::string> body) {
        requests.back().completion(std::move(body));
    }

    std::vector<Request> requests;
};

class FakeUpdater : public SoftwareUpdater {
  public:
    void checkForUpdates() override { ++checks; }
    int checks = 0;
};

// The tests need the running version to lie between 0.1 (1) and 99.0.0 (9900). Then the flag alone
// decides whether this release is compulsory or optional.
DesktopUpdateManifest releaseAfterThisOne(bool mandatory) {
    return {.latestVersion = "99.0.0",
            .latestBuild = "9900",
            .minimumVersion = "0.1",
            .minimumBuild = "1",
            .mandatory = mandatory,
            .downloadUrl = "https://downloads.example.com/Quendra-99.tar.gz",
            .releaseNotes = "Faster meetings."};
}

// The flag stays false while the minimum rises to the latest release, 99.0.0 (9900), so only the
// minimum can make this update compulsory.
DesktopUpdateManifest belowMinimum() {
    auto manifest = releaseAfterThisOne(false);
    manifest.minimumVersion = "99.0.0";
    manifest.minimumBuild = "9900";
    return manifest;
}

class UpdateManagerTest : public ::testing::Test {
  protected:
    // The members are already built when this body runs, so manager can be used here. The
    // callbacks capture the fixture and must not be called after it is gone.
    UpdateManagerTest() {
        manager->isMeetingRecordingActive = [this] { return recording; };
        // A manifest means the screen is to be shown, nullopt that it is to be hidden. Both are
        // stored, so the size of shown counts the calls and not just the visible screens.
        manager->onMandatoryUpdateChanged = [this](const std::optional<DesktopUpdateManifest>& m) {
            shown.push_back(m);
        };
        manager->onOpenURL = [this](const Url& url) { opened.push_back(url.text()); };
    }

    // The check is forced because tests call this repeatedly at the same time point, where the
    // half-hour interval would hold back an unforced one. Encoding the manifest sends it through
    // the manager's own reading of the body.
    void fetchAndAnswer(const DesktopUpdateManifest& manifest) {
        manager->checkMandatoryManifest(true, start);
        fetcher->answerLast(manifest.encode());
    }

    // Must stay declared before manager, whose initialiser uses it: members are initialised in
    // order of declaration.
    std::shared_ptr<FakeManifestFetcher> fetcher = std::make_shared<FakeManifestFetcher>();
    std::shared_ptr<UpdateManager> manager = std::make_shared<UpdateManager>(fetcher);
    bool recording = false;
    std::vector<std::optional<DesktopUpdateManifest>> shown;
    std::vector<std::string> opened;
    // Far enough above zero that a test can step back an hour: 100,000 s less 3,600 s is still a
    // positive time.
    const UpdateManager::TimePoint start = UpdateManager::TimePoint{} + 100'000s;
};

TEST_F(UpdateManagerTest, UnforcedChecksFetchAtMostOncePerHalfHourAndForcedOnesAlways) {
    manager->checkMandatoryManifest(false, start);
    // One second short of the 1800 s interval, so this check sends no request.
    manager->checkMandatoryManifest(false, start + 1799s);
    ASSERT_EQ(fetcher->requests.size(), 1u);
    EXPECT_EQ(fetcher->requests[0].url, AppConfig::updateManifestURL().text());
    EXPECT_EQ(fetcher->requests[0].timeout, 12s);

    manager->checkMandatoryManifest(true, start + 1799s);
    EXPECT_EQ(fetcher->requests.size(), 2u);
    // The interval runs from the last fetch, forced or not.
    manager->checkMandatoryManifest(false, start + 1799s + 1799s);
    // Only 1799 s have passed since the forced fetch, but 3598 s since the first one. A forced
    // fetch that left the interval alone would let a third request through here.
    EXPECT_EQ(fetcher->requests.size(), 2u);
    manager->checkMandatoryManifest(false, start + 1799s + 1800s);
    EXPECT_EQ(fetcher->requests.size(), 3u);
}

TEST_F(UpdateManagerTest, AFailedFetchStillCountsAsTheLastCheck) {
    manager->checkMandatoryManifest(false, start);
    fetcher->answerLast(std::nullopt);
    // The failure came back at once, yet 60 s is still within the interval, so an unreachable
    // server is not asked again at every check.
    manager->checkMandatoryManifest(false, start + 60s);
    EXPECT_EQ(fetcher->requests.size(), 1u);
    EXPECT_EQ(manager->lastManifestCheckDate(), start);
}

TEST_F(UpdateManagerTest, AClockSetBackDoesNotHoldChecksOff) {
    manager->checkMandatoryManifest(false, start);
    // The elapsed time is -3600 s, which is less than 1800 s. A bare comparison would hold checks
    // off until the clock had caught up again.
    manager->checkMandatoryManifest(false, start - 3600s);
    EXPECT_EQ(fetcher->requests.size(), 2u);
}

TEST_F(UpdateManagerTest, FetchFailuresAndUnreadableManifestsChangeNothingShown) {
    fetchAndAnswer(releaseAfterThisOne(true));
    ASSERT_EQ(shown.size(), 1u);
    // In turn: no body at all, JSON that breaks off, a text where mandatory needs a boolean, and
    // an empty body. None may count as a decision, because that could take down a compulsory
    // screen.
    for (const std::optional<std::string>& body :
         {std::optional<std::string>{}, std::optional<std::string>{"{\"latestVersion\": "},
          std::optional<std::string>{"{\"mandatory\": \"yes\"}"}, std::optional<std::string>{""}}) {
        manager->checkMandatoryManifest(true, start);
        fetcher->answerLast(body);
    }
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(manager->pendingMandatoryManifest(), releaseAfterThisOne(true));
}

TEST_F(UpdateManagerTest, MandatoryAndBelowMinimumShowTheScreenOtherDecisionsHideIt) {
    fetchAndAnswer(releaseAfterThisOne(true));
    fetchAndAnswer(releaseAfterThisOne(false));
    fetchAndAnswer(belowMinimum());
    // The flag is set, but the latest release is the running one, so being up to date wins and the
    // screen is hidden.
    auto upToDate = releaseAfterThisOne(true);
    upToDate.latestVersion = AppConfig::version();
    upToDate.latestBuild = AppConfig::buildNumber();
    fetchAndAnswer(upToDate);

    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], releaseAfterThisOne(true));
    EXPECT_EQ(shown[1], std::nullopt);
    EXPECT_EQ(shown[2], belowMinimum());
    EXPECT_EQ(shown[3], std::nullopt);
    EXPECT_EQ(manager->pendingMandatoryManifest(), std::nullopt);
}

TEST_F(UpdateManagerTest, AMandatoryReleaseWaitsForTheRecordingToEnd) {
    recording = true;
    fetchAndAnswer(releaseAfterThisOne(true));
    EXPECT_TRUE(shown.empty());
    // The manifest is pending although nothing is shown yet. That lets the end of the recording
    // bring up the screen without another fetch.
    EXPECT_EQ(manager->pendingMandatoryManifest(), releaseAfterThisOne(true));

    manager->notifyMeetingRecordingEnded();  // still recording: a pause, say
    EXPECT_TRUE(shown.empty());

    recording = false;
    manager->notifyMeetingRecordingEnded();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], releaseAfterThisOne(true));
}

TEST_F(UpdateManagerTest, ANonMandatoryAnswerHidesTheScreenEvenDuringARecording) {
    fetchAndAnswer(releaseAfterThisOne(true));
    recording = true;
    fetchAndAnswer(releaseAfterThisOne(false));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], std::nullopt);
    recording = false;
    // The second answer withdrew the first manifest, so the end of the recording must not bring
    // its screen back.
    manager->notifyMeetingRecordingEnded();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(UpdateManagerTest, APostponedRelaunchRunsOnceWhenTheRecordingEndsBeforeAnyScreen) {
    int relaunches = 0;
    // Without a recording the answer is false and the callback is not run: relaunching is left to
    // the caller.
    EXPECT_FALSE(manager->shouldPostponeRelaunch([&] { ++relaunches; }));

    recording = true;
    // The steps 1, 10 and 100 differ so that the total tells which callbacks ran. A final 100
    // means only the last one did, and only once.
    EXPECT_TRUE(manager->shouldPostponeRelaunch([&] { relaunches += 10; }));
    // A later request replaces the earlier one.
    EXPECT_TRUE(manager->shouldPostponeRelaunch([&] { relaunches += 100; }));
    fetchAndAnswer(releaseAfterThisOne(true));
    manager->notifyMeetingRecordingEnded();
    EXPECT_EQ(relaunches, 0);

    recording = false;
    manager->notifyMeetingRecordingEnded();
    EXPECT_EQ(relaunches, 100);
    // The relaunch goes first and the screen is left out of this call. The manifest stays pending,
    // so the next notification shows it, while the relaunch, already dropped, does not run again.
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(manager->hasPostponedRelaunch());
    manager->notifyMeetingRecordingEnded();
    EXPECT_EQ(relaunches, 100);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(UpdateManagerTest, OnlyUserChecksRunDuringARecording) {
    using Kind = SoftwareUpdaterDelegate::CheckKind;
    // An answer of nullopt lets the check go ahead; an error refuses it and carries the reason.
    for (const auto kind : {Kind::userInitiated, Kind::background, Kind::informationOnly}) {
        EXPECT_EQ(manager->mayPerformUpdateCheck(kind), std::nullopt);
    }
    recording = true;
    EXPECT_EQ(manager->mayPerformUpdateCheck(Kind::userInitiated), std::nullopt);
    const UpdaterError refusal{AppConfig::updaterErrorDomain(), 1,
                               "Deferred update check while a client meeting is being recorded."};
    EXPECT_EQ(manager->mayPerformUpdateCheck(Kind::background), refusal);
    EXPECT_EQ(manager->mayPerformUpdateCheck(Kind::informationOnly), refusal);
}

TEST_F(UpdateManagerTest, UpdateNowAsksTheUpdaterOrOpensTheManualDownload) {
    manager->requestUpdateNow();
    fetchAndAnswer(releaseAfterThisOne(true));
    manager->requestUpdateNow();
    // With no updater set, the first request comes before any manifest and opens the general
    // downloads page. The second finds a pending manifest and opens its own download address.
    EXPECT_EQ(opened, (std::vector<std::string>{AppConfig::updateDownloadsPageURL().text(),
                                                releaseAfterThisOne(true).downloadUrl}));

    auto updater = std::make_shared<FakeUpdater>();
    manager->setUpdaterController(updater);
    manager->requestUpdateNow();
    manager->requestUpdateNow();
    EXPECT_EQ(updater->checks, 2);
    // Once an updater is set it takes the requests alone, so opened keeps just the two addresses
    // from before.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(UpdateManagerTest, ManualDownloadOpensOnlyWebAddressesFromTheManifest) {
    const std::string downloadsPage = AppConfig::updateDownloadsPageURL().text();
    // Both http and https pass, with a port as well. Text that is no URL and other schemes fall
    // back to the downloads page, since a manifest's address should lead to a web page or download
    // and not to a local file or script.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://downloads.example.com/q.tar.gz", "https://downloads.example.com/q.tar.gz"},
        {"http://127.0.0.1:8470/mac/downloads/q.tar.gz",
         "http://127.0.0.1:8470/mac/downloads/q.tar.gz"},
        {"not a url", downloadsPage},
        {"", downloadsPage},
        {"file:///etc/passwd", downloadsPage},
        {"javascript:alert(1)", downloadsPage},
    };
    for (const auto& [downloadUrl, expected] : cases) {
        auto manifest = releaseAfterThisOne(true);
        manifest.downloadUrl = downloadUrl;
        EXPECT_EQ(UpdateManager::manualDownloadURL(manifest).text(), expected) << downloadUrl;
    }
    EXPECT_EQ(UpdateManager::manualDownloadURL(std::nullopt).text(), downloadsPage);
}

TEST_F(UpdateManagerTest, AnAnswerArrivingAfterTheManagerIsGoneIsIgnored) {
    manager->checkMandatoryManifest(true, start);
    // Copied out so that the answer can still be sent after the manager has been released.
    auto completion = fetcher->requests.back().completion;
    manager.reset();
    // The completion must neither keep the manager alive nor touch it once it is gone. The fixture
    // still exists, so a manager kept alive would add this mandatory manifest to shown and fail
    // the test.
    completion(releaseAfterThisOne(true).encode());
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace quendra
