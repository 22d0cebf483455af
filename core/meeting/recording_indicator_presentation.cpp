/*
 * Turns an active recorder state and a clock reading into the indicator's icon, texts and menu.
 * One of two constant looks supplies what differs between recording and paused, while the clock
 * and the menu's shape are common to both. An inactive state yields no presentation.
 */
#include "core/meeting/recording_indicator_presentation.hpp"

#include <string_view>

#include "core/configuration/app_config.hpp"
#include "core/meeting/web_vtt_formatter.hpp"
#include "core/widgets/system_icon_names.hpp"

namespace quendra {
namespace {

// What differs between the two active states. The views point at string literals, so they stay
// valid for the whole run.
struct StateLook {
    std::string_view symbolName;
    std::string_view description;
    std::uint32_t colourHex;
    std::string_view pauseItemTitle;
};

constexpr StateLook recordingLook{"record.circle.fill", "Recording", 0xCF5F47, "Pause Recording"};
constexpr StateLook pausedLook{"pause.circle.fill", "Paused", 0xD8AF65, "Resume Recording"};

}  // namespace

std::optional<RecordingIndicatorPresentation> RecordingIndicatorPresentation::make(
    const MeetingRecorderState& state, double elapsedSeconds) {
    if (!state.isActive()) return std::nullopt;
    // Inactive states have already returned, so whatever is not recording here is taken as paused.
    const StateLook& look =
        state.kind() == MeetingRecorderState::Kind::recording ? recordingLook : pausedLook;
    const std::string clock = WebVTTFormatter::formatDurationShort(elapsedSeconds);
    // Used both as headerText and as the menu's first item, so the two cannot show different
    // clocks.
    const std::string header = std::string(AppConfig::appName) + " \u2014 " +
                               std::string(look.description) + " (" + clock + ")";
    using Kind = MenuItem::Kind;
    return RecordingIndicatorPresentation{
        std::string(look.symbolName),
        std::string(system_icon_names::freedesktopName(look.symbolName).value_or("")),
        std::string(look.description),
        look.colourHex,
        " " + clock,
        header,
        {
            {Kind::header, header, std::nullopt},
            {Kind::separator, "", std::nullopt},
            {Kind::command, "Show Meeting Notes", Action::showWindow},
            {Kind::command, std::string(look.pauseItemTitle), Action::togglePause},
            {Kind::command, "Stop Recording", Action::stop},
        },
    };
}

}  // namespace quendra
