#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The icons the views ask for by their design names ("arrow.clockwise") are drawn from
// the desktop's symbolic icon theme, by the one table in core (the status item uses it too).
namespace IconNames {

// The theme's symbolic icon for a design name; none for a name we have no icon for.
std::optional<std::string> themeIconName(std::string_view symbolName);

}  // namespace IconNames
}  // namespace quendra
