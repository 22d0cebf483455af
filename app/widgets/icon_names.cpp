/*
 * Looks the design name up in core's table and copies the view it returns into a string the caller
 * owns.
 */
#include "app/widgets/icon_names.hpp"

#include "core/widgets/system_icon_names.hpp"

namespace quendra::IconNames {

std::optional<std::string> themeIconName(std::string_view symbolName) {
    const std::optional<std::string_view> name = system_icon_names::freedesktopName(symbolName);
    if (!name) return std::nullopt;
    return std::string(*name);
}

}  // namespace quendra::IconNames
