/*
 * Builds the tone and text of the status line, one factory for each stage of an upload; the caller
 * passes in what decides the wording.
 */
#include "core/meeting/meeting_drawer_upload_status.hpp"

#include <utility>

namespace quendra {

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::inProgress(bool clientChosen) {
    return {Tone::progress, clientChosen ? "Sending to Quendra and drafting your File Note\u2026"
                                         : "Saving transcript to your Meetings Inbox\u2026"};
}

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::succeeded(
    const DesktopMeetingUploadResult& result) {
    // The result decides, not the client choice: a promoted File Note id means a draft was made,
    // its absence that the transcript went to the inbox.
    return {Tone::success, result.promotedFileNoteId
                               ? "Draft File Note created in Quendra (with transcript attached)."
                               : "Saved to your private Meetings Inbox for triage."};
}

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::failed(std::string message) {
    return {Tone::error, std::move(message)};
}

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::consentMissing() {
    return failed(
        "Tick the client consent confirmation box first before creating a draft File Note.");
}

}  // namespace quendra
