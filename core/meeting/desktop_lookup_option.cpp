/*
 * Converts lookup options to and from JSON for both kinds through one template, asking for each
 * member with a string test before copying it out.
 */
#include "core/meeting/desktop_lookup_option.hpp"

#include "core/base/json_reading.hpp"

namespace quendra {

template <class Kind>
nlohmann::json DesktopLookupOption<Kind>::toJson() const {
    return {{"id", id}, {"name", name}};
}

template <class Kind>
std::optional<DesktopLookupOption<Kind>> DesktopLookupOption<Kind>::fromJson(
    const nlohmann::json& json) {
    const nlohmann::json* id = json_reading::member(json, "id", &nlohmann::json::is_string);
    const nlohmann::json* name = json_reading::member(json, "name", &nlohmann::json::is_string);
    if (id == nullptr || name == nullptr) return std::nullopt;
    return DesktopLookupOption(id->get<std::string>(), name->get<std::string>());
}

// The header declares these two instantiations extern, so users of either alias link against the
// code generated here.
template struct DesktopLookupOption<ClientGroupKind>;
template struct DesktopLookupOption<FileNoteTemplateKind>;

}  // namespace quendra
