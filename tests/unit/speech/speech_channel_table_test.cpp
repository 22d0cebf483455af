/*
 * Tracks which speakers' channels may take audio while start-ups, stops and pauses overlap. A
 * start-up takes a token from beginGeneration and registers with it later; endGeneration makes
 * that token stale, so a slow start-up cannot register after the stop. A speaker is accepted only
 * while registered and not paused.
 */
#include "core/speech/speech_channel_table.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace quendra {
namespace {

constexpr auto adviser = MeetingSpeaker::adviser;
constexpr auto client = MeetingSpeaker::client;

TEST(SpeechChannelTableTest, OnlineMeetingsHearBothSpeakersInPersonOnlyTheAdviser) {
    EXPECT_EQ(speechChannelSpeakers(MeetingCaptureMode::onlineMeeting),
              (std::vector{adviser, client}));
    EXPECT_EQ(speechChannelSpeakers(MeetingCaptureMode::inPerson), (std::vector{adviser}));
}

TEST(SpeechChannelTableTest, AStartUpFinishingAfterAStopNeverRegisters) {
    SpeechChannelTable table;
    const auto generation = table.beginGeneration();
    EXPECT_TRUE(table.registerIfCurrent(adviser, generation));
    // Ending hands back the speakers registered so far and empties the table.
    EXPECT_EQ(table.endGeneration(), std::vector{adviser});
    EXPECT_FALSE(table.registerIfCurrent(client, generation));
    EXPECT_FALSE(table.accepts(client));
    EXPECT_FALSE(table.accepts(adviser));
    EXPECT_TRUE(table.registered().empty());
}

TEST(SpeechChannelTableTest, OfTwoQuickStartsOnlyTheSecondRegisters) {
    SpeechChannelTable table;
    const auto first = table.beginGeneration();
    table.endGeneration();
    const auto second = table.beginGeneration();
    EXPECT_FALSE(table.registerIfCurrent(adviser, first));
    EXPECT_TRUE(table.registerIfCurrent(client, second));
    EXPECT_FALSE(table.isCurrent(first));
    EXPECT_TRUE(table.isCurrent(second));
    EXPECT_EQ(table.registered(), std::vector{client});
}

TEST(SpeechChannelTableTest, PauseStopsAudioUntilResumeAndAStopLiftsIt) {
    SpeechChannelTable table;
    const auto generation = table.beginGeneration();
    table.registerIfCurrent(client, generation);
    table.registerIfCurrent(adviser, generation);
    // The speakers come back with the adviser first, although the client registered first.
    EXPECT_EQ(table.setPaused(true), (std::vector{adviser, client}));
    EXPECT_FALSE(table.accepts(adviser));
    table.setPaused(false);
    EXPECT_TRUE(table.accepts(adviser));
    table.setPaused(true);
    table.endGeneration();
    table.registerIfCurrent(adviser, table.beginGeneration());
    EXPECT_TRUE(table.accepts(adviser)) << "a new recording is not paused";
}

TEST(SpeechChannelTableTest, StartUpsRacingAStopEitherRegisterBeforeItOrNotAtAll) {
    // Which thread gets there first is up to the scheduler, so many rounds give both orders a
    // chance.
    for (int round = 0; round < 200; ++round) {
        SpeechChannelTable table;
        const auto generation = table.beginGeneration();
        bool registered = false;
        std::thread startUp([&] { registered = table.registerIfCurrent(client, generation); });
        const auto ended = table.endGeneration();
        startUp.join();
        // Read after join, so a plain bool is enough. If the start-up won, the stop must have
        // returned its client; if it lost, registration failed and the stop returned nothing.
        EXPECT_EQ(registered, ended == std::vector{client});
        EXPECT_FALSE(table.accepts(client));
    }
}

}  // namespace
}  // namespace quendra
