/*
 * Checks the steps around sending a meeting: whether a record holds anything to send, and which
 * path and message follow from the result of the upload. The message depends on the file note id
 * alone, while the path to a client's notes needs a group id as well. The fixed texts shown to the
 * user are compared word for word.
 */
#include "core/meeting/meeting_upload_flow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendra {
namespace {

// Builds a result in which just the two ids vary; the other arguments are fixed and the
// expectations do not rest on them.
DesktopMeetingUploadResult result(std::optional<std::string> fileNoteId,
                                  std::optional<std::string> groupId) {
    return DesktopMeetingUploadResult("a-1", std::move(fileNoteId), std::move(groupId),
                                      "UNALLOCATED", std::nullopt, {}, std::nullopt);
}

// White space here includes the no-break space, not just ASCII blanks. A cue is enough even when
// the notes are blank. Start and end are the same moment, so a meeting of zero length can still be
// sent.
TEST(MeetingUploadFlowTest, SomethingToSendIsACueOrNotesThatAreNotBlank) {
    const auto at = std::chrono::system_clock::time_point{};
    const TranscriptCue cue(Uuid::random(), MeetingSpeaker::client, 0, 2, "Hello");
    struct Case {
        std::string notes;
        bool withCue;
        bool sends;
    };
    for (const Case& c : {
             Case{"", false, false},
             Case{" \n\t \u00a0", false, false},
             Case{"Call back Tuesday", false, true},
             Case{"", true, true},
             Case{"  ", true, true},
         }) {
        const MeetingSessionRecord record(
            Uuid::random(), "Review", MeetingCaptureMode::onlineMeeting, at, at, c.notes,
            c.withCue ? std::vector{cue} : std::vector<TranscriptCue>{});
        EXPECT_EQ(MeetingUploadFlow::hasSomethingToSend(record), c.sends)
            << "notes '" << c.notes << "' cue " << c.withCue;
    }
    EXPECT_EQ(MeetingUploadFlow::nothingToSendMessage,
              "Record a conversation or jot notes before sending to Quendra.");
}

// An empty group id counts as missing, or the path would end in a bare slash. Without a file note
// id the group id is ignored, so "g-1" still leads to /meetings. In the last case /, ?, = and #
// are percent-encoded while the dots stay as they are.
TEST(MeetingUploadFlowTest, TheResultOpensTheClientsNotesOrTheInbox) {
    struct Case {
        std::optional<std::string> fileNoteId;
        std::optional<std::string> groupId;
        std::string path;
        std::string_view toast;
    };
    const std::string_view drafted = "Draft File Note created in Quendra";
    const std::string_view inbox = "Meeting saved to your Meetings Inbox";
    for (const Case& c : {
             Case{"fn-1", "6f1c2a9e-0b7d-4c1e-9a53-2d8e4b7f1a20",
                  "/client/engage/notes/6f1c2a9e-0b7d-4c1e-9a53-2d8e4b7f1a20", drafted},
             Case{"fn-1", std::nullopt, "/meetings", drafted},
             Case{"fn-1", "", "/meetings", drafted},
             Case{std::nullopt, "g-1", "/meetings", inbox},
             Case{std::nullopt, std::nullopt, "/meetings", inbox},
             // The id stays one segment of the path, whatever the server sent.
             Case{"fn-1", "../../login?next=x#y",
                  "/client/engage/notes/..%2F..%2Flogin%3Fnext%3Dx%23y", drafted},
         }) {
        const auto uploaded = result(c.fileNoteId, c.groupId);
        // On failure a missing group id prints as a dash and an empty one as nothing.
        EXPECT_EQ(MeetingUploadFlow::resultPath(uploaded), c.path) << c.groupId.value_or("-");
        EXPECT_EQ(MeetingUploadFlow::successText(uploaded), c.toast);
    }
    EXPECT_EQ(MeetingUploadFlow::followUpEmailCopiedText, "Draft client follow-up email copied");
}

}  // namespace
}  // namespace quendra
