/*
 * Holds AppConfig's values to the relations between them: names built on the bundle identifier,
 * addresses that share a host, host lists that cover the adviser host. Few of the values are
 * spelled out, so most checks follow a changed build setting without an edit. The last address
 * test moves the configuration to another port through AppConfig::useDemoPort, which changes what
 * later calls return, and so has to move it back before it ends.
 */
#include "core/configuration/app_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/configuration/build_config.hpp"

namespace quendra {
namespace {

TEST(AppConfigTest, NamesAreFormedFromTheApplicationIdentifier) {
    const std::string id(AppConfig::bundleIdentifier());
    // With an empty identifier the names below could still match as bare suffixes such as
    // ".login", so the test stops here.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(AppConfig::keychainService(), id + ".login");
    EXPECT_EQ(AppConfig::networkMonitorQueueLabel(), id + ".network-monitor");
    EXPECT_EQ(AppConfig::micAudioQueueLabel(), id + ".mic-audio");
    EXPECT_EQ(AppConfig::systemAudioQueueLabel(), id + ".sc-audio");
    EXPECT_EQ(AppConfig::updaterErrorDomain(), id + ".updater");
}

TEST(AppConfigTest, VersionComesFromTheProject) {
    EXPECT_EQ(AppConfig::version(), build_config::version);
    EXPECT_FALSE(AppConfig::buildNumber().empty());
}

TEST(AppConfigTest, OriginIsTheAdviserHostWithoutPath) {
    const Url& origin = AppConfig::adviserOrigin();
    EXPECT_EQ(origin.host(), AppConfig::adviserHost());
    EXPECT_TRUE(origin.path().empty());
    EXPECT_TRUE(origin.query().empty());
    // Equal texts mean that nothing follows the host and port, not even a closing slash.
    EXPECT_EQ(origin.text(), origin.origin());
    // Builds with another profile may use a different scheme.
    if (build_config::profile == "production") {
        EXPECT_EQ(origin.scheme(), "https");
    }
}

TEST(AppConfigTest, UpdateAddressesLiveOnTheDownloadsHost) {
    EXPECT_EQ(AppConfig::updateManifestURL().path(), "/mac/version.json");
    EXPECT_EQ(AppConfig::updateAppcastURL().path(), "/mac/appcast.xml");
    EXPECT_TRUE(AppConfig::updateDownloadsPageURL().path().empty());
    EXPECT_EQ(AppConfig::updateManifestURL().origin(), AppConfig::updateDownloadsPageURL().origin());
}

TEST(AppConfigTest, HostListsAreLowerCaseAndCoverTheAdviserHost) {
    for (auto list : {AppConfig::internalHostSuffixes(), AppConfig::oauthPopupHostSuffixes()}) {
        ASSERT_FALSE(list.empty());
        for (std::string_view host : list) {
            EXPECT_FALSE(host.empty());
            // The comparison with the adviser host below is case-sensitive, so a capital letter in
            // a suffix would keep it from matching a lower-case host.
            EXPECT_TRUE(std::none_of(host.begin(), host.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                << host;
        }
    }
    const std::string host(AppConfig::adviserHost());
    const auto internal = AppConfig::internalHostSuffixes();
    EXPECT_TRUE(std::any_of(internal.begin(), internal.end(), [&](std::string_view s) {
        // The added dot makes a suffix match whole labels: "example.com" covers "app.example.com"
        // but not "badexample.com".
        return host == s || host.ends_with("." + std::string(s));
    }));
}

TEST(AppConfigTest, OnlyTheDemoMovesToAnotherPort) {
    // Copies rather than references, so the addresses from before the move are still there to
    // compare with at the end.
    const Url adviser = AppConfig::adviserOrigin();
    const Url api = AppConfig::apiOrigin();
    const Url manifest = AppConfig::updateManifestURL();
    // 0 and 65536 lie just outside the valid port range of 1 to 65535.
    for (int rejected : {0, -1, 65536}) {
        EXPECT_FALSE(AppConfig::useDemoPort(rejected)) << rejected;
    }
    if (build_config::profile != "demo") {
        EXPECT_FALSE(AppConfig::useDemoPort(43123));
    } else {
        ASSERT_TRUE(AppConfig::useDemoPort(43123));
        for (const Url* moved : {&AppConfig::adviserOrigin(), &AppConfig::apiOrigin(),
                                 &AppConfig::updateDownloadsPageURL()}) {
            EXPECT_EQ(moved->port(), 43123) << moved->text();
            EXPECT_TRUE(moved->path().empty()) << moved->text();
        }
        EXPECT_EQ(AppConfig::adviserOrigin().host(), adviser.host());
        EXPECT_EQ(AppConfig::apiOrigin().host(), api.host());
        EXPECT_EQ(AppConfig::updateManifestURL().port(), 43123);
        EXPECT_EQ(AppConfig::updateManifestURL().path(), "/mac/version.json");
        // The way back needs an explicit port in the original address; reading an empty optional
        // would be undefined.
        ASSERT_TRUE(adviser.port().has_value());
        ASSERT_TRUE(AppConfig::useDemoPort(*adviser.port()));
    }
    // Reached by both branches: refused ports must have changed nothing, and the demo must be back
    // where it began.
    EXPECT_EQ(AppConfig::adviserOrigin(), adviser);
    EXPECT_EQ(AppConfig::apiOrigin(), api);
    EXPECT_EQ(AppConfig::updateManifestURL(), manifest);
}

TEST(AppConfigTest, PaletteKeepsItsExactValues) {
    constexpr auto primary = AppConfig::BrandColors::primaryHex;
    // Reads the bytes from high to low: 161, 158 and 149 are 0xA1, 0x9E and 0x95, so the low 24
    // bits are 0xA19E95.
    EXPECT_EQ((primary >> 16) & 0xFF, 161u);
    EXPECT_EQ((primary >> 8) & 0xFF, 158u);
    EXPECT_EQ(primary & 0xFF, 149u);
    EXPECT_EQ(AppConfig::BrandColors::errorHex, 0xCF5F47u);
}

}  // namespace
}  // namespace quendra
