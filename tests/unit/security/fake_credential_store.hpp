#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/security/credential_storing.hpp"

namespace quendra {

// An in-memory secret store item: the e-mail in a readable description and the login as
// JSON secret data, so tests can damage either part or make the store fail.
class FakeCredentialStore final : public CredentialStoring {
  public:
    struct Item {
        std::string description;
        std::string secret;
    };

    std::optional<Item> item;
    // Failures the next calls answer with, until cleared.
    std::optional<KeychainStoreError> saveError;
    std::optional<KeychainStoreError> loadError;
    std::optional<KeychainStoreError> removeError;
    // The time a save stamps on the record.
    std::chrono::system_clock::time_point now{};

    std::optional<KeychainStoreError> save(std::string_view email,
                                           std::string_view password) override {
        const auto record = StoredCredentials::forSaving(email, std::string(password), now);
        const auto json = record ? record->toJson() : std::nullopt;
        if (!json) return KeychainStoreError::encodingFailed();
        // Like the real store: the old item goes first, so a failed add leaves none.
        item.reset();
        if (saveError) return saveError;
        item = Item{record->email, *json};
        return std::nullopt;
    }

    CredentialLoadResult load() const override {
        if (loadError) return *loadError;
        if (!item) return std::nullopt;
        if (auto record = StoredCredentials::fromJson(item->secret)) return record;
        return KeychainStoreError::decodingFailed();
    }

    std::optional<std::string> savedEmail() const override {
        if (!item || item->description.empty()) return std::nullopt;
        return item->description;
    }

    std::optional<KeychainStoreError> remove() override {
        if (removeError) return removeError;
        item.reset();
        return std::nullopt;
    }

    // Puts a login in place as an earlier run would have left it.
    void storeLogin(const std::string& email, const std::string& password) {
        item = Item{email, *StoredCredentials{email, password, now}.toJson()};
    }
};

}  // namespace quendra
