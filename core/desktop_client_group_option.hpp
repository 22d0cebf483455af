#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quendra {

// One client group (a client file) the Adviser can file a meeting against.
struct DesktopClientGroupOption {
    DesktopClientGroupOption(std::string id, std::string name)
        : id(std::move(id)), name(std::move(name)) {}

    // {"id": ..., "name": ...}. Reading needs both as strings and ignores any other key;
    // anything else is no option.
    nlohmann::json toJson() const;
    static std::optional<DesktopClientGroupOption> fromJson(const nlohmann::json& json);

    friend bool operator==(const DesktopClientGroupOption&,
                           const DesktopClientGroupOption&) = default;

    // Normally a UUID, but kept exactly as the API gives it.
    std::string id;
    std::string name;
};

}  // namespace quendra
