/*
 * Reads and writes an id and name pair as JSON through one template body shared by both kinds.
 */
#include "core/desktop_lookup_option.hpp"

#include "core/json_fields.hpp"

namespace quendra {

template <class Kind>
nlohmann::json DesktopLookupOption<Kind>::toJson() const {
    return {{"id", id}, {"name", name}};
}

template <class Kind>
std::optional<DesktopLookupOption<Kind>> DesktopLookupOption<Kind>::fromJson(
    const nlohmann::json& json) {
    const std::string* id = json_fields::stringMember(json, "id");
    const std::string* name = json_fields::stringMember(json, "name");
    if (id == nullptr || name == nullptr) return std::nullopt;
    return DesktopLookupOption(*id, *name);
}

// The member bodies are defined in this source file, so a Kind without a line here would not link.
template struct DesktopLookupOption<ClientGroupKind>;
template struct DesktopLookupOption<FileNoteTemplateKind>;

}  // namespace quendra
