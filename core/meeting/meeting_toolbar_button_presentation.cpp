/*
 * Maps the recorder's state and the elapsed time to the toolbar button's content. An open meeting
 * gets the clock as its title and a tint for its state; idle and finished share one untinted look
 * that ignores the time.
 */
#include "core/meeting/meeting_toolbar_button_presentation.hpp"

#include <string_view>

#include "core/meeting/web_vtt_formatter.hpp"
#include "core/widgets/system_icon_names.hpp"

namespace quendra {
namespace {

MeetingToolbarButtonPresentation presentation(std::string title, std::string_view symbolName,
                                              std::string description,
                                              std::optional<std::uint32_t> tint) {
    // The values follow the struct's field order. A symbol without a freedesktop name gets an
    // empty icon name.
    return {std::move(title), std::string(symbolName),
            std::string(system_icon_names::freedesktopName(symbolName).value_or("")),
            std::move(description), tint};
}

}  // namespace

MeetingToolbarButtonPresentation MeetingToolbarButtonPresentation::make(
    const MeetingRecorderState& state, double elapsedSeconds) {
    const std::string clock = " " + WebVTTFormatter::formatDurationShort(elapsedSeconds);
    switch (state.kind()) {
        case MeetingRecorderState::Kind::recording:
            return presentation(clock, "record.circle.fill", "Recording", 0xCF5F47);
        case MeetingRecorderState::Kind::paused:
            return presentation(clock, "pause.circle.fill", "Paused", 0xD8AF65);
        // Listed rather than left to a default label, so a compiler that checks enum switches can
        // point out a newly added kind.
        case MeetingRecorderState::Kind::idle:
        case MeetingRecorderState::Kind::finished:
            break;
    }
    return presentation(" Record", "waveform", "Record Meeting", std::nullopt);
}

}  // namespace quendra
