/*
 * Builds the values the drawer shows around an upload: a line of text with a tone while sending
 * and after success or failure, then a row to open or copy the outcome. succeeded and make both
 * test promotedFileNoteId, so line and row agree for one result.
 */
#include "core/meeting_drawer_upload_status.hpp"

#include <utility>

#include "core/unicode_text.hpp"

namespace quendra {

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::inProgress(bool clientChosen) {
    return {Tone::progress, clientChosen ? "Sending to Quendra and drafting your File Note\u2026"
                                         : "Saving transcript to your Meetings Inbox\u2026"};
}

MeetingDrawerUploadStatus MeetingDrawerUploadStatus::succeeded(
    const DesktopMeetingUploadResult& result) {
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

MeetingDrawerPostUploadRow MeetingDrawerPostUploadRow::make(
    const DesktopMeetingUploadResult& result) {
    MeetingDrawerPostUploadRow row{"Open Meetings Inbox", "tray", std::nullopt};
    if (result.promotedFileNoteId) {
        row.openTitle = "Open Draft File Note";
        row.openSymbolName = "doc.text";
    }
    // The presence test must come first, as isBlank reads the value. A blank draft leaves
    // followUpEmail unset; any other is copied as it stands, surrounding white space included.
    if (result.followUpEmailDraft && !unicode_text::isBlank(*result.followUpEmailDraft)) {
        row.followUpEmail = result.followUpEmailDraft;
    }
    return row;
}

}  // namespace quendra
