/*
 * Looks up a key in a JSON object and returns a pointer to its value if that passes the type test
 * handed in as a member function pointer; the typed readers differ in that test.
 */
#include "core/json_fields.hpp"

namespace quendra::json_fields {
namespace {

const nlohmann::json* member(const nlohmann::json& json, std::string_view key,
                             bool (nlohmann::json::*isType)() const noexcept) {
    if (!json.is_object()) return nullptr;
    const auto found = json.find(key);
    if (found == json.end() || !((*found).*isType)()) return nullptr;
    // The pointer leads into the caller's document, so it must not outlive it.
    return &*found;
}

}  // namespace

const std::string* stringMember(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json* value = member(json, key, &nlohmann::json::is_string);
    return value != nullptr ? value->get_ptr<const std::string*>() : nullptr;
}

const nlohmann::json* objectMember(const nlohmann::json& json, std::string_view key) {
    return member(json, key, &nlohmann::json::is_object);
}

const nlohmann::json* arrayMember(const nlohmann::json& json, std::string_view key) {
    return member(json, key, &nlohmann::json::is_array);
}

}  // namespace quendra::json_fields
