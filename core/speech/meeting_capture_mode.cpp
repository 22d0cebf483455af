/*
 * Answers every question about a mode's texts from one table, so `fromRawValue` and `rawValue`
 * cannot drift apart.
 */
#include "core/speech/meeting_capture_mode.hpp"

namespace quendra::meeting_capture_mode {
namespace {

struct Row {
    MeetingCaptureMode mode;
    std::string_view raw;
    std::string_view displayName;
    std::string_view shortName;
};

// Rows must follow the order of the enumerators, because `rowOf` uses the mode's number as index:
// `inPerson` is 1 and reads the second row. A new mode needs a row here and a larger array size.
constexpr std::array<Row, 2> rows{{
    {MeetingCaptureMode::onlineMeeting, "onlineMeeting", "Online Meeting (Mic + Audio)", "Online"},
    {MeetingCaptureMode::inPerson, "inPerson", "In-Person (Mic Only)", "In-Person"},
}};

const Row& rowOf(MeetingCaptureMode mode) {
    return rows[static_cast<std::size_t>(mode)];
}

}  // namespace

std::optional<MeetingCaptureMode> fromRawValue(std::string_view raw) {
    for (const Row& row : rows) {
        if (row.raw == raw) return row.mode;
    }
    return std::nullopt;
}

std::string_view rawValue(MeetingCaptureMode mode) {
    return rowOf(mode).raw;
}
std::string_view displayName(MeetingCaptureMode mode) {
    return rowOf(mode).displayName;
}
std::string_view shortName(MeetingCaptureMode mode) {
    return rowOf(mode).shortName;
}

}  // namespace quendra::meeting_capture_mode
