/*
 * Saves, reads and deletes one login in the secret service as a JSON secret, with the e-mail
 * repeated as a readable attribute. Look-ups and removal match on service and account alone, so
 * they find the item whatever e-mail it carries. Because a locked keyring can look like an empty
 * one, load() and remove() combine savedEmail(), which reads attributes only, with a check of the
 * default collection's lock. Nothing is cached between calls.
 */
#include "platform/security/keychain_credential_store.hpp"

#include "platform/security/keychain_item_schema.hpp"

#include <memory>

namespace quendra {
namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// Builds the match shared by load, savedEmail and remove. Keys and values are g_strdup copies
// because the table frees both with g_free. The description is left out, since matching on it
// would mean knowing the saved e-mail beforehand.
AttributesPtr identifyingAttributes(const std::string& service) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(table, g_strdup("account"),
                        g_strdup(std::string(KeychainCredentialStore::account).c_str()));
    return AttributesPtr(table);
}

// Needs a non-null error. D-Bus and I/O errors are folded into the one "unavailable" status;
// errors of other domains, such as libsecret's own, keep their code.
KeychainStoreError errorFrom(const ErrorPtr& error) {
    const bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
    return KeychainStoreError::osStatus(
        unavailable ? KeychainCredentialStore::serviceUnavailableStatus : error->code,
        std::string(unavailable ? "No secret service is available. " : "") + error->message);
}

// A locked default collection hides its items' secrets without an error; find out so the
// caller hears why instead of "nothing saved".
std::optional<KeychainStoreError> lockedCollectionError() {
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
    ErrorPtr error(raw);
    if (!service) return errorFrom(error);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw);
    error.reset(raw);
    g_object_unref(service);
    // A null collection without an error means there is no default collection, which does not
    // count as locked.
    if (!collection) return error ? std::optional(errorFrom(error)) : std::nullopt;
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (!locked) return std::nullopt;
    return KeychainStoreError::osStatus(KeychainCredentialStore::collectionLockedStatus,
                                        "The keyring holding the saved login is locked.");
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service, Clock clock)
    : service_(std::move(service)), clock_(std::move(clock)) {}

// Encodes the record before touching the keyring, so input that cannot be encoded leaves the old
// login in place. The old item is cleared before the store because description is one of the
// stored attributes: a login with a different e-mail would not match the old item and would be
// added beside it instead of replacing it.
std::optional<KeychainStoreError> KeychainCredentialStore::save(std::string_view email,
                                                                std::string_view password) {
    const SecretSchema schema = keychainItemSchema(service_);
    const auto record = StoredCredentials::forSaving(email, std::string(password), clock_());
    const auto json = record ? record->toJson() : std::nullopt;
    if (!json) return KeychainStoreError::encodingFailed();
    // Checked first: a store into a locked collection would wait on an unlock prompt.
    if (auto locked = lockedCollectionError()) return locked;

    (void)remove();
    GError* raw = nullptr;
    const std::string accountName(account);
    const std::string labelText(label);
    secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, labelText.c_str(), json->c_str(),
                               nullptr, &raw, "service", service_.c_str(), "account",
                               accountName.c_str(), "description", record->email.c_str(), nullptr);
    ErrorPtr error(raw);
    if (error) return errorFrom(error);
    return std::nullopt;
}

CredentialLoadResult KeychainCredentialStore::load() const {
    const SecretSchema schema = keychainItemSchema(service_);
    GError* raw = nullptr;
    auto attributes = identifyingAttributes(service_);
    gchar* secret = secret_password_lookupv_sync(&schema, attributes.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) return errorFrom(error);
    if (!secret) {
        // No secret came back. Without an e-mail either, nothing is saved; an e-mail without a
        // secret means the item exists, so the lock is checked as the likely cause.
        if (!savedEmail()) return std::nullopt;
        if (auto locked = lockedCollectionError()) return *locked;
        return std::nullopt;
    }
    std::string text(secret);
    secret_password_free(secret);
    if (auto record = StoredCredentials::fromJson(text)) return std::optional(std::move(*record));
    return KeychainStoreError::decodingFailed();
}

std::optional<std::string> KeychainCredentialStore::savedEmail() const {
    const SecretSchema schema = keychainItemSchema(service_);
    GError* raw = nullptr;
    auto attributes = identifyingAttributes(service_);
    // Attributes are readable while the collection is locked; no secret is unlocked here.
    GList* items =
        secret_password_searchv_sync(&schema, attributes.get(), SECRET_SEARCH_NONE, nullptr, &raw);
    // Takes ownership so that a search error is freed; a failed search then gives no e-mail, just
    // like a search without a match.
    ErrorPtr error(raw);
    std::optional<std::string> email;
    if (items) {
        GHashTable* found = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(items->data));
        const auto* description =
            static_cast<const char*>(g_hash_table_lookup(found, "description"));
        if (description && *description) email = description;
        g_hash_table_unref(found);
    }
    g_list_free_full(items, g_object_unref);
    return email;
}

std::optional<KeychainStoreError> KeychainCredentialStore::remove() {
    const SecretSchema schema = keychainItemSchema(service_);
    // The lock matters only when there is an item to delete. With nothing saved the clear matches
    // nothing, which libsecret does not report as an error, so removing twice succeeds both times.
    if (savedEmail()) {
        if (auto locked = lockedCollectionError()) return locked;
    }
    GError* raw = nullptr;
    auto attributes = identifyingAttributes(service_);
    secret_password_clearv_sync(&schema, attributes.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) return errorFrom(error);
    return std::nullopt;
}

}  // namespace quendra
