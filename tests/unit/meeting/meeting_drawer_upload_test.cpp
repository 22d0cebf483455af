// The drawer's send controls and the texts of an upload's progress and outcome.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/meeting/meeting_drawer_post_upload_row.hpp"
#include "core/meeting/meeting_drawer_send_controls.hpp"
#include "core/meeting/meeting_drawer_upload_status.hpp"

namespace quendra {
namespace {

// Varies just the note id and the follow-up draft. The status stays PROMOTED throughout, so a
// difference in the texts cannot come from it.
DesktopMeetingUploadResult resultWith(std::optional<std::string> noteId,
                                      std::optional<std::string> followUp) {
    return DesktopMeetingUploadResult("artifact-1", std::move(noteId), "g1", "PROMOTED",
                                      std::nullopt, {}, std::move(followUp));
}

TEST(MeetingDrawerSendControlsTest, ClientChoiceUploadAndResultDecideTheControls) {
    struct Case {
        bool client, uploading, result;
        MeetingDrawerSendControls expected;
    };
    // In these rows the first expected flag is true with a client chosen and no result yet, the
    // second turns false once there is a result, and the third is false during an upload. The
    // title and icon of an upload win over those of the client choice, so rows three and four
    // share them; after the result they follow the client choice again.
    const std::vector<Case> cases{
        {false, false, false, {false, true, true, "Send to Meetings Inbox", "paperplane.fill"}},
        {true, false, false, {true, true, true, "Create Draft File Note", "sparkles"}},
        {true, true, false, {true, true, false, "Sending\u2026", "arrow.up.circle"}},
        {false, true, false, {false, true, false, "Sending\u2026", "arrow.up.circle"}},
        // Sent: nothing can send the same meeting again.
        {true, false, true, {false, false, true, "Create Draft File Note", "sparkles"}},
        {false, false, true, {false, false, true, "Send to Meetings Inbox", "paperplane.fill"}},
    };
    for (const Case& c : cases) {
        // The rows have no names, so their three inputs label a failure.
        SCOPED_TRACE(::testing::Message() << c.client << c.uploading << c.result);
        EXPECT_EQ(MeetingDrawerSendControls::make(c.client, c.uploading, c.result), c.expected);
    }
}

TEST(MeetingDrawerUploadStatusTest, TextsFollowTheClientChoiceAndTheOutcome) {
    using Tone = MeetingDrawerUploadStatus::Tone;
    // The parentheses around the braced value are needed: the preprocessor would otherwise split
    // the macro's arguments at the comma inside the braces.
    EXPECT_EQ(MeetingDrawerUploadStatus::inProgress(true),
              (MeetingDrawerUploadStatus{Tone::progress,
                                         "Sending to Quendra and drafting your File Note\u2026"}));
    EXPECT_EQ(MeetingDrawerUploadStatus::inProgress(false),
              (MeetingDrawerUploadStatus{Tone::progress,
                                         "Saving transcript to your Meetings Inbox\u2026"}));
    // The note id decides the wording. With note-7 a draft was created; without an id, in the next
    // check, the meeting went to the inbox.
    EXPECT_EQ(
        MeetingDrawerUploadStatus::succeeded(resultWith("note-7", std::nullopt)),
        (MeetingDrawerUploadStatus{
            Tone::success, "Draft File Note created in Quendra (with transcript attached)."}));
    EXPECT_EQ(MeetingDrawerUploadStatus::succeeded(resultWith(std::nullopt, std::nullopt)),
              (MeetingDrawerUploadStatus{Tone::success,
                                         "Saved to your private Meetings Inbox for triage."}));
    // The message is passed through unchanged, so the caller has to supply a text fit to show.
    EXPECT_EQ(MeetingDrawerUploadStatus::failed("Could not upload meeting (HTTP 500)."),
              (MeetingDrawerUploadStatus{Tone::error, "Could not upload meeting (HTTP 500)."}));
    EXPECT_EQ(MeetingDrawerUploadStatus::consentMissing(),
              (MeetingDrawerUploadStatus{Tone::error,
                                         "Tick the client consent confirmation box first before "
                                         "creating a draft File Note."}));
}

TEST(MeetingDrawerPostUploadRowTest, OpenButtonByDestinationAndCopyOnlyForARealDraft) {
    struct Case {
        std::optional<std::string> noteId;
        std::optional<std::string> followUp;
        MeetingDrawerPostUploadRow expected;
    };
    // The button follows the note id and the copy text follows the draft, independently of each
    // other. A draft that is empty or only white space gives nothing to copy. Trimming serves that
    // test alone: the draft with a space at both ends is handed over with them.
    const std::vector<Case> cases{
        {"note-7", "Hi Sam,\nThanks.", {"Open Draft File Note", "doc.text", "Hi Sam,\nThanks."}},
        {"note-7", " \n\t ", {"Open Draft File Note", "doc.text", std::nullopt}},
        {"note-7", "", {"Open Draft File Note", "doc.text", std::nullopt}},
        {std::nullopt, std::nullopt, {"Open Meetings Inbox", "tray", std::nullopt}},
        {std::nullopt, " Follow up ", {"Open Meetings Inbox", "tray", " Follow up "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeetingDrawerPostUploadRow::make(resultWith(c.noteId, c.followUp)), c.expected);
    }
}

}  // namespace
}  // namespace quendra
