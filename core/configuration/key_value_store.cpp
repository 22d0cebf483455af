/*
 * Keeps values in an in-process map and returns copies, so a later write or removal leaves what a
 * reader already holds unchanged.
 */
#include "core/configuration/key_value_store.hpp"

namespace quendra {

std::optional<nlohmann::json> MemoryKeyValueStore::value(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void MemoryKeyValueStore::setValue(const std::string& key, const nlohmann::json& value) {
    values_[key] = value;
}

void MemoryKeyValueStore::removeValue(const std::string& key) { values_.erase(key); }

}  // namespace quendra
