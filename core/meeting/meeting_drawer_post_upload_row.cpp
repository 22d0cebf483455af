/*
 * Fills the row for the Meetings Inbox first, then overrides it when the upload result carries a
 * draft note or email.
 */
#include "core/meeting/meeting_drawer_post_upload_row.hpp"

#include "core/base/unicode_text.hpp"

namespace quendra {

MeetingDrawerPostUploadRow MeetingDrawerPostUploadRow::make(
    const DesktopMeetingUploadResult& result) {
    MeetingDrawerPostUploadRow row{"Open Meetings Inbox", "tray", std::nullopt};
    if (result.promotedFileNoteId) {
        row.openTitle = "Open Draft File Note";
        row.openSymbolName = "doc.text";
    }
    if (result.followUpEmailDraft && !unicode_text::isBlank(*result.followUpEmailDraft)) {
        // The text is kept untrimmed; the blank test decides just whether to offer it.
        row.followUpEmail = result.followUpEmailDraft;
    }
    return row;
}

}  // namespace quendra
