#pragma once

#include <cstddef>
#include <string>

#include "core/meeting/meeting_recorder_state.hpp"
#include "core/speech/meeting_capture_mode.hpp"

namespace quendra {

// Everything the meeting drawer's header, buttons, badge and export card show for one
// recorder state, as plain data: the drawer only copies it onto its widgets. A finished
// state's record supplies the duration and the word count shown then.
struct MeetingDrawerPresentation {
    // The header dot's colour: the brand's stone grey or one of the named colours.
    enum class DotColour { neutral, errorFill, noticeWarnBorder, successText };

    DotColour dotColour;
    std::string statusText;
    bool showsStartButton;
    bool showsPauseButton;
    std::string pauseButtonTitle;
    bool showsStopButton;
    bool showsExportCard;
    std::string localeBadgeText;
    // The transcript tab is brought forward (a finished meeting with words and no notes).
    bool switchesToTranscriptTab;
    // Online = 0, In-Person = 1.
    int modeIndex;
    // The mode can be changed only before a meeting starts or after it ends.
    bool modeSwitchEnabled;
    // The call's meter means nothing when only the microphone is recorded.
    bool showsClientMeter;

    static MeetingDrawerPresentation make(const MeetingRecorderState& state, double elapsedSeconds,
                                          MeetingCaptureMode mode, const std::string& adviserNotes,
                                          const std::string& localeLabel, std::size_t wordCount);

    friend bool operator==(const MeetingDrawerPresentation&,
                           const MeetingDrawerPresentation&) = default;
};

}  // namespace quendra
