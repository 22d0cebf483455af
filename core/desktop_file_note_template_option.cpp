/*
 * Converts a template option to and from JSON; reading looks up both members first and builds the
 * option when neither pointer is null, so empty strings still pass.
 */
#include "core/desktop_file_note_template_option.hpp"

#include "core/json_fields.hpp"

namespace quendra {

nlohmann::json DesktopFileNoteTemplateOption::toJson() const {
    return {{"id", id}, {"name", name}};
}

std::optional<DesktopFileNoteTemplateOption> DesktopFileNoteTemplateOption::fromJson(const nlohmann::json& json) {
    const std::string* id = json_fields::stringMember(json, "id");
    const std::string* name = json_fields::stringMember(json, "name");
    if (id == nullptr || name == nullptr) return std::nullopt;
    return DesktopFileNoteTemplateOption(*id, *name);
}

}  // namespace quendra
