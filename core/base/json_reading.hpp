#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace quendra::json_reading {

using TypeCheck = bool (nlohmann::json::*)() const noexcept;

// The object's member `key` if it is present and passes `isType` (for example
// &nlohmann::json::is_string); otherwise null. Never throws, whatever `json` holds.
inline const nlohmann::json* member(const nlohmann::json& json, std::string_view key,
                                    TypeCheck isType) {
    if (!json.is_object()) return nullptr;
    const auto found = json.find(key);
    if (found == json.end() || !((*found).*isType)()) return nullptr;
    return &*found;
}

}  // namespace quendra::json_reading
