#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// What the window's meeting toolbar button shows: the running clock and a tinted record
// or pause icon while a meeting is open, " Record" with the waveform otherwise.
struct MeetingToolbarButtonPresentation {
    // Starts with a space, which keeps the title clear of the icon.
    std::string title;
    std::string symbolName;
    // The freedesktop symbolic icon drawn for the symbol.
    std::string iconName;
    std::string accessibilityDescription;
    // 0xRRGGBB, sRGB; absent for the theme's own colour.
    std::optional<std::uint32_t> tintHex;

    static MeetingToolbarButtonPresentation make(const MeetingRecorderState& state,
                                                 double elapsedSeconds);

    friend bool operator==(const MeetingToolbarButtonPresentation&,
                           const MeetingToolbarButtonPresentation&) = default;
};

}  // namespace quendra
