#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quendra::json_fields {

// Typed reads of a member of a JSON object that never throw: each gives null when `json`
// is not an object, lacks the key, or holds a value of another type there.
const std::string* stringMember(const nlohmann::json& json, std::string_view key);
const nlohmann::json* objectMember(const nlohmann::json& json, std::string_view key);
const nlohmann::json* arrayMember(const nlohmann::json& json, std::string_view key);

}  // namespace quendra::json_fields
