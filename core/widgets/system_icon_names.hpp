#pragma once

#include <optional>
#include <string_view>

// The one table from the reference design's symbol names to the freedesktop and Adwaita
// symbolic icon names the Linux desktop draws in the theme's style.
namespace quendra::system_icon_names {

// Absent for a symbol the table does not know.
std::optional<std::string_view> freedesktopName(std::string_view symbolName);

}  // namespace quendra::system_icon_names
