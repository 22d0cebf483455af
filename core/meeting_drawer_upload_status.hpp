#pragma once

#include <optional>
#include <string>

#include "core/desktop_meeting_upload_result.hpp"

namespace quendra {

// The line under the drawer's send button, and after a successful send the row that opens
// the new note or copies the drafted follow-up email.
struct MeetingDrawerUploadStatus {
    enum class Tone { progress, success, error };

    Tone tone;
    std::string text;

    static MeetingDrawerUploadStatus inProgress(bool clientChosen);
    static MeetingDrawerUploadStatus succeeded(const DesktopMeetingUploadResult& result);
    static MeetingDrawerUploadStatus failed(std::string message);
    // A client is chosen but the Adviser has not confirmed the client's consent.
    static MeetingDrawerUploadStatus consentMissing();

    friend bool operator==(const MeetingDrawerUploadStatus&,
                           const MeetingDrawerUploadStatus&) = default;
};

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
