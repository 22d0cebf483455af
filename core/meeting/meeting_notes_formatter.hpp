#pragma once

#include <chrono>
#include <string>

#include "core/meeting/meeting_session_record.hpp"

namespace quendra {

// Where dates are written for: an ICU locale id ("en_GB") and a time zone id ("UTC",
// "Europe/London"). Empty means the system's own, which is what the application uses.
struct DateLocale {
    std::string locale;
    std::string timeZone;
};

// The meeting as a Markdown note (header block, the Adviser's notes, the transcript), and the
// title a meeting gets when none is typed. Stateless; safe on any thread.
struct MeetingNotesFormatter {
    MeetingNotesFormatter() = delete;

    // "Client Meeting — 4 Mar, 9:15 AM": the pattern is fixed, the month and day-period
    // names are the locale's.
    static std::string defaultMeetingTitle(std::chrono::system_clock::time_point at,
                                           const DateLocale& where = {});
    // "4 Mar, 9:15 AM", the moment as the default title writes it.
    static std::string shortDateTime(std::chrono::system_clock::time_point at,
                                     const DateLocale& where = {});
    static std::string renderMarkdown(const MeetingSessionRecord& record,
                                      const DateLocale& where = {});
};

}  // namespace quendra
