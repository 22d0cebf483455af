#pragma once

#include <string>
#include <string_view>

#include "core/meeting/desktop_meeting_upload_result.hpp"
#include "core/meeting/meeting_session_record.hpp"

namespace quendra {

// What the drawer's send, open-result and copy-email buttons decide and say around an
// upload; the request itself is the desktop API client's.
struct MeetingUploadFlow {
    MeetingUploadFlow() = delete;

    static constexpr std::string_view nothingToSendMessage =
        "Record a conversation or jot notes before sending to Quendra.";
    static constexpr std::string_view draftFileNoteCreatedText =
        "Draft File Note created in Quendra";
    static constexpr std::string_view savedToInboxText = "Meeting saved to your Meetings Inbox";
    static constexpr std::string_view followUpEmailCopiedText =
        "Draft client follow-up email copied";
    static constexpr std::string_view meetingsInboxPath = "/meetings";
    static constexpr std::string_view clientNotesPathPrefix = "/client/engage/notes/";

    // A transcript cue or notes that are not blank.
    static bool hasSomethingToSend(const MeetingSessionRecord& record);
    static std::string_view successText(const DesktopMeetingUploadResult& result);
    // The client's notes page for a drafted File Note with a client; the Meetings Inbox
    // for everything else. The id is percent-encoded as one path segment.
    static std::string resultPath(const DesktopMeetingUploadResult& result);
};

}  // namespace quendra
