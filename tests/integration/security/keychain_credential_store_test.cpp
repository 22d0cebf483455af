// Runs on a private session bus: with a fresh GNOME Keyring (KeychainWithService) or with
// no secret service at all (KeychainWithoutService); see tests/CMakeLists.txt.
#include "platform/security/keychain_credential_store.hpp"
#include "platform/security/keychain_item_schema.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "core/configuration/desktop_words.hpp"
#include "tests/support/default_keyring_lock.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Saves, loads and removes a login through KeychainCredentialStore on a real secret service, and
// checks what the store reports when that service is missing. The fixture empties the store before
// each test and can write damaged items directly through libsecret, past the store's own checks.
// Loading gives either an error or an optional login, so "nothing saved" and "could not read" stay
// apart. This fixed time replaces the clock, so the saved date can be compared exactly.
const auto kSavedAt = std::chrono::system_clock::time_point{} + 800'000'000s;

class KeychainWithService : public ::testing::Test {
  protected:
    // The tests share one keyring, so whatever an earlier one saved is removed first. This also
    // relies on removal succeeding when nothing is there.
    void SetUp() override { ASSERT_EQ(store.remove(), std::nullopt); }

    // Writes an item under the store's names with arbitrary secret data and description.
    void writeRawItem(const std::string& secret, const std::string& description) {
        const SecretSchema schema = keychainItemSchema(store.service());
        GError* error = nullptr;
        // The attributes are passed as name and value pairs ended by a null, so a missing value
        // would shift every later pair.
        ASSERT_TRUE(secret_password_store_sync(
            &schema, SECRET_COLLECTION_DEFAULT, "raw", secret.c_str(), nullptr, &error, "service",
            store.service().c_str(), "account", "primary-adviser-login", "description",
            description.c_str(), nullptr));
    }

    // Every item carrying the store's service, whatever its schema or account.
    unsigned itemsOfService() const {
        // Without this flag libsecret would also match on the schema's name and miss items stored
        // under another one.
        const SecretSchema anySchema =
            keychainItemSchema(store.service(), SECRET_SCHEMA_DONT_MATCH_NAME);
        // SECRET_SEARCH_ALL is what makes the count meaningful: without it the search returns at
        // most one item and a leftover duplicate would go unseen.
        GList* items = secret_password_search_sync(&anySchema, SECRET_SEARCH_ALL, nullptr, nullptr,
                                                   "service", store.service().c_str(), nullptr);
        const unsigned count = g_list_length(items);
        // Frees the list and drops the reference held on each item; an empty result is a null
        // list, which counts as 0.
        g_list_free_full(items, g_object_unref);
        return count;
    }

    KeychainCredentialStore store{"com.quendra.Desktop.test.login", [] { return kSavedAt; }};
};

TEST_F(KeychainWithService, SavedLoginIsReadBackWithTrimmedEmailAndExactPassword) {
    // The quote, backslash, outer spaces and non-ASCII letter would each show up a fault in
    // escaping or trimming. Only the e-mail may be trimmed.
    ASSERT_EQ(store.save("  adviser@example.com\n", " pa\"ss word\\ ü "), std::nullopt);

    EXPECT_EQ(store.savedEmail(), "adviser@example.com");
    EXPECT_TRUE(store.hasCredentials());
    const auto loaded = store.load();
    ASSERT_TRUE(std::holds_alternative<std::optional<StoredCredentials>>(loaded));
    EXPECT_EQ(std::get<std::optional<StoredCredentials>>(loaded),
              (StoredCredentials{"adviser@example.com", " pa\"ss word\\ ü ", kSavedAt}));
}

TEST_F(KeychainWithService, SavingTwiceKeepsOneItemHoldingTheSecondLogin) {
    ASSERT_EQ(store.save("first@example.com", "one"), std::nullopt);
    ASSERT_EQ(store.save("second@example.com", "two"), std::nullopt);

    // libsecret replaces an item only when its attributes match, so a login with a different
    // e-mail could end up beside the first instead of over it.
    EXPECT_EQ(itemsOfService(), 1u);
    EXPECT_EQ(store.savedEmail(), "second@example.com");
}

TEST_F(KeychainWithService, EmptyEmailOrPasswordFailsAndLeavesTheSavedLoginAlone) {
    ASSERT_EQ(store.save("adviser@example.com", "secret"), std::nullopt);

    EXPECT_EQ(store.save("adviser@example.com", ""), KeychainStoreError::encodingFailed());
    // This e-mail is empty once trimmed, so it is refused like an empty password, before the saved
    // item is touched.
    EXPECT_EQ(store.save(" \n ", "secret"), KeychainStoreError::encodingFailed());
    EXPECT_EQ(store.savedEmail(), "adviser@example.com");
}

TEST_F(KeychainWithService, NothingSavedLoadsNothingAndDeletesCleanly) {
    // std::get throws if the store answered with an error, so this line also proves that an empty
    // keyring is not treated as a failure.
    EXPECT_EQ(std::get<std::optional<StoredCredentials>>(store.load()), std::nullopt);
    EXPECT_EQ(store.remove(), std::nullopt);
    EXPECT_FALSE(store.hasCredentials());
}

TEST_F(KeychainWithService, DamagedSecretFailsToLoadWhileTheEmailIsStillReported) {
    // Only the secret is damaged. The e-mail comes from the description, which can be read without
    // decoding the secret.
    writeRawItem("not json", "adviser@example.com");

    EXPECT_EQ(std::get<KeychainStoreError>(store.load()), KeychainStoreError::decodingFailed());
    EXPECT_TRUE(store.hasCredentials());
    // Saving over a damaged item has to work, or the user could not recover from one.
    ASSERT_EQ(store.save("adviser@example.com", "fresh"), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<std::optional<StoredCredentials>>(store.load()));
}

TEST_F(KeychainWithService, EmptyDescriptionMeansNoSavedLogin) {
    // The secret is well formed here, so the answer below depends on the description alone.
    writeRawItem(R"({"email":"a@b.c","password":"x","updatedAt":1})", "");
    EXPECT_FALSE(store.hasCredentials());
}

using KeychainLockedKeyring = KeychainWithService;

// The alias gives this test a suite name of its own on the same fixture, so it can be selected or
// left out by name.
TEST_F(KeychainLockedKeyring, LockedKeyringIsReportedInsteadOfPassingForNoLogin) {
    ASSERT_EQ(store.save("adviser@example.com", "secret"), std::nullopt);
    // The login is saved first, because saving into a locked keyring fails, as checked below.
    test::lockDefaultKeyring();

    const auto locked =
        KeychainStoreError::osStatus(KeychainCredentialStore::collectionLockedStatus);
    const auto loaded = store.load();
    ASSERT_TRUE(std::holds_alternative<KeychainStoreError>(loaded));
    EXPECT_EQ(std::get<KeychainStoreError>(loaded), locked);
    EXPECT_EQ(std::get<KeychainStoreError>(loaded).text(),
              std::string(DesktopWords::keyringShort) +
                  " error: The keyring holding the saved login is locked.");
    EXPECT_EQ(store.save("other@example.com", "x"), locked);
    EXPECT_EQ(store.remove(), locked);
    // The e-mail is not secret and stays readable, so the Quick Sign-In button stays.
    EXPECT_EQ(store.savedEmail(), "adviser@example.com");
}

// A plain test without the fixture, whose SetUp insists that removal succeeds; here removal has to
// fail.
TEST(KeychainWithoutService, EveryCallFailsClearlyOrAnswersNothing) {
    KeychainCredentialStore store("com.quendra.Desktop.test.login");

    const auto saved = store.save("adviser@example.com", "secret");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->status, KeychainCredentialStore::serviceUnavailableStatus);
    EXPECT_NE(saved->text().find("No secret service is available."), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<KeychainStoreError>(store.load()));
    // These two calls have no way to return an error, so without a service they answer as if
    // nothing were saved.
    EXPECT_EQ(store.savedEmail(), std::nullopt);
    EXPECT_FALSE(store.hasCredentials());
    EXPECT_TRUE(store.remove().has_value());
}

}  // namespace
}  // namespace quendra
