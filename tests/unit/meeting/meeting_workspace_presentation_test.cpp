// The meeting workspace's small decisions: the live word count, the toolbar button, the
// feature's availability and what the toolbar button does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/meeting/live_word_count.hpp"
#include "core/meeting/meeting_availability.hpp"
#include "core/meeting/meeting_drawer_toggle.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/meeting/meeting_toolbar_button_presentation.hpp"

namespace quendra {
namespace {

// The id is random and the speaker and times are fixed, because the word counts below depend on
// the text alone. The text is moved into the TranscriptCue constructor, which trims white space at
// both ends.
TranscriptCue cue(std::string text) {
    return TranscriptCue(Uuid::random(), MeetingSpeaker::adviser, 0, 1, std::move(text));
}

// The live count splits on the space character alone and adds the words of the partials to those
// of the cues. Tabs, line breaks and no-break spaces therefore join their neighbours: "a\tb c" is
// the two words "a\tb" and "c". In the row with both partials, "one" and "two three" give 3, "four
// five" and "six" give 3 more, so 6 is expected.
TEST(LiveWordCountTest, OnlySpacesSeparateWordsAndPartialsCount) {
    struct Case {
        std::string name;
        std::vector<std::string> cueTexts;
        std::map<MeetingSpeaker, std::string> partials;
        std::size_t expected;
    };
    const std::vector<Case> cases{
        {"nothing yet", {}, {}, 0},
        {"two words and a partial", {"hello there"}, {{MeetingSpeaker::client, "yes"}}, 3},
        {"runs of spaces add nothing", {"  a   b  "}, {}, 2},
        {"a line break joins", {"a\nb"}, {}, 1},
        {"a tab joins", {"a\tb c"}, {}, 2},
        {"every cue and both partials",
         {"one", "two three"},
         {{MeetingSpeaker::adviser, "four five"}, {MeetingSpeaker::client, "six"}},
         6},
        {"a no-break space joins", {"fifty\u00a0pounds"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TranscriptCue> cues;
        for (const std::string& text : c.cueTexts) cues.push_back(cue(text));
        EXPECT_EQ(LiveWordCount::count(cues, c.partials), c.expected);
    }
}

// The same cue gives 1 while live and 2 in the finished record. The two counts follow different
// rules, so replacing one with the other would change a number shown to the user, and this test
// would fail.
TEST(LiveWordCountTest, TheFinishedRecordCountsLineBreaksAsSeparators) {
    const std::vector<TranscriptCue> cues{cue("a\nb")};
    EXPECT_EQ(LiveWordCount::count(cues, {}), 1u);
    const auto at = std::chrono::system_clock::time_point{};
    const MeetingSessionRecord record(Uuid::random(), "Review", MeetingCaptureMode::inPerson, at,
                                      at, "", cues);
    EXPECT_EQ(record.wordCount(), 2u);
}

// The title is a space followed by the clock while recording or paused, and " Record" otherwise.
// Elapsed time is cut to whole seconds, not rounded: 65.9 reads 01:05. At 3723 seconds, which is
// 3600 + 2 x 60 + 3, an hour field without a leading zero appears: 1:02:03.
TEST(MeetingToolbarButtonPresentationTest, EachStateHasItsTitleIconAndTint) {
    using Presentation = MeetingToolbarButtonPresentation;
    const auto at = std::chrono::system_clock::time_point{};
    const MeetingSessionRecord record(Uuid::random(), "Review", MeetingCaptureMode::onlineMeeting,
                                      at, at, "", {});
    // Idle and finished share this value. The empty last member means no tint, while recording and
    // paused each bring a colour of their own.
    const Presentation recordButton{" Record", "waveform", "audio-input-microphone-symbolic",
                                    "Record Meeting", std::nullopt};
    struct Case {
        MeetingRecorderState state;
        double elapsed;
        Presentation expected;
    };
    const std::vector<Case> cases{
        {MeetingRecorderState::recording(),
         65.9,
         {" 01:05", "record.circle.fill", "media-record-symbolic", "Recording", 0xCF5F47}},
        {MeetingRecorderState::paused(),
         3723,
         {" 1:02:03", "pause.circle.fill", "media-playback-pause-symbolic", "Paused", 0xD8AF65}},
        {MeetingRecorderState::idle(), 0, recordButton},
        // The clock is gone as soon as the meeting is finished.
        {MeetingRecorderState::finished(record), 125, recordButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.accessibilityDescription + " " + c.expected.title);
        EXPECT_EQ(Presentation::make(c.state, c.elapsed), c.expected);
    }
}

// Availability is true when signed in, whatever the state, and otherwise only while recording or
// paused. A finished meeting does not count as open, so its record alone does not keep the feature
// available after a sign-out.
TEST(MeetingAvailabilityTest, SignedInOrAMeetingOpen) {
    const auto at = std::chrono::system_clock::time_point{};
    const MeetingSessionRecord record(Uuid::random(), "Review", MeetingCaptureMode::onlineMeeting,
                                      at, at, "", {});
    struct Case {
        bool signedIn;
        MeetingRecorderState state;
        bool available;
    };
    for (const Case& c : {
             Case{true, MeetingRecorderState::idle(), true},
             Case{true, MeetingRecorderState::finished(record), true},
             Case{false, MeetingRecorderState::idle(), false},
             Case{false, MeetingRecorderState::finished(record), false},
             // A recording outlives a sign-out so that it can still be stopped.
             Case{false, MeetingRecorderState::recording(), true},
             Case{false, MeetingRecorderState::paused(), true},
         }) {
        EXPECT_EQ(MeetingAvailability::isAvailable(c.signedIn, c.state), c.available)
            << c.signedIn << " " << static_cast<int>(c.state.kind());
    }
}

// The rows fit one order of questions. With neither a sign-in nor an open meeting the answer is to
// ask for sign-in, even if the drawer is open. After that an open drawer closes and a closed one
// opens. The flag beside open is true only when signed in with lookups missing: a signed-out user
// with a meeting open gets open with false, although lookups are missing.
TEST(MeetingDrawerToggleTest, EveryCombination) {
    using Action = MeetingDrawerToggle::Action;
    using Decision = MeetingDrawerToggle::Decision;
    struct Case {
        bool signedIn;
        bool meetingOpen;
        bool drawerOpen;
        bool lookupsMissing;
        // Rows that give only an action leave the rest of the decision at its default, and the
        // comparison covers that part too.
        Decision expected;
    };
    for (const Case& c : {
             Case{false, false, false, false, {Action::askToSignIn}},
             Case{false, false, false, true, {Action::askToSignIn}},
             // Signed out with the drawer still open and nothing recording: sign in first.
             Case{false, false, true, true, {Action::askToSignIn}},
             Case{true, false, false, true, {Action::open, true}},
             Case{true, false, false, false, {Action::open, false}},
             Case{true, true, false, true, {Action::open, true}},
             // Closing never fetches.
             Case{true, false, true, true, {Action::close}},
             Case{true, true, true, false, {Action::close}},
             // A recording outliving a sign-out can be reached, but nothing is fetched
             // through a page that is signed out.
             Case{false, true, false, true, {Action::open, false}},
             Case{false, true, true, true, {Action::close}},
         }) {
        EXPECT_EQ(
            MeetingDrawerToggle::decide(c.signedIn, c.meetingOpen, c.drawerOpen, c.lookupsMissing),
            c.expected)
            << c.signedIn << c.meetingOpen << c.drawerOpen << c.lookupsMissing;
    }
}

}  // namespace
}  // namespace quendra
