#include "core/meeting/meeting_upload_flow.hpp"

#include <uriparser/Uri.h>

#include <vector>

#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

// The id as one path segment: whatever the server put in it, it cannot climb to another
// page or add a query.
std::string escapedPathSegment(const std::string& segment) {
    std::vector<char> escaped(segment.size() * 6 + 1);
    uriEscapeExA(segment.data(), segment.data() + segment.size(), escaped.data(), URI_FALSE,
                 URI_FALSE);
    return escaped.data();
}

}  // namespace

bool MeetingUploadFlow::hasSomethingToSend(const MeetingSessionRecord& record) {
    return !record.cues().empty() || !unicode_text::isBlank(record.adviserNotes());
}

std::string_view MeetingUploadFlow::successText(const DesktopMeetingUploadResult& result) {
    return result.promotedFileNoteId ? draftFileNoteCreatedText : savedToInboxText;
}

std::string MeetingUploadFlow::resultPath(const DesktopMeetingUploadResult& result) {
    if (result.groupId && !result.groupId->empty() && result.promotedFileNoteId) {
        return std::string(clientNotesPathPrefix) + escapedPathSegment(*result.groupId);
    }
    return std::string(meetingsInboxPath);
}

}  // namespace quendra
