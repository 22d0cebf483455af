#pragma once

// Locks the secret service's default collection, as the desktop does when the keyring is
// locked. Unlocking again needs the desktop's prompt, so a test that locks runs on a
// keyring of its own (its own CTest entry).

#include <gtest/gtest.h>
#include <libsecret/secret.h>

namespace quendra::test {

inline void lockDefaultKeyring() {
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GList objects{collection, nullptr, nullptr};
    GError* error = nullptr;
    secret_service_lock_sync(service, &objects, nullptr, nullptr, &error);
    EXPECT_EQ(error, nullptr) << error->message;
    if (error) g_error_free(error);
    ASSERT_TRUE(secret_collection_get_locked(collection));
    g_object_unref(collection);
    g_object_unref(service);
}

}  // namespace quendra::test
