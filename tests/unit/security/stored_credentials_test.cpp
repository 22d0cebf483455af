/*
 * Pins how saved login details travel to and from JSON text, how store errors are worded and
 * compared, and what a store reports for an item it cannot read. Encoding and decoding return
 * optionals, so bad input shows up as an empty result. The store tests at the end use an in-memory
 * fake whose item holds a description beside the secret, which lets one be readable while the
 * other is damaged.
 */
#include "core/security/stored_credentials.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/configuration/desktop_words.hpp"
#include "core/security/credential_storing.hpp"
#include "core/security/keychain_store_error.hpp"
#include "fake_credential_store.hpp"

namespace quendra {
namespace {

using namespace std::chrono;

// Dates are stored as seconds counted from this instant, which lies 978307200 seconds after the
// Unix epoch.
constexpr system_clock::time_point referenceDate{sys_days{year{2001} / 1 / 1}};

TEST(StoredCredentialsTest, JsonHoldsExactlyTheThreeFieldsWithSecondsSince2001) {
    const StoredCredentials record{"ada@example.com", "p\"w\\ ö",
                                   referenceDate + days{1} + milliseconds{500}};
    // The text is parsed again before comparing, so key order and spacing are free to change while
    // an extra or missing field still fails.
    const auto json = nlohmann::json::parse(*record.toJson());
    EXPECT_EQ(json,
              (nlohmann::json{
                  {"email", "ada@example.com"}, {"password", "p\"w\\ ö"}, {"updatedAt", 86400.5}}));
    ASSERT_TRUE(json["updatedAt"].is_number_float());

    // Five seconds before the Unix epoch gives -978307200 - 5 = -978307205, so negative dates must
    // keep their sign and offset.
    const StoredCredentials before1970{"a@b", "pw", system_clock::time_point{} - seconds{5}};
    EXPECT_EQ(nlohmann::json::parse(*before1970.toJson())["updatedAt"], -978307205.0);
}

TEST(StoredCredentialsTest, RoundTripsThroughJson) {
    // A quarter second is exact in binary floating point, so the round trip can be compared with
    // plain equality.
    const StoredCredentials record{"ada@example.com", " pass word ",
                                   referenceDate + seconds{737'000'000} + milliseconds{250}};
    EXPECT_EQ(StoredCredentials::fromJson(*record.toJson()), record);
}

TEST(StoredCredentialsTest, ReadsAnyKeyOrderIntegerDatesAndIgnoresUnknownKeys) {
    const auto record = StoredCredentials::fromJson(
        R"({"updatedAt": 60, "extra": [1], "password": "pw", "email": "a@b"})");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (StoredCredentials{"a@b", "pw", referenceDate + seconds{60}}));
}

TEST(StoredCredentialsTest, DamagedItemsDoNotDecode) {
    // Covers empty, truncated, non-object, missing-field and wrong-type input. With 64-bit
    // nanosecond ticks the clock spans about 9.22e9 seconds, so 9300000000 is a valid number but
    // not a valid time, while 1e400 does not even fit a double. The last entry is not valid UTF-8.
    const char* damaged[] = {
        "",
        "not json",
        R"({"email": "a@b", "password": "pw", "updatedAt": 1)",
        "[]",
        "null",
        R"("a@b")",
        R"({"password": "pw", "updatedAt": 1})",
        R"({"email": "a@b", "updatedAt": 1})",
        R"({"email": "a@b", "password": "pw"})",
        R"({"email": 7, "password": "pw", "updatedAt": 1})",
        R"({"email": "a@b", "password": null, "updatedAt": 1})",
        R"({"email": "a@b", "password": "pw", "updatedAt": "1"})",
        R"({"email": "a@b", "password": "pw", "updatedAt": true})",
        R"({"email": "a@b", "password": "pw", "updatedAt": 1e300})",
        R"({"email": "a@b", "password": "pw", "updatedAt": -1e300})",
        R"({"email": "a@b", "password": "pw", "updatedAt": 9300000000})",
        R"({"email": "a@b", "password": "pw", "updatedAt": 1e400})",
        "{\"email\": \"a\xff@b\", \"password\": \"pw\", \"updatedAt\": 1}",
    };
    for (const char* text : damaged) EXPECT_FALSE(StoredCredentials::fromJson(text)) << text;
}

TEST(StoredCredentialsTest, SavingTrimsTheEmailAndKeepsThePasswordAsTyped) {
    const auto at = referenceDate + hours{3};
    // Trimming covers the no-break space as well as ASCII blanks, while the password's own spaces
    // survive.
    EXPECT_EQ(StoredCredentials::forSaving(" \t ada@example.com\u00a0\n", "  pw  ", at),
              (StoredCredentials{"ada@example.com", "  pw  ", at}));
    // An email that is blank once trimmed, here including an ideographic space, or an empty
    // password yields no record.
    EXPECT_FALSE(StoredCredentials::forSaving(" \u3000\r\n", "pw", at));
    EXPECT_FALSE(StoredCredentials::forSaving("ada@example.com", "", at));
}

TEST(StoredCredentialsTest, TextJsonCannotCarryDoesNotEncode) {
    // Byte C3 opens a two-byte UTF-8 sequence, but "w" cannot continue it, so encoding must give
    // an empty result.
    EXPECT_FALSE((StoredCredentials{"a@b", "p\xc3w", referenceDate}.toJson()));
}

TEST(KeychainStoreErrorTest, TextsNameTheLoginKeyring) {
    const std::string prefix = std::string(DesktopWords::keyringShort) + " error: ";
    const std::string keyring(DesktopWords::keyring);
    EXPECT_EQ(KeychainStoreError::osStatus(
                  -25293, "The user name or passphrase you entered is not correct.")
                  .text(),
              prefix + "The user name or passphrase you entered is not correct.");
    EXPECT_EQ(KeychainStoreError::osStatus(-67671).text(), prefix + "code -67671");
    // An empty system text counts as no text and falls back to the code.
    EXPECT_EQ(KeychainStoreError::osStatus(4, "").text(), prefix + "code 4");
    EXPECT_EQ(KeychainStoreError::encodingFailed().text(),
              "Could not encode login details for " + keyring + ".");
    EXPECT_EQ(KeychainStoreError::decodingFailed().text(),
              "Saved login details in " + keyring + " could not be read.");
}

TEST(KeychainStoreErrorTest, EqualityComparesCaseAndStatusOnly) {
    EXPECT_EQ(KeychainStoreError::osStatus(-1, "one text"),
              KeychainStoreError::osStatus(-1, "another"));
    EXPECT_NE(KeychainStoreError::osStatus(-1), KeychainStoreError::osStatus(-2));
    EXPECT_NE(KeychainStoreError::encodingFailed(), KeychainStoreError::decodingFailed());
}

TEST(CredentialStoringTest, HasCredentialsFollowsTheReadableEmailNotTheSecret) {
    FakeCredentialStore store;
    store.item = FakeCredentialStore::Item{"ada@example.com", "damaged"};
    EXPECT_TRUE(store.hasCredentials());
    // The same item that counts as present fails to load, because its secret is not JSON.
    EXPECT_EQ(store.load(), CredentialLoadResult(KeychainStoreError::decodingFailed()));
    store.item->description.clear();
    EXPECT_FALSE(store.hasCredentials());
}

}  // namespace
}  // namespace quendra
