/*
 * Runs AppSettings over an in-memory store, so that a test can work on both sides of a setting.
 * Some tests write through a setter and look at the raw JSON; others put raw JSON in by hand and
 * see what the getter makes of it. Together they fix how missing, mistyped and foreign values are
 * read. The last test needs no store and covers the conversions of the auto-lock policy.
 */
#include "core/configuration/app_settings.hpp"

#include <gtest/gtest.h>

#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    // Declared before the settings because members are built in this order and the settings are
    // constructed from the store. GoogleTest makes a new fixture for each test, so no value
    // carries over.
    MemoryKeyValueStore store;
    AppSettings settings{store};
};

TEST_F(AppSettingsTest, FreshStoreReadsTheDefaults) {
    // The defaults differ between the switches, so a missing key cannot simply be read as false.
    EXPECT_TRUE(settings.touchIDLockEnabled());
    EXPECT_EQ(settings.autoLockPolicy(), AutoLockPolicy::onReopenAndWake);
    EXPECT_TRUE(settings.autoPromptQuickSignIn());
    EXPECT_FALSE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_TRUE(settings.openLinksInTabs());
    EXPECT_TRUE(settings.showToolbar());
    EXPECT_FALSE(settings.lastKnownUserEmail());
    EXPECT_FALSE(settings.lastKnownUserName());
}

TEST_F(AppSettingsTest, ExplicitFalseIsAStoredValue) {
    // Both switches default to true, so a getter that took a stored false for a missing value
    // would give itself away here.
    settings.setShowToolbar(false);
    settings.setTouchIDLockEnabled(false);
    EXPECT_FALSE(settings.showToolbar());
    EXPECT_FALSE(settings.touchIDLockEnabled());
    EXPECT_EQ(store.value(AppSettings::showToolbarKey), nlohmann::json(false));
}

TEST_F(AppSettingsTest, WritesAreSeenByEveryHolderOfTheStore) {
    // Two objects share one store. A value cached inside either of them would go stale as soon as
    // the other one writes.
    AppSettings other(store);
    settings.setOpenLinksInTabs(false);
    settings.setLastKnownUserEmail("ada@example.com");
    EXPECT_FALSE(other.openLinksInTabs());
    EXPECT_EQ(other.lastKnownUserEmail(), "ada@example.com");
}

TEST_F(AppSettingsTest, PolicyIsStoredAsItsRawValue) {
    settings.setAutoLockPolicy(AutoLockPolicy::manualOnly);
    EXPECT_EQ(store.value(AppSettings::autoLockPolicyKey), nlohmann::json("manualOnly"));
    EXPECT_EQ(settings.autoLockPolicy(), AutoLockPolicy::manualOnly);
}

TEST_F(AppSettingsTest, UnusablePolicyValuesReadAsTheDefault) {
    // The match is exact: wrong case, a leading space, an empty text and other JSON types all give
    // the default instead of an error.
    for (const nlohmann::json& stored : {nlohmann::json("ManualOnly"), nlohmann::json(" manualOnly"),
                                         nlohmann::json(""), nlohmann::json(3), nlohmann::json::array()}) {
        store.setValue(AppSettings::autoLockPolicyKey, stored);
        EXPECT_EQ(settings.autoLockPolicy(), AutoLockPolicy::onReopenAndWake) << stored;
    }
}

TEST_F(AppSettingsTest, StoredValuesOfOtherTypesConvertToBooleans) {
    // Numbers are true unless zero, and 0.5 is not cut down to 0 first. A stored null reads as
    // false although this switch defaults to true, so null is not treated like a missing key.
    const std::pair<nlohmann::json, bool> cases[] = {
        {1, true},     {0, false},        {0.5, true},     {"YES", true},  {"true", true},
        {"1", true},   {"no", false},     {"", false},     {"0", false},   {nlohmann::json::object(), false},
        {nullptr, false},
    };
    for (const auto& [stored, expected] : cases) {
        store.setValue(AppSettings::showToolbarKey, stored);
        EXPECT_EQ(settings.showToolbar(), expected) << stored;
    }
}

TEST_F(AppSettingsTest, OptionalStringsAreRemovedWhenSetAbsentAndIgnoredWhenNotStrings) {
    settings.setLastKnownUserName("Ada");
    // Setting an absent value takes the key out of the store; it does not leave a null or an empty
    // text behind.
    settings.setLastKnownUserName(std::nullopt);
    EXPECT_FALSE(store.value(AppSettings::lastKnownUserNameKey));
    EXPECT_FALSE(settings.lastKnownUserName());
    // A number is not turned into the text "42"; the value counts as absent.
    store.setValue(AppSettings::lastKnownUserEmailKey, 42);
    EXPECT_FALSE(settings.lastKnownUserEmail());
}

TEST(AutoLockPolicyTest, RawValuesTitlesAndTimeouts) {
    // A policy added to the list fails this count, which points to the titles and timeouts below.
    ASSERT_EQ(auto_lock_policy::allCases.size(), 5u);
    for (AutoLockPolicy policy : auto_lock_policy::allCases) {
        // The round trip also fails if two policies share a raw value, since one text can lead
        // back to only one of them.
        EXPECT_EQ(auto_lock_policy::fromRawValue(auto_lock_policy::rawValue(policy)), policy);
    }
    EXPECT_EQ(auto_lock_policy::displayTitle(AutoLockPolicy::after60Minutes), "On wake, or after 1 hour away");
    EXPECT_EQ(auto_lock_policy::displayTitle(AutoLockPolicy::onReopenAndWake),
              "Only on reopen or " + std::string(DesktopWords::computer) + " wake (Recommended)");
    // The chord the title names is the one the lock is bound to.
    EXPECT_EQ(auto_lock_policy::displayTitle(AutoLockPolicy::manualOnly),
              "Manual lock only (" + std::string(DesktopWords::lockShortcut.label) + ")");
    // Minutes become seconds: 15 * 60 = 900.
    EXPECT_EQ(auto_lock_policy::awayTimeoutSeconds(AutoLockPolicy::after15Minutes), 900);
    EXPECT_EQ(auto_lock_policy::awayTimeoutSeconds(AutoLockPolicy::after30Minutes), 1800);
    EXPECT_FALSE(auto_lock_policy::awayTimeoutSeconds(AutoLockPolicy::onReopenAndWake));
    EXPECT_FALSE(auto_lock_policy::awayTimeoutSeconds(AutoLockPolicy::manualOnly));
    // Neither letter case nor a trailing space is forgiven.
    EXPECT_FALSE(auto_lock_policy::fromRawValue("MANUALONLY"));
    EXPECT_FALSE(auto_lock_policy::fromRawValue("manualOnly "));
}

}  // namespace
}  // namespace quendra
