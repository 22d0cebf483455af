#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendra {

// What the API reports after a meeting was uploaded. A `promotedFileNoteId` means a draft
// File Note was created; without one the meeting went to the Meetings Inbox.
struct DesktopMeetingUploadResult {
    DesktopMeetingUploadResult(std::string artifactId,
                               std::optional<std::string> promotedFileNoteId,
                               std::optional<std::string> groupId, std::string status,
                               std::optional<std::string> summaryText,
                               std::vector<std::string> commitments,
                               std::optional<std::string> followUpEmailDraft)
        : artifactId(std::move(artifactId)),
          promotedFileNoteId(std::move(promotedFileNoteId)),
          groupId(std::move(groupId)),
          status(std::move(status)),
          summaryText(std::move(summaryText)),
          commitments(std::move(commitments)),
          followUpEmailDraft(std::move(followUpEmailDraft)) {}

    friend bool operator==(const DesktopMeetingUploadResult&,
                           const DesktopMeetingUploadResult&) = default;

    std::string artifactId;
    std::optional<std::string> promotedFileNoteId;
    std::optional<std::string> groupId;
    std::string status;
    std::optional<std::string> summaryText;
    std::vector<std::string> commitments;
    std::optional<std::string> followUpEmailDraft;
};

}  // namespace quendra
