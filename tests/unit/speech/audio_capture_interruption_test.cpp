/*
 * Follows which recording sources have ended during a meeting and checks the notice each change
 * produces. A meeting begins with the sources that are recording; ends, restores and failed
 * restores then update that state and may return a notice. An absent notice means there is nothing
 * to say, while an empty text clears the one on show.
 */
#include "core/speech/audio_capture_interruption.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quendra {
namespace {

constexpr MeetingSpeaker adviser = MeetingSpeaker::adviser;
constexpr MeetingSpeaker client = MeetingSpeaker::client;
const std::vector<MeetingSpeaker> both{adviser, client};

// Reduces a notice to its text, keeping "no notice" distinct from an empty message. It also checks
// that the notice offers no settings button, so each test using it covers that too.
std::optional<std::string> message(const std::optional<AudioCaptureNotice>& notice) {
    if (!notice) return std::nullopt;
    EXPECT_FALSE(notice->showsSettings);
    return notice->message;
}

const std::string stopped(AudioCaptureInterruption::captureStoppedNotice);
const std::string microphoneStopped(AudioCaptureInterruption::microphoneStoppedNotice);

TEST(AudioCaptureInterruptionTest, TheAdviserIsToldOnceWordsAreNoLongerRecorded) {
    // The notices list needs one entry per entry in ending, in the same order.
    struct Row {
        const char* name;
        std::vector<MeetingSpeaker> recording;
        std::vector<MeetingSpeaker> ending;
        std::vector<std::optional<std::string>> notices;
    };
    const Row rows[] = {
        {"in person, the microphone ends", {adviser}, {adviser}, {stopped}},
        {"online, the call ends, then the microphone",
         both,
         {client, adviser},
         {std::nullopt, stopped}},
        {"online, the microphone ends, then the call",
         both,
         {adviser, client},
         {microphoneStopped, stopped}},
        {"the call alone ends twice", both, {client, client}, {std::nullopt, std::nullopt}},
        {"a source that never started cannot end", {client}, {adviser}, {std::nullopt}},
    };
    for (const Row& row : rows) {
        // A new tracker per row keeps ended sources from leaking into the next case.
        AudioCaptureInterruption interruption;
        interruption.began(row.recording);
        std::vector<std::optional<std::string>> notices;
        for (MeetingSpeaker source : row.ending)
            notices.push_back(message(interruption.sourceEnded(source)));
        EXPECT_EQ(notices, row.notices) << row.name;
    }
}

TEST(AudioCaptureInterruptionTest, SourcesBackHideTheNoticeOnlyWhenNothingIsMissing) {
    AudioCaptureInterruption interruption;
    interruption.began(both);
    interruption.sourceEnded(adviser);
    interruption.sourceEnded(client);
    EXPECT_EQ(interruption.endedSources(), both);
    // A failed restore repeats the notice for what is still missing, here both sources.
    EXPECT_EQ(message(interruption.restoreFailed()), stopped);

    // The call back, the microphone still gone: the Adviser's words are still missing.
    EXPECT_EQ(message(interruption.sourceRestored(client)), microphoneStopped);
    EXPECT_EQ(interruption.endedSources(), std::vector{adviser});
    // With the last source back, the empty text takes down the microphone notice.
    EXPECT_EQ(message(interruption.sourceRestored(adviser)), "");
    EXPECT_TRUE(interruption.endedSources().empty());
    // Nothing was ended: nothing to say.
    EXPECT_EQ(message(interruption.sourceRestored(adviser)), std::nullopt);
}

TEST(AudioCaptureInterruptionTest, TheCallBackAfterASilentEndSaysNothingAndANewMeetingForgets) {
    AudioCaptureInterruption interruption;
    interruption.began(both);
    interruption.sourceEnded(client);
    EXPECT_EQ(message(interruption.restoreFailed()), std::nullopt);
    // Losing the call alone showed no notice, so its return gives none rather than an empty one.
    EXPECT_EQ(message(interruption.sourceRestored(client)), std::nullopt);

    interruption.sourceEnded(adviser);
    interruption.reset();
    EXPECT_TRUE(interruption.endedSources().empty());
    // Reset also forgets which sources were recording, so this end is treated like that of a
    // source that never started.
    EXPECT_EQ(message(interruption.sourceEnded(adviser)), std::nullopt);
}

}  // namespace
}  // namespace quendra
