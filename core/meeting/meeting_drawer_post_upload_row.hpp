#pragma once

#include <optional>
#include <string>

#include "core/meeting/desktop_meeting_upload_result.hpp"

namespace quendra {

// The row shown after a successful send: a button that opens the new draft File Note or
// the Meetings Inbox, and one that copies the drafted follow-up email.
struct MeetingDrawerPostUploadRow {
    std::string openTitle;
    // A design icon name.
    std::string openSymbolName;
    // Present only for a draft with something in it; that text is what Copy puts on the
    // clipboard.
    std::optional<std::string> followUpEmail;

    static MeetingDrawerPostUploadRow make(const DesktopMeetingUploadResult& result);

    friend bool operator==(const MeetingDrawerPostUploadRow&,
                           const MeetingDrawerPostUploadRow&) = default;
};

}  // namespace quendra
