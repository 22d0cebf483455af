/*
 * Turns a symbol name into a desktop icon name by searching a table fixed at compile time, row by
 * row.
 */
#include "core/widgets/system_icon_names.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quendra::system_icon_names {
namespace {

// Two symbols may share an icon, as both triangles do, but of a repeated symbol only the first row
// would be found. The size must match the rows: with one row fewer, the array would be padded with
// a pair of empty names, and an empty symbol would then be found.
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> table{{
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"arrow.down.circle.fill", "software-update-available-symbolic"},
    {"arrow.up.circle", "go-up-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"chevron.down", "go-down-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"chevron.up", "go-up-symbolic"},
    {"doc.text", "x-office-document-symbolic"},
    {"envelope", "mail-unread-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"info.circle.fill", "dialog-information-symbolic"},
    {"lock.fill", "system-lock-screen-symbolic"},
    {"lock.shield", "dialog-password-symbolic"},
    {"paperplane.fill", "mail-send-symbolic"},
    {"pause.circle.fill", "media-playback-pause-symbolic"},
    {"record.circle", "media-record-symbolic"},
    {"record.circle.fill", "media-record-symbolic"},
    {"rectangle.righthalf.inset.filled.arrow.right", "sidebar-show-right-symbolic"},
    {"safari", "web-browser-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"touchid", "auth-fingerprint-symbolic"},
    {"tray", "mail-send-receive-symbolic"},
    {"waveform", "audio-input-microphone-symbolic"},
    {"wifi.slash", "network-wireless-offline-symbolic"},
    {"xmark", "window-close-symbolic"},
}};

}  // namespace

std::optional<std::string_view> freedesktopName(std::string_view symbolName) {
    // The whole name must match, letter case included: "record" finds nothing although
    // "record.circle" is listed.
    const auto found = std::find_if(table.begin(), table.end(), [symbolName](const auto& entry) {
        return entry.first == symbolName;
    });
    if (found == table.end()) return std::nullopt;
    // The view points at a string literal, so it stays valid after the call.
    return found->second;
}

}  // namespace quendra::system_icon_names
