/*
 * Writes a client group's id and name as a two-key JSON object and reads them back, copying both
 * strings so the option does not depend on the parsed document.
 */
#include "core/desktop_client_group_option.hpp"

#include "core/json_fields.hpp"

namespace quendra {

nlohmann::json DesktopClientGroupOption::toJson() const {
    return {{"id", id}, {"name", name}};
}

std::optional<DesktopClientGroupOption> DesktopClientGroupOption::fromJson(const nlohmann::json& json) {
    const std::string* id = json_fields::stringMember(json, "id");
    const std::string* name = json_fields::stringMember(json, "name");
    if (id == nullptr || name == nullptr) return std::nullopt;
    return DesktopClientGroupOption(*id, *name);
}

}  // namespace quendra
