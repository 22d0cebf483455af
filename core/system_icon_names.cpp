/*
 * Translates symbol names into freedesktop icon names through a small fixed table, giving none for
 * a name it lacks.
 */
#include "core/system_icon_names.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quendra::system_icon_names {
namespace {

// The size is part of the type and must grow with each new row. The views point at string
// literals, so returned names stay valid for the whole run.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> table{{
    {"record.circle.fill", "media-record-symbolic"},
    {"pause.circle.fill", "media-playback-pause-symbolic"},
}};

}  // namespace

std::optional<std::string_view> freedesktopName(std::string_view symbolName) {
    const auto found = std::find_if(table.begin(), table.end(), [symbolName](const auto& entry) {
        return entry.first == symbolName;
    });
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace quendra::system_icon_names
