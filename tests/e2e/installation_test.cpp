// The app as users install it: the Debian package unpacked into a private root, and the
// per-user bundle installed into the test's HOME by its own install.sh, started from its
// launcher and updated from the demo's appcast.

#include <glib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "core/base/unicode_text.hpp"
#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/http_client.hpp"

namespace quendra::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* appId = QUENDRA_APP_ID;

struct CommandResult {
    bool succeeded = false;
    std::string output;  // standard output and error
};

// Runs a program to its end, with this environment or the test's own.
CommandResult run(const std::vector<std::string>& argv,
                  const ChildProcess::Environment& environment = {}) {
    std::vector<gchar*> args;
    for (const auto& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> assignments;
    for (const auto& [name, value] : environment) assignments.push_back(name + "=" + value);
    std::vector<gchar*> envp;
    for (auto& assignment : assignments) envp.push_back(assignment.data());
    envp.push_back(nullptr);

    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    CommandResult result;
    if (!g_spawn_sync(nullptr, args.data(), environment.empty() ? nullptr : envp.data(),
                      G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, &error)) {
        result.output = error->message;
        g_error_free(error);
        return result;
    }
    result.succeeded = g_spawn_check_wait_status(status, nullptr);
    result.output = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    return result;
}

std::string fileText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Which file a path names, so that a replaced program is told from the one it replaced
// even at the same path; /proc/<pid>/exe gives the one a process runs.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

fs::path programOf(pid_t pid) {
    return fs::path("/proc") / std::to_string(pid) / "exe";
}

void expectInstalled(const fs::path& root, const std::vector<std::string>& files) {
    for (const auto& file : files) EXPECT_TRUE(fs::exists(root / file)) << "missing: " << file;
}

// The desktop's and the software centre's own validators accept what a user's desktop reads.
void expectDesktopFilesValid(const fs::path& desktopFile, const fs::path& metainfo) {
    const auto desktop = run({"desktop-file-validate", desktopFile.string()});
    EXPECT_TRUE(desktop.succeeded) << desktop.output;
    const auto appstream = run({"appstreamcli", "validate", "--no-net", metainfo.string()});
    EXPECT_TRUE(appstream.succeeded) << appstream.output;
}

std::optional<std::string> desktopEntry(const fs::path& desktopFile, const std::string& key) {
    std::ifstream stream(desktopFile);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

class DebianPackageTest : public DesktopE2eTest {
  protected:
    // Packs the build tree the way a release is packed and unpacks the package as dpkg
    // would lay it out, into a folder of the test's own.
    fs::path buildAndUnpack() {
        const fs::path out = work_.path() / "out";
        const auto packed = run({QUENDRA_CPACK, "-G", "DEB", "-B", out.string(), "--config",
                                 std::string(QUENDRA_BUILD_DIR) + "/CPackConfig.cmake"});
        EXPECT_TRUE(packed.succeeded) << packed.output;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().extension() == ".deb") package_ = entry.path();
        }
        EXPECT_FALSE(package_.empty()) << "cpack wrote no .deb:\n" << packed.output;
        const fs::path root = work_.path() / "root";
        const auto unpacked = run({"dpkg-deb", "--extract", package_.string(), root.string()});
        EXPECT_TRUE(unpacked.succeeded) << unpacked.output;
        return root;
    }
    std::string control(const std::string& field) {
        return run({"dpkg-deb", "--field", package_.string(), field}).output;
    }

    TempDir work_;
    fs::path package_;
};

TEST_F(DebianPackageTest, InstallsWhatTheDesktopNeedsAndItsProgramOpensTheDemo) {
    if (std::string_view(QUENDRA_INSTALL_PREFIX) != "/usr") {
        GTEST_SKIP() << "this build installs under " << QUENDRA_INSTALL_PREFIX
                     << "; a package build is configured with -DCMAKE_INSTALL_PREFIX=/usr";
    }
    const fs::path root = buildAndUnpack();
    ASSERT_FALSE(package_.empty());
    const std::string id = appId;
    expectInstalled(root, {"usr/bin/quendra-desktop", "usr/share/quendra-desktop/assets",
                           "usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
                           "usr/share/icons/hicolor/symbolic/apps/" + id + "-symbolic.svg"});
    const fs::path desktopFile = root / "usr/share/applications" / (id + ".desktop");
    expectDesktopFilesValid(desktopFile, root / "usr/share/metainfo" / (id + ".metainfo.xml"));
    // The desktop starts the program by the name the package puts on the PATH.
    EXPECT_TRUE(fs::exists(root / "usr/bin" / desktopEntry(desktopFile, "Exec").value_or("")));
    EXPECT_EQ(desktopEntry(desktopFile, "Icon"), id);

    // Where polkit and PAM look, and in the form they read.
    const fs::path policy = root / "usr/share/polkit-1/actions" / (id + ".policy");
    const auto policyCheck = run({"xmllint", "--noout", "--dtdvalid",
                                  "/usr/share/polkit-1/policyconfig-1.dtd", policy.string()});
    EXPECT_TRUE(policyCheck.succeeded) << policyCheck.output;
    EXPECT_NE(fileText(policy).find("<action id=\"" + id + ".unlock\">"), std::string::npos);
    const std::string pam = fileText(root / "etc/pam.d" / unicode_text::lowercased(id));
    EXPECT_NE(pam.find("@include common-auth"), std::string::npos) << pam;

    EXPECT_NE(control("Depends").find("pocketsphinx-en-us"), std::string::npos);
    EXPECT_NE(control("Depends").find("libwebkitgtk-6.0"), std::string::npos)
        << "the libraries the program links are not named";

    appProgram_ = root / "usr/bin/quendra-desktop";
    launchApp();
}

// The build's bundle, with its description saying it is the next release the demo offers.
// Run from it, the program is that release, the same program in a bundle of another version.
fs::path nextReleaseArchive() {
    static TempDir folder;
    static const fs::path archive = [] {
        const fs::path unpackedRoot = folder.path() / "Quendra";
        const auto unpacked =
            run({"tar", "-xzf", QUENDRA_BUNDLE_ARCHIVE, "-C", folder.path().string()});
        EXPECT_TRUE(unpacked.succeeded) << unpacked.output;
        auto info = nlohmann::json::parse(fileText(unpackedRoot / "bundle-info.json"));
        info["version"] = QUENDRA_NEXT_VERSION;
        info["build"] = std::to_string(std::stoi(info["build"].get<std::string>()) + 1);
        std::ofstream(unpackedRoot / "bundle-info.json") << info.dump();
        const fs::path packed = folder.path() / "next.tar.gz";
        const auto tarred =
            run({"tar", "-czf", packed.string(), "-C", folder.path().string(), "Quendra"});
        EXPECT_TRUE(tarred.succeeded) << tarred.output;
        return packed;
    }();
    return archive;
}

class SelfUpdatingBundleTest : public DesktopE2eTest {
  protected:
    // The demo offers the next release, signed with the key this build trusts, once a test
    // says there is one.
    SelfUpdatingBundleTest()
        : DesktopE2eTest({"--update-bundle", nextReleaseArchive().string(), "--update-signing-key",
                          QUENDRA_DEMO_TEST_SIGNING_KEY, "--switch", "update=uptodate"}) {}

    fs::path dataHome() const { return home_.path() / ".local/share"; }
    fs::path bundle() const { return dataHome() / appId / "bundle"; }
    std::string installedVersion() const {
        const auto info =
            nlohmann::json::parse(fileText(bundle() / "bundle-info.json"), nullptr, false);
        return info.is_object() ? info.value("version", "") : "";
    }

    // Unpacks the build's bundle where a download would be and runs its install.sh as the
    // user, then starts the app from the launcher it installed.
    void installAndLaunch() {
        const fs::path download = home_.path() / "download";
        fs::create_directories(download);
        const auto unpacked = run({"tar", "-xzf", QUENDRA_BUNDLE_ARCHIVE, "-C", download.string()});
        ASSERT_TRUE(unpacked.succeeded) << unpacked.output;
        const auto installed =
            run({"sh", (download / "Quendra/install.sh").string()}, home_.environment());
        ASSERT_TRUE(installed.succeeded) << installed.output;
        ASSERT_EQ(installedVersion(), QUENDRA_VERSION);

        const fs::path launcher = dataHome() / "applications" / (std::string(appId) + ".desktop");
        expectDesktopFilesValid(launcher,
                                dataHome() / "metainfo" / (std::string(appId) + ".metainfo.xml"));
        EXPECT_EQ(desktopEntry(launcher, "Exec"),
                  "\"" + (bundle() / "quendra-desktop").string() + "\"");
        expectInstalled(dataHome(),
                        {"icons/hicolor/scalable/apps/" + std::string(appId) + ".svg",
                         "icons/hicolor/symbolic/apps/" + std::string(appId) + "-symbolic.svg"});

        appProgram_ = bundle() / "quendra-desktop";
        launchApp();
        ASSERT_EQ(fileIdentity(programOf(appPid())), fileIdentity(bundle() / "bin/quendra-desktop"))
            << "the app does not run from its bundle";
    }

    // No download, staging folder or old release is left behind (the browser engine keeps
    // the app's web data in the same folder).
    void expectNothingBesideTheBundle() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(bundle().parent_path())) {
            const std::string name = entry.path().filename();
            if (name.find("bundle") != std::string::npos) names.push_back(name);
        }
        EXPECT_EQ(names, std::vector<std::string>{"bundle"});
    }

    // The launcher replaces the old program in the same process, once it has left the bus.
    void waitForRestartFrom(const std::optional<std::pair<dev_t, ino_t>>& oldProgram) {
        ASSERT_TRUE(eventually("the app running the new release's program", [&] {
            const auto running = fileIdentity(programOf(appPid()));
            return running && running != oldProgram &&
                   running == fileIdentity(bundle() / "bin/quendra-desktop");
        }));
    }

    void setSwitches(const std::string& switches) {
        HttpClient http;
        ASSERT_EQ(http.fetch(demoUrl(appHost, "/__demo/switch?" + switches), "POST").status, 200u);
    }
    void offer(const std::string& switches) {
        setSwitches(switches);
        activateAction("check-for-updates");
    }
};

TEST_F(SelfUpdatingBundleTest, ASignedNewerReleaseReplacesTheBundleAndTheAppRestartsFromIt) {
    ASSERT_NO_FATAL_FAILURE(installAndLaunch());
    const auto oldProgram = fileIdentity(bundle() / "bin/quendra-desktop");
    const int pagesLoaded = appDiagnosticCount("load-finished");

    offer("update=optional");
    ASSERT_TRUE(eventually("the next release in place",
                           [&] { return installedVersion() == QUENDRA_NEXT_VERSION; }));
    ASSERT_NO_FATAL_FAILURE(waitForRestartFrom(oldProgram));
    ASSERT_TRUE(eventually("the start page loaded again",
                           [&] { return appDiagnosticCount("load-finished") > pagesLoaded; }));
    EXPECT_NE(waitForWindow(startPageTitle), 0u);
    EXPECT_EQ(appDiagnosticCount("update-check: installed"), 1);

    // The restarted app knows it is the newest release.
    activateAction("check-for-updates");
    EXPECT_TRUE(eventually("the restarted app to find itself current",
                           [&] { return appDiagnosticCount("update-check: up-to-date") > 0; }));
    expectNothingBesideTheBundle();
}

// A background check installs without restarting; the process keeps running the old
// release, which the mandatory screen then asks the Adviser to leave.
TEST_F(SelfUpdatingBundleTest, AReleaseInstalledInTheBackgroundIsRestartedIntoFromTheMandatoryScreen) {
    // The check at start-up finds the running release may not be used any longer.
    setSwitches("update=mandatory");
    ASSERT_NO_FATAL_FAILURE(installAndLaunch());
    const auto oldProgram = fileIdentity(bundle() / "bin/quendra-desktop");
    // What a background install leaves: the next release's folder swapped in whole.
    const fs::path staged = home_.path() / "staged";
    fs::create_directories(staged);
    const auto unpacked = run({"tar", "-xzf", nextReleaseArchive().string(), "-C", staged.string()});
    ASSERT_TRUE(unpacked.succeeded) << unpacked.output;
    fs::remove_all(bundle());
    fs::rename(staged / "Quendra", bundle());
    ASSERT_EQ(installedVersion(), QUENDRA_NEXT_VERSION);

    ASSERT_TRUE(eventually("the mandatory update screen", [&] {
        return findElement(startPageTitle, "native:UPDATE REQUIRED").has_value();
    }));
    const int pagesLoaded = appDiagnosticCount("load-finished");
    clickElement(startPageTitle, "native:Update & Restart Now");
    ASSERT_NO_FATAL_FAILURE(waitForRestartFrom(oldProgram));
    ASSERT_TRUE(eventually("the start page loaded again",
                           [&] { return appDiagnosticCount("load-finished") > pagesLoaded; }));
    EXPECT_FALSE(received(appHost, "/mac/downloads/Quendra-update.tar.gz"))
        << "the release on disk is not fetched again";

    // Asked again, the restarted app finds nothing newer and says so where the Adviser
    // looks (this test's program only plays the new release, so the screen stays).
    ASSERT_TRUE(eventually("the mandatory update screen again", [&] {
        return findElement(startPageTitle, "native:UPDATE REQUIRED").has_value();
    }));
    activateAction("check-for-updates");
    EXPECT_TRUE(eventually("the answer to the check", [&] {
        return findElement(startPageTitle, "native:Quendra is up to date (version " +
                                               std::string(QUENDRA_NEXT_VERSION) + ").")
            .has_value();
    }));
}

TEST_F(SelfUpdatingBundleTest, AReleaseWithABadSignatureIsDownloadedButNeverInstalled) {
    ASSERT_NO_FATAL_FAILURE(installAndLaunch());
    const auto program = fileIdentity(bundle() / "bin/quendra-desktop");
    const std::string info = fileText(bundle() / "bundle-info.json");

    offer("update=optional&updateBundle=bad-signature");
    ASSERT_TRUE(eventually("the check to fail",
                           [&] { return appDiagnosticCount("update-check: failed") > 0; }));
    EXPECT_TRUE(received(appHost, "/mac/downloads/Quendra-update.tar.gz"));
    EXPECT_EQ(fileText(bundle() / "bundle-info.json"), info);
    EXPECT_EQ(fileIdentity(bundle() / "bin/quendra-desktop"), program);
    EXPECT_EQ(fileIdentity(programOf(appPid())), program) << "the app restarted";
    EXPECT_EQ(appDiagnosticCount("update-check: installed"), 0);
    EXPECT_TRUE(findElement(startPageTitle,
                            "native:Couldn't update Quendra: The download is not signed as a "
                            "release of this app.")
                    .has_value());
    expectNothingBesideTheBundle();
}

}  // namespace
}  // namespace quendra::test
