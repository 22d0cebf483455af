// The updater and the manifest check against the real demo server: the appcast and bundle
// it serves, its failure switches, and a bundle folder the test installs in a temporary
// folder. The installed bundle must change only for a good, signed, complete release.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/configuration/build_config.hpp"
#include "core/updates/update_manager.hpp"
#include "platform/updates/app_bundle.hpp"
#include "platform/updates/appcast_reader.hpp"
#include "platform/updates/bundle_updater.hpp"
#include "platform/updates/update_manifest_fetcher.hpp"
#include "platform/updates/update_signature.hpp"
#include "support/demo_server_process.hpp"
#include "support/http_client.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::DemoServerProcess;
using test::TempDir;

// Creates the missing parent folders first, since opening a stream does not. The temporary stream
// closes at the end of its statement, so the text is on disk before the permissions change.
void writeText(const fs::path& file, const std::string& text, bool executable = false) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    if (executable) fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A bundle folder as the bundle target lays it out, with a program that only says which
// release it is.
void makeBundle(const fs::path& root, const std::string& version, const std::string& build,
                const std::string& appId = std::string(build_config::appId)) {
    writeText(root / "bundle-info.json", "{\"appId\": \"" + appId + "\", \"version\": \"" +
                                             version + "\", \"build\": \"" + build + "\"}\n");
    // The launcher finds the program relative to its own path, so the folder can be moved or
    // unpacked elsewhere and still run.
    writeText(root / "quendra-desktop",
              "#!/bin/sh\nexec \"$(dirname \"$0\")/bin/quendra-desktop\"\n", true);
    writeText(root / "bin" / "quendra-desktop", "#!/bin/sh\necho " + version + "\n", true);
}

// With -C on the parent, the archive holds one top-level folder named like `folder`, for example
// Quendra/bin/quendra-desktop, and no path of the test's temporary folder. The single quotes let
// paths contain spaces but not a quote.
fs::path packBundle(const fs::path& folder, const fs::path& archive) {
    const std::string command = "tar -czf '" + archive.string() + "' -C '" +
                                folder.parent_path().string() + "' '" + folder.filename().string() +
                                "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return archive;
}

// Runs the main context until `done` or a minute has passed (a hang is a failure, not a
// measured time).
void runUntil(const std::function<bool()>& done) {
    // The monotonic clock counts microseconds and does not jump when the system time is set.
    const auto giveUp = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < giveUp) g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(done()) << "no answer within a minute";
}

// What the installed folder holds, to tell that a failed update left it alone.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keyed by path relative to root, so two folders in different places compare equal when their
    // files have the same names and contents. Permissions and empty folders are not compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root)] = readText(entry.path());
    }
    return files;
}

// Holds an installed 1.0.0 bundle, a packed 1.1.0 release, and the server and updater between
// them. A test calls startServer() first, because makeUpdater() needs its address and public key,
// then checkNow(). Outcomes and relaunches are recorded in vectors instead of being acted on, so
// the test process is not restarted.
class BundleUpdaterTest : public ::testing::Test {
  protected:
    BundleUpdaterTest() {
        makeBundle(installedRoot(), "1.0.0", "1");
        makeBundle(work_.path() / "release" / "Quendra", "1.1.0", "2");
        packBundle(work_.path() / "release" / "Quendra", releaseArchive());
        // The hook reads recording_ each time it is called, so a test can start or end a recording
        // by flipping the flag after the updater exists.
        manager_->isMeetingRecordingActive = [this] { return recording_; };
    }

    // The bundle has a parent folder to itself, away from the release and its archive, so whatever
    // an update leaves beside it can be found by listing that parent.
    fs::path installedRoot() const { return work_.path() / "data" / "bundle"; }
    fs::path releaseArchive() const { return work_.path() / "Quendra-1.1.0-2.tar.gz"; }

    // Serves releaseArchive() unless another bundle is given. Calling it again replaces the
    // server, so updaters made earlier still point at the old address.
    void startServer(std::vector<std::string> switches, const fs::path& bundle = {}) {
        std::vector<std::string> args = {
            "--installed-version", "1.0.0",
            "--installed-build",   "1",
            "--update-bundle",     (bundle.empty() ? releaseArchive() : bundle).string()};
        // Each value becomes its own pair of arguments: update=optional turns into --switch
        // update=optional.
        for (const auto& value : switches) args.insert(args.end(), {"--switch", value});
        // The new server starts before the old one is stopped; both can run because each picks a
        // free port.
        server_ = std::make_unique<DemoServerProcess>(args);
        // The key has to be read again for each server and before makeUpdater(), which copies it
        // into the updater's settings.
        const auto key = nlohmann::json::parse(
            http_.fetch(server_->url(test::appHost, "/__demo/update-public-key")).body);
        publicKey_ = key["publicKey"];
    }

    // Reads the installed folder anew, so the updater starts from the release that is on disk at
    // this moment. The short timeout of one test case replaces the 12 s default.
    std::shared_ptr<BundleUpdater> makeUpdater(std::chrono::milliseconds appcastTimeout = 12s) {
        auto bundle = AppBundle::at(installedRoot());
        EXPECT_TRUE(bundle);
        auto updater = BundleUpdater::create(
            {.bundle = *bundle,
             .appcastURL = *Url::parse(server_->url(test::appHost, "/mac/appcast.xml")),
             .publicKey = publicKey_,
             .appcastTimeout = appcastTimeout},
            manager_);
        updater->onCheckFinished = [this](BundleUpdater::Outcome outcome) {
            outcomes_.push_back(outcome);
        };
        updater->onRelaunch = [this](const fs::path& launcher) { relaunches_.push_back(launcher); };
        return updater;
    }

    BundleUpdater::Outcome checkNow(BundleUpdater& updater) {
        // The count is taken before the check starts, so an outcome reported during the call
        // itself is noticed as well as one that arrives later through the main context.
        const auto before = outcomes_.size();
        updater.checkForUpdates();
        runUntil([&] { return outcomes_.size() > before; });
        return outcomes_.back();
    }

    // Counts requests in the server's log, so a second download shows up even when the installed
    // files end up the same.
    int bundleDownloads() const {
        const auto entries = server_->logEntries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
            return test::textField(entry, "path") == "/mac/downloads/Quendra-update.tar.gz";
        }));
    }

    // Nothing but the bundle is left beside it: no download, no half-unpacked folder.
    void expectNothingBesideTheBundle() {
        // directory_iterator also lists names that begin with a dot, so a hidden temporary folder
        // would fail the comparison too.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(installedRoot().parent_path())) {
            names.push_back(entry.path().filename());
        }
        EXPECT_EQ(names, std::vector<std::string>{"bundle"});
    }

    // Members are destroyed in reverse order, so the server stops before the folder that holds its
    // archive is removed.
    TempDir work_;
    test::HttpClient http_;
    std::unique_ptr<DemoServerProcess> server_;
    std::string publicKey_;
    bool recording_ = false;
    std::shared_ptr<UpdateManager> manager_ =
        std::make_shared<UpdateManager>(std::make_shared<UpdateManifestFetcher>());
    std::vector<BundleUpdater::Outcome> outcomes_;
    std::vector<fs::path> relaunches_;
};

TEST_F(BundleUpdaterTest, AGoodReleaseReplacesTheBundleAndRelaunchesIntoIt) {
    startServer({"update=optional"});
    auto updater = makeUpdater();
    EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::installed);

    // The whole folder is compared, so a file left over from 1.0.0 would fail as much as one
    // missing from 1.1.0.
    EXPECT_EQ(snapshot(installedRoot()), snapshot(work_.path() / "release" / "Quendra"));
    ASSERT_EQ(relaunches_.size(), 1u);
    EXPECT_EQ(relaunches_[0], installedRoot() / "quendra-desktop");
    expectNothingBesideTheBundle();

    // The folder now holds the newest release, which is not fetched again.
    EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::installed);
    // The second check reports installed as well, so the log is what shows that it downloaded
    // nothing.
    EXPECT_EQ(bundleDownloads(), 1);
}

TEST_F(BundleUpdaterTest, TheRelaunchWaitsForTheRecordingToEnd) {
    startServer({"update=optional"});
    auto updater = makeUpdater();
    recording_ = true;
    EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::installed);
    // The recording holds back the relaunch, not the installation: the new release is already on
    // disk.
    EXPECT_EQ(AppBundle::at(installedRoot())->version(), "1.1.0");
    EXPECT_TRUE(relaunches_.empty());

    // The notification alone is not enough. While the hook still reports a recording, the relaunch
    // stays pending, and the next notification after the flag is cleared releases it.
    manager_->notifyMeetingRecordingEnded();
    EXPECT_TRUE(relaunches_.empty());
    recording_ = false;
    manager_->notifyMeetingRecordingEnded();
    EXPECT_EQ(relaunches_, std::vector<fs::path>{installedRoot() / "quendra-desktop"});
}

TEST_F(BundleUpdaterTest, BackgroundChecksWaitForTheRecordingAndInstallWithoutRelaunching) {
    startServer({"update=optional"});
    auto updater = makeUpdater();
    recording_ = true;
    updater->checkInBackground();
    // No main context has run since the call, so the refusal must be reported before
    // checkInBackground() returns.
    ASSERT_EQ(outcomes_, std::vector{BundleUpdater::Outcome::refused});
    EXPECT_FALSE(server_->logEntryFor("/mac/appcast.xml"));

    recording_ = false;
    updater->checkInBackground();
    // The refusal was the first outcome, so the second is this check's answer.
    runUntil([&] { return outcomes_.size() == 2; });
    EXPECT_EQ(outcomes_[1], BundleUpdater::Outcome::installed);
    EXPECT_EQ(AppBundle::at(installedRoot())->version(), "1.1.0");
    EXPECT_TRUE(relaunches_.empty());

    // This process still runs the old release: later background checks leave it be, and
    // the next check the Adviser asks for restarts into the release already on disk.
    updater->checkInBackground();
    runUntil([&] { return outcomes_.size() == 3; });
    EXPECT_TRUE(relaunches_.empty());
    EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::installed);
    EXPECT_EQ(relaunches_, std::vector<fs::path>{installedRoot() / "quendra-desktop"});
    // One download serves all the checks in this test, including the one that relaunches.
    EXPECT_EQ(bundleDownloads(), 1);
}

TEST_F(BundleUpdaterTest, UnusableAnswersLeaveTheInstalledBundleUntouched) {
    // Taken once before the loop, so each case is compared with the original bundle and not with
    // what the case before it left.
    const auto installed = snapshot(installedRoot());
    struct Case {
        std::vector<std::string> switches;
        // Just the delay case overrides this: its server waits 5000 ms while the updater gives up
        // after 500 ms.
        std::chrono::milliseconds appcastTimeout = 12s;
    };
    const std::vector<Case> cases = {
        {{"update=optional", "updateBundle=bad-signature"}},
        {{"update=optional", "updateBundle=wrong-length"}},
        {{"update=malformed"}},
        {{"update=500"}},
        {{"update=optional", "updateDelayMs=5000"}, 500ms},
    };
    for (const auto& [switches, timeout] : cases) {
        // The last switch is the one that tells the cases apart, so it names the case in a failure
        // message.
        SCOPED_TRACE(switches.back());
        startServer(switches);
        auto updater = makeUpdater(timeout);
        EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::failed);
        EXPECT_EQ(snapshot(installedRoot()), installed);
        EXPECT_TRUE(relaunches_.empty());
        expectNothingBesideTheBundle();
    }
}

// The server signs whichever archive it is given, so the signature holds in these cases and the
// refusal has to come from looking at the contents.
TEST_F(BundleUpdaterTest, ASignedDownloadThatIsNoCompleteBundleOfTheOfferedReleaseIsRefused) {
    const auto installed = snapshot(installedRoot());
    struct Case {
        std::string name;
        // A function rather than a path, so that each archive is built inside the loop and a
        // failing tar is reported under its case's name.
        std::function<fs::path()> makeArchive;
    };
    const std::vector<Case> cases = {
        {"not an archive",
         [&] {
             writeText(work_.path() / "plain.tar.gz", "just text");
             return work_.path() / "plain.tar.gz";
         }},
        {"an older release than the appcast says",
         [&] {
             makeBundle(work_.path() / "old" / "Quendra", "0.9.0", "0");
             return packBundle(work_.path() / "old" / "Quendra", work_.path() / "old.tar.gz");
         }},
        {"another app",
         [&] {
             // Version and build match the good release, so the app id is the one thing that can
             // cause the refusal.
             makeBundle(work_.path() / "other" / "Quendra", "1.1.0", "2", "org.example.Other");
             return packBundle(work_.path() / "other" / "Quendra", work_.path() / "other.tar.gz");
         }},
        {"no program",
         [&] {
             makeBundle(work_.path() / "empty" / "Quendra", "1.1.0", "2");
             // bundle-info.json and the launcher stay in place; what is missing is the program the
             // launcher would start.
             fs::remove(work_.path() / "empty" / "Quendra" / "bin" / "quendra-desktop");
             return packBundle(work_.path() / "empty" / "Quendra", work_.path() / "empty.tar.gz");
         }},
    };
    for (const auto& [name, makeArchive] : cases) {
        SCOPED_TRACE(name);
        startServer({"update=optional"}, makeArchive());
        auto updater = makeUpdater();
        EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::failed);
        EXPECT_EQ(snapshot(installedRoot()), installed);
        expectNothingBesideTheBundle();
    }
}

TEST_F(BundleUpdaterTest, AnUpToDateAppcastOffersNothing) {
    startServer({"update=uptodate"});
    auto updater = makeUpdater();
    EXPECT_EQ(checkNow(*updater), BundleUpdater::Outcome::upToDate);
    // The outcome alone would not show a needless download; the log does.
    EXPECT_FALSE(server_->logEntryFor("/mac/downloads/Quendra-update.tar.gz"));
}

TEST(AppBundle, OnlyACompleteBundleOfThisAppCounts) {
    TempDir dir;
    makeBundle(dir.path() / "good", "1.0.0", "1");
    EXPECT_TRUE(AppBundle::at(dir.path() / "good"));
    makeBundle(dir.path() / "other", "1.0.0", "1", "org.example.Other");
    EXPECT_FALSE(AppBundle::at(dir.path() / "other"));
    // An empty version counts as incomplete, even though the field is present and the JSON is
    // valid.
    makeBundle(dir.path() / "unversioned", "", "1");
    EXPECT_FALSE(AppBundle::at(dir.path() / "unversioned"));
    makeBundle(dir.path() / "no-launcher", "1.0.0", "1");
    // The counterpart of the missing program above: here bin/quendra-desktop exists and the
    // launcher at the top does not.
    fs::remove(dir.path() / "no-launcher" / "quendra-desktop");
    EXPECT_FALSE(AppBundle::at(dir.path() / "no-launcher"));
    writeText(dir.path() / "broken" / "bundle-info.json", "{not json");
    EXPECT_FALSE(AppBundle::at(dir.path() / "broken"));
    // A test executable in a build tree is no bundle, so it would have no updater.
    EXPECT_FALSE(AppBundle::running());
}

TEST(AppcastReader, ReadsEveryCompleteItemUnderAnyPrefixOfTheUpdatesNamespace) {
    const std::string item =
        R"(<item><enclosure url="https://d.example.com/a.tar.gz" length="42" x:version="1.2.0" x:build="12" x:ed25519Signature="c2ln"/></item>)";
    // Of four enclosures one is usable. The second has no signature, the third has a length of -1,
    // and the fourth stands outside an item. They are skipped without spoiling the first, and the
    // prefix x works because it is bound to the updates namespace.
    const auto releases = AppcastReader::read(
        R"(<?xml version="1.0"?><rss xmlns:x="urn:quendra:updates"><channel>)" + item +
        R"(<item><enclosure url="https://d.example.com/b.tar.gz" length="42" x:version="1.3.0" x:build="13"/></item>)"
        R"(<item><enclosure url="https://d.example.com/c.tar.gz" length="-1" x:version="1.4.0" x:build="14" x:ed25519Signature="c2ln"/></item>)"
        R"(<enclosure url="https://d.example.com/d.tar.gz" length="42" x:version="1.5.0" x:build="15" x:ed25519Signature="c2ln"/>)"
        R"(</channel></rss>)");
    ASSERT_TRUE(releases);
    EXPECT_EQ(*releases, (std::vector<AppcastRelease>{
                             {"1.2.0", "12", "https://d.example.com/a.tar.gz", 42, "c2ln"}}));

    // Malformed XML gives no value at all, which differs from a list that is empty. The cases are
    // no text, unclosed elements, plain text and a closing tag that was never opened.
    for (const std::string broken :
         {"", "<rss><channel><item>", "not xml", "<rss></channel></rss>"}) {
        EXPECT_FALSE(AppcastReader::read(broken)) << broken;
    }
}

TEST(UpdateSignature, AcceptsOnlyTheKeysSignatureOfExactlyTheseBytes) {
    TempDir dir;
    writeText(dir.path() / "bundle", "bundle bytes");
    // The server signs the file's bytes and publishes the signature beside its public key, so the
    // test needs no private key.
    DemoServerProcess server({"--update-bundle", (dir.path() / "bundle").string()});
    test::HttpClient http;
    const auto key = nlohmann::json::parse(
        http.fetch(server.url(test::appHost, "/__demo/update-public-key")).body);
    const std::string publicKey = key["publicKey"], signature = key["signature"];

    EXPECT_TRUE(UpdateSignature::verify("bundle bytes", signature, publicKey));
    // One added newline is enough to break the signature.
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes\n", signature, publicKey));
    // The key built into the program is a real one, but not the key this server signed with.
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes", signature, build_config::updatePublicKey));
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes", "", publicKey));
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes", signature, ""));
    // A shortened signature and, below, a lengthened key must give false rather than be padded or
    // cut to fit.
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes", signature.substr(4), publicKey));
    EXPECT_FALSE(UpdateSignature::verify("bundle bytes", signature, publicKey + "AAAA"));
}

TEST(UpdateSignature, TheDemoTestKeySignsWhatADemoBuildAccepts) {
    if (build_config::profile != "demo") GTEST_SKIP() << "a production build has its own key";
    // Started with the test signing key, the server must publish the very public key that a demo
    // build has compiled in.
    DemoServerProcess server({"--update-signing-key", QUENDRA_DEMO_TEST_SIGNING_KEY});
    test::HttpClient http;
    const auto key = nlohmann::json::parse(
        http.fetch(server.url(test::appHost, "/__demo/update-public-key")).body);
    EXPECT_EQ(key["publicKey"], build_config::updatePublicKey);
}

class UpdateManifestFetcherTest : public ::testing::Test {
  protected:
    // Each call has its own server and fetcher. The callback writes to locals by reference, so the
    // function waits for the answer before it returns.
    std::optional<std::string> fetch(std::vector<std::string> switches,
                                     std::chrono::milliseconds timeout = 12s) {
        std::vector<std::string> args;
        for (const auto& value : switches) args.insert(args.end(), {"--switch", value});
        DemoServerProcess server(args);
        UpdateManifestFetcher fetcher;
        bool done = false;
        std::optional<std::string> body;
        fetcher.fetch(*Url::parse(server.url(test::appHost, "/mac/version.json")), timeout,
                      [&](std::optional<std::string> answer) {
                          EXPECT_FALSE(done) << "completed twice";
                          done = true;
                          body = std::move(answer);
                      });
        // The answer must come through the main context, not from inside fetch(), so callers can
        // finish their own setup first.
        EXPECT_FALSE(done) << "completed before returning";
        runUntil([&] { return done; });
        // The log has to be read here, because the server's folder goes away with it at the end of
        // this function.
        if (auto entry = server.logEntryFor("/mac/version.json")) lastRequest = *entry;
        return body;
    }

    nlohmann::json lastRequest;
};

TEST_F(UpdateManifestFetcherTest, AnswersTheManifestOfA2xxAnswerAndNothingForFailures) {
    const auto mandatory = fetch({"update=mandatory"});
    ASSERT_TRUE(mandatory);
    const auto manifest = DesktopUpdateManifest::decode(*mandatory);
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->mandatory);

    EXPECT_FALSE(fetch({"update=500"}));
    // The server holds its answer for 5000 ms, far past the 300 ms limit, so this is a timeout
    // rather than a refused answer.
    EXPECT_FALSE(fetch({"update=mandatory", "updateDelayMs=5000"}, 300ms));
    // Broken JSON arrives as it is; the manager's decoding drops it.
    const auto malformed = fetch({"update=malformed"});
    ASSERT_TRUE(malformed);
    EXPECT_FALSE(DesktopUpdateManifest::decode(*malformed));
}

TEST_F(UpdateManifestFetcherTest, AnUnreachableHostIsASilentFailure) {
    UpdateManifestFetcher fetcher;
    bool done = false;
    // Starts with a value, so an empty body at the end proves that the callback delivered the
    // failure.
    std::optional<std::string> body = "unset";
    // The test counts on nothing listening on this loopback port, so the connection itself fails
    // and no HTTP status is involved.
    fetcher.fetch(*Url::parse("http://127.0.0.1:9/mac/version.json"), 12s,
                  [&](std::optional<std::string> answer) {
                      done = true;
                      body = std::move(answer);
                  });
    runUntil([&] { return done; });
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace quendra
