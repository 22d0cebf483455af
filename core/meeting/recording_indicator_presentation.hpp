#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// Everything the recording indicator shows for one state and clock reading, as plain data:
// the platform item only copies it onto the desktop's status area and menu.
struct RecordingIndicatorPresentation {
    enum class Action { showWindow, togglePause, stop };

    struct MenuItem {
        enum class Kind { header, separator, command };

        Kind kind;
        std::string title;
        // Present exactly for commands.
        std::optional<Action> action;

        // Only commands can be chosen; the header is shown greyed.
        bool enabled() const { return kind == Kind::command; }
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    std::string symbolName;
    // The freedesktop symbolic icon drawn for the symbol.
    std::string iconName;
    std::string accessibilityDescription;
    // 0xRRGGBB, sRGB.
    std::uint32_t colourHex;
    // One space and the clock, " 01:05": the text beside the icon.
    std::string title;
    // "Quendra — Recording (01:05)": the menu's first line.
    std::string headerText;
    std::vector<MenuItem> menuItems;

    // Absent when no meeting is open (idle or finished): the item is removed then.
    static std::optional<RecordingIndicatorPresentation> make(const MeetingRecorderState& state,
                                                              double elapsedSeconds);

    friend bool operator==(const RecordingIndicatorPresentation&,
                           const RecordingIndicatorPresentation&) = default;
};

}  // namespace quendra
