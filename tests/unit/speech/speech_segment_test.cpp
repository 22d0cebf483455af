/*
 * Checks which text becomes a transcript segment and what times it gets, for both ways of
 * recognising. StreamingUtterance starts at its first partial with words, or failing that where
 * the last one ended; RecognitionTask starts where begin puts it. Both trim the text and return
 * nothing when there is none to commit.
 */
#include <gtest/gtest.h>

#include "core/configuration/desktop_words.hpp"
#include "core/speech/recognition_task.hpp"
#include "core/speech/speech_segment.hpp"
#include "core/speech/streaming_utterance.hpp"

namespace quendra {
namespace {

TEST(SpeechSegmentTest, RunsFromTheSegmentStartToTheCommitAndLastsHalfASecond) {
    struct Case {
        std::optional<double> now;
        double segmentStart;
        SpeechSegment expected;
    };
    // In each row the start is the earlier of the clock and the segment start, and the end is at
    // least 0.5 s later. With now 9.7 and start 9.5 the end becomes 10.0, not 9.7.
    const Case cases[]{
        {12.0, 9.5, {9.5, 12.0}},
        {4.0, 4.2, {4.0, 4.5}},  // the clock reads earlier than the segment start
        {9.7, 9.5, {9.5, 10.0}},
        {std::nullopt, 3.0, {3.0, 3.5}},  // no meeting clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeechSegment::committedAt(c.now, c.segmentStart), c.expected)
            << c.now.value_or(-1) << " " << c.segmentStart;
}

TEST(StreamingUtteranceTest, AnUtteranceBeginsAtItsFirstPartial) {
    StreamingUtterance utterance;
    utterance.restartAt(0.0);
    EXPECT_EQ(utterance.partial("  the", 30.0), "the");
    EXPECT_EQ(utterance.partial("the rate is", 31.5), "the rate is");
    // The start is 30.0, from the first partial. Neither restartAt(0.0) nor the later partial at
    // 31.5 sets it.
    EXPECT_EQ(utterance.final("the rate is fixed\n", 33.2),
              (SpeechCommit{"the rate is fixed", {30.0, 33.2}}));
}

TEST(StreamingUtteranceTest, AFinalWithoutPartialBeginsWhereThePreviousOneWasFinalised) {
    StreamingUtterance utterance;
    utterance.restartAt(2.0);
    EXPECT_EQ(utterance.final("yes", 4.0), (SpeechCommit{"yes", {2.0, 4.0}}));
    EXPECT_EQ(utterance.final("no", 7.0), (SpeechCommit{"no", {4.0, 7.0}}));
    // A blank final commits nothing but still moves the start, so "maybe" runs from 9.0 and not
    // from 7.0.
    EXPECT_EQ(utterance.final("   ", 9.0), std::nullopt);
    EXPECT_EQ(utterance.final("maybe", 10.0), (SpeechCommit{"maybe", {9.0, 10.0}}));
}

TEST(StreamingUtteranceTest, BlankPartialsNeitherShowNorStartAnUtterance) {
    StreamingUtterance utterance;
    utterance.restartAt(0.0);
    // Had this blank partial begun the utterance, "hello" would start at 5.0 instead of 6.0.
    EXPECT_EQ(utterance.partial(" \n", 5.0), std::nullopt);
    EXPECT_EQ(utterance.partial("hello", 6.0), "hello");
    EXPECT_EQ(utterance.commitPartial(8.0), (SpeechCommit{"hello", {6.0, 8.0}}));
}

TEST(StreamingUtteranceTest, PauseCommitsThePartialAndResumeStartsTheNextUtteranceAfterIt) {
    StreamingUtterance utterance;
    utterance.restartAt(0.0);
    utterance.partial("we can review", 10.0);
    EXPECT_EQ(utterance.commitPartial(12.0), (SpeechCommit{"we can review", {10.0, 12.0}}));
    // Committing uses the partial up, so a second commit cannot put the same words in the
    // transcript twice.
    EXPECT_EQ(utterance.commitPartial(12.0), std::nullopt) << "committed once";
    utterance.restartAt(12.0);  // resumed; the clock stood still while paused
    EXPECT_EQ(utterance.final("next year", 14.0), (SpeechCommit{"next year", {12.0, 14.0}}));
}

TEST(RecognitionTaskTest, EachTaskIsOneSegmentFromItsBeginningToItsCommit) {
    RecognitionTask task;
    task.begin(5.0);
    EXPECT_EQ(task.noteText("buy"), "buy");
    EXPECT_EQ(task.noteText("   "), std::nullopt);
    EXPECT_EQ(task.noteText("buy the bonds "), "buy the bonds");
    EXPECT_EQ(task.commitLatest(8.0), (SpeechCommit{"buy the bonds", {5.0, 8.0}}));
    EXPECT_EQ(task.commitLatest(9.0), std::nullopt) << "committed once";

    task.begin(9.0);
    EXPECT_EQ(task.commitLatest(11.0), std::nullopt) << "a task without text commits nothing";
    // With no clock at either end the task counts as starting at 0.0, and the half-second minimum
    // gives it an end of 0.5.
    task.begin(std::nullopt);
    task.noteText("hi");
    EXPECT_EQ(task.commitLatest(std::nullopt), (SpeechCommit{"hi", {0.0, 0.5}}));
}

TEST(RecognitionTaskTest, ReportsOneRealFailurePerStream) {
    RecognitionTask task;
    // Silence and cancellation are not reported, whatever the case of the letters. They do not use
    // up the single report either, as "Decoder failed" still gets through.
    EXPECT_EQ(task.diagnosticFor("No speech detected"), std::nullopt);
    EXPECT_EQ(task.diagnosticFor("Recognition request was CANCELED"), std::nullopt);
    EXPECT_EQ(task.diagnosticFor("Decoder failed"),
              std::string(DesktopWords::speechEngine) + " note: Decoder failed. Check that the " +
                  std::string(DesktopWords::speechModelPackage) + " package is installed.");
    EXPECT_EQ(task.diagnosticFor("Another failure"), std::nullopt);
}

}  // namespace
}  // namespace quendra
