#pragma once

#include <string>

#include "core/meeting/desktop_meeting_upload_result.hpp"

namespace quendra {

// The line under the drawer's send button: an upload in progress, its outcome, or why
// nothing was sent.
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

}  // namespace quendra
