#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quendra {

// How a meeting is captured: an online meeting records the microphone and the call's audio
// (two speakers); in person only the microphone is recorded, all of it as the Adviser.
enum class MeetingCaptureMode { onlineMeeting, inPerson };

namespace meeting_capture_mode {

inline constexpr std::array allCases{MeetingCaptureMode::onlineMeeting,
                                     MeetingCaptureMode::inPerson};

// Exactly one of the raw values, case-sensitive.
std::optional<MeetingCaptureMode> fromRawValue(std::string_view raw);
std::string_view rawValue(MeetingCaptureMode mode);
std::string_view displayName(MeetingCaptureMode mode);
std::string_view shortName(MeetingCaptureMode mode);

}  // namespace meeting_capture_mode
}  // namespace quendra
