#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// Reads which client group a page of the web application shows from its path.
struct ClientRouteParser {
    ClientRouteParser() = delete;

    // The first UUID-shaped segment after "/client/" (any letter case), as the path spells
    // it; none for the scenario-modelling and e-signature pages, whose ids are not groups.
    static std::optional<std::string> extractClientGroupId(std::string_view path);
};

}  // namespace quendra
