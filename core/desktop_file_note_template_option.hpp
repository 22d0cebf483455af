#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quendra {

// One File Note template the web application can draft a meeting's note from.
struct DesktopFileNoteTemplateOption {
    DesktopFileNoteTemplateOption(std::string id, std::string name)
        : id(std::move(id)), name(std::move(name)) {}

    // {"id": ..., "name": ...}. Reading needs both as strings and ignores any other key;
    // anything else is no option.
    nlohmann::json toJson() const;
    static std::optional<DesktopFileNoteTemplateOption> fromJson(const nlohmann::json& json);

    friend bool operator==(const DesktopFileNoteTemplateOption&,
                           const DesktopFileNoteTemplateOption&) = default;

    std::string id;
    std::string name;
};

}  // namespace quendra
