/*
 * Runs the on-device transcriber end to end on synthesized speech and checks the events it
 * reports. Tests feed audio for one or both speakers through a harness, wait in runUntil or
 * awaitFinals for the recognised text, and compare it with the spoken sentence by word error rate,
 * because a decoder rarely returns a sentence exactly. The parameterised suite prepares the
 * installed model before each test, then covers start, pause, resume and stop for both engine
 * kinds. The second suite builds missing, incomplete or damaged model directories under a
 * temporary root and checks how preparation and start report them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/configuration/desktop_words.hpp"
#include "core/speech/on_device_transcriber.hpp"
#include "tests/support/synthesized_speech.hpp"
#include "tests/support/transcriber_harness.hpp"
#include "tests/support/word_error_rate.hpp"

namespace quendra {
namespace {

using quendra::testing::appendSilence;
using quendra::testing::synthesizeSpeech;
using quendra::testing::TranscriberHarness;
using quendra::testing::wordErrorRate;
using Event = TranscriberHarness::Event;

constexpr auto adviser = MeetingSpeaker::adviser;
constexpr auto client = MeetingSpeaker::client;

// These sentences are both the text given to the synthesizer and the reference the transcript is
// scored against, so changing one also changes how many wrong words the 0.15 limit tolerates.
const std::string retirement =
    "we should review your retirement savings before the end of the financial year";
const std::string insurance = "we will meet again next week to discuss your insurance policy";
const std::string statement = "please send me the statement for the last three months";
const std::string market = "the market has been very good for most investors this year";

// Waits for a partial of a few words that is still in progress, then checks that
// `interrupt` turns exactly that text into the speaker's latest final at once.
void expectCommittedInProgress(TranscriberHarness& harness, MeetingSpeaker speaker,
                               const std::function<void()>& interrupt) {
    // A final as the latest event keeps this waiting until a newer partial arrives. "we should" is
    // too short, while "we should review" qualifies. An ASSERT failure returns from this helper
    // only, so the calling test carries on.
    ASSERT_TRUE(harness.runUntil([&] {
        const Event* last = harness.lastOf(speaker);
        return last && last->kind == Event::Kind::partial &&
               quendra::testing::scoringWords(last->text).size() >= 3;
    }));
    // The text is copied because the interrupt is expected to give the speaker a newer event, and
    // lastOf would then no longer lead to this partial.
    const std::string inProgress = harness.lastOf(speaker)->text;
    interrupt();
    // Nothing waits between the interrupt and this lookup, so the final must already be recorded
    // when pause or stop returns.
    const Event* committed = harness.lastOf(speaker);
    ASSERT_EQ(committed->kind, Event::Kind::final);
    EXPECT_EQ(committed->text, inProgress);
}

// A trailing silence of 0 leaves the utterance open, which the pause and stop tests need; passing
// settle lets the engine end it by itself.
PcmAudioBuffer spoken(const std::string& text, double trailingSilence) {
    PcmAudioBuffer speech = synthesizeSpeech(text, "slt");
    appendSilence(speech, trailingSilence);
    return speech;
}

// Another voice, at the call's 48 kHz stereo, so it goes through the resampler.
PcmAudioBuffer spokenOnTheCall(const std::string& text, double trailingSilence) {
    PcmAudioBuffer speech = synthesizeSpeech(text, "rms");
    appendSilence(speech, trailingSilence);
    return quendra::testing::asCallAudio(speech);
}

// Each test runs once per engine kind, on a fixture and harness of its own, so no events or
// transcriber state carry over between tests.
class PocketSphinxEngineTest : public ::testing::TestWithParam<SpeechEngineKind> {
  protected:
    // Long enough after speech for either engine to end the utterance: the end of speech,
    // or the 2.6 s without new text that ends a bounded task.
    static constexpr double settle = 3.5;

    void SetUp() override {
        // The harness asks for en_AU but the expected label is en-US, so these tests depend on the
        // fallback to the installed US English model. A fatal failure here keeps the test body
        // from running.
        const TranscriberPrepareResult prepared = harness.prepare();
        ASSERT_EQ(prepared, TranscriberPrepareResult(std::string("On-device (en-US)")));
        ASSERT_EQ(harness.transcriber->activeLocaleLabel(), "On-device (en-US)");
    }

    TranscriberHarness harness{GetParam(), {PocketSphinxModel::defaultRoot(), "en_AU"}};
};

TEST_P(PocketSphinxEngineTest, SpeechBecomesFinalTextCloseToWhatWasSaidAfterPartials) {
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.feed(adviser, spoken(retirement, settle));
    EXPECT_TRUE(harness.awaitFinals(adviser, retirement)) << "heard: " << harness.finals(adviser);
    // The sentence has 13 words, so one wrong word gives about 0.08 and passes, while two give
    // about 0.154 and fail.
    EXPECT_LT(wordErrorRate(retirement, harness.finals(adviser)), 0.15);

    const auto firstPartial = harness.firstOf(Event::Kind::partial, adviser);
    const auto firstFinal = harness.firstOf(Event::Kind::final, adviser);
    // Both must be present before they are dereferenced in the order check below.
    ASSERT_TRUE(firstPartial && firstFinal);
    EXPECT_LT(*firstPartial, *firstFinal);
    for (const Event& event : harness.events) {
        if (event.kind != Event::Kind::final) continue;
        EXPECT_GE(event.start, 0);
        EXPECT_GE(event.end, event.start + 0.5);
    }
    // Only the adviser was fed, so a client final would mean audio had crossed channels.
    EXPECT_FALSE(harness.firstOf(Event::Kind::final, client));
}

TEST_P(PocketSphinxEngineTest, PauseCommitsTheUtteranceInProgressAndHearsNothingUntilResume) {
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.feed(adviser, spoken(retirement, 0));
    expectCommittedInProgress(harness, adviser, [&] { harness.transcriber->pause(); });

    harness.feed(adviser, spoken(insurance, settle));  // while paused: dropped
    harness.transcriber->resume();
    // Marks where the events after the resume begin, so the final committed by the pause is left
    // out of the comparison with the new sentence.
    const std::size_t resumedAt = harness.events.size();
    harness.feed(adviser, spoken(statement, settle));
    EXPECT_TRUE(harness.awaitFinals(adviser, statement, resumedAt))
        << "heard after resuming: " << harness.finals(adviser, resumedAt);
}

TEST_P(PocketSphinxEngineTest, StopCommitsTheUtteranceInProgressAndEndsTheChannels) {
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.feed(client, spokenOnTheCall(insurance, 0));
    expectCommittedInProgress(harness, client, [&] { harness.transcriber->stop(); });

    // A new meeting hears only its own audio.
    const std::size_t restartedAt = harness.events.size();
    harness.feed(client, spoken(retirement, settle));  // between meetings: dropped
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.feed(client, spokenOnTheCall(market, settle));
    EXPECT_TRUE(harness.awaitFinals(client, market, restartedAt))
        << "heard in the new meeting: " << harness.finals(client, restartedAt);
}

TEST_P(PocketSphinxEngineTest, AStopBeforeTheChannelsStartedLeavesNothingListening) {
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.transcriber->stop();  // the channels' start-ups are still queued
    harness.feed(adviser, spoken(retirement, settle));
    // Preparing again reaches each worker only after everything queued before it.
    ASSERT_EQ(harness.prepare(), TranscriberPrepareResult(std::string("On-device (en-US)")));
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // element.
    EXPECT_TRUE(harness.events.empty()) << harness.events.front().text;

    // Of two quick starts the second decides the channels.
    harness.transcriber->start(MeetingCaptureMode::inPerson);
    // The client's audio shows which start won: an in-person meeting ignores it, so its text can
    // appear only if the online mode took effect.
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    harness.feed(client, spokenOnTheCall(market, settle));
    EXPECT_TRUE(harness.awaitFinals(client, market)) << "heard: " << harness.finals(client);
}

TEST_P(PocketSphinxEngineTest, InPersonMeetingsIgnoreTheCallsAudio) {
    harness.transcriber->start(MeetingCaptureMode::inPerson);
    // The client is fed first, so by the time the adviser's final arrives the client's speech has
    // had its chance to produce events.
    harness.feed(client, spoken(insurance, settle));
    harness.feed(adviser, spoken(statement, settle));
    EXPECT_TRUE(harness.awaitFinals(adviser, statement)) << "heard: " << harness.finals(adviser);
    EXPECT_FALSE(harness.firstOf(Event::Kind::partial, client));
    EXPECT_FALSE(harness.firstOf(Event::Kind::final, client));
}

TEST_P(PocketSphinxEngineTest, TwoSpeakersDecodedAtOnceStaySeparate) {
    // Both buffers are synthesized before the threads start, so the threads do nothing but feed
    // and the two channels receive audio at the same time.
    const PcmAudioBuffer adviserSpeech = spoken(retirement, settle);
    const PcmAudioBuffer clientSpeech = spokenOnTheCall(insurance, settle);
    harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
    std::thread micThread([&] { harness.feed(adviser, adviserSpeech); });
    std::thread callThread([&] { harness.feed(client, clientSpeech); });
    micThread.join();
    callThread.join();
    // One condition covers both speakers because either may finish first. The insurance sentence
    // has 11 words, so one error (about 0.09) passes and two (about 0.18) do not.
    EXPECT_TRUE(harness.runUntil([&] {
        return wordErrorRate(retirement, harness.finals(adviser)) < 0.15 &&
               wordErrorRate(insurance, harness.finals(client)) < 0.15;
    })) << "adviser: "
        << harness.finals(adviser) << "\nclient: " << harness.finals(client);
}

INSTANTIATE_TEST_SUITE_P(EachKind, PocketSphinxEngineTest,
                         ::testing::Values(SpeechEngineKind::streaming, SpeechEngineKind::task),
                         [](const auto& info) {
                             // The raw value becomes the test name's suffix, so it must be unique
                             // per kind and use only characters GoogleTest accepts in names.
                             return std::string(speech_engine_kind::rawValue(info.param));
                         });

class PocketSphinxPreparationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quendra-models-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
    }
    // remove_all deletes symbolic links without following them, so the installed model that a test
    // links to stays intact.
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(PocketSphinxPreparationTest, NoModelForAnyCandidateLanguageIsUnavailable) {
    TranscriberHarness harness(SpeechEngineKind::streaming, {root / "missing", "en_AU"});
    EXPECT_EQ(harness.prepare(), TranscriberPrepareResult(TranscriberError::onDeviceUnavailable()));
    // With no model chosen, the label carries no locale in parentheses.
    EXPECT_EQ(harness.transcriber->activeLocaleLabel(), "On-device");

    // The directories exist but hold no files, so finding the folder alone must not count as
    // having a model.
    std::filesystem::create_directories(root / "en-us" / "en-us");  // an incomplete model
    TranscriberHarness incomplete(SpeechEngineKind::task, {root, "en_AU"});
    EXPECT_EQ(incomplete.prepare(),
              TranscriberPrepareResult(TranscriberError::onDeviceUnavailable()));
}

TEST_F(PocketSphinxPreparationTest, AModelThatCannotBeLoadedFailsWithItsReason) {
    // The installed acoustic model with a damaged language model. (A damaged acoustic model
    // is not tried: the library ends the process on it.)
    const std::filesystem::path installed = PocketSphinxModel::defaultRoot() / "en-us";
    // The links rename the US files to the en-au pattern, so the directory looks complete and
    // passes as an Australian model. Only the language model's content is bad, which moves the
    // failure from finding the model to loading it.
    std::filesystem::create_directories(root / "en-au");
    std::filesystem::create_directory_symlink(installed / "en-us", root / "en-au" / "en-au");
    std::filesystem::create_symlink(installed / "cmudict-en-us.dict",
                                    root / "en-au" / "cmudict-en-au.dict");
    std::ofstream(root / "en-au" / "en-au.lm.bin") << "not a language model\n";

    // No locale is given, yet the expected message names en-AU, so that language must be among the
    // candidates tried by default.
    TranscriberHarness harness(SpeechEngineKind::streaming, {root, std::nullopt});
    const TranscriberPrepareResult result = harness.prepare();
    // Checked fatally because std::get on the next line throws if the result holds the label
    // instead.
    ASSERT_TRUE(std::holds_alternative<TranscriberError>(result));
    const auto& error = std::get<TranscriberError>(result);
    EXPECT_EQ(error.kind(), TranscriberError::Kind::failed);
    EXPECT_EQ(error.errorDescription(),
              "Could not start on-device transcription: the speech model en-AU could not be "
              "loaded");
}

TEST_F(PocketSphinxPreparationTest, ChannelsStartedWithoutAModelEachReportWhy) {
    // The recorder never starts after a failed preparation; should it, the Adviser hears why.
    const std::map<SpeechEngineKind, std::string> notices{
        {SpeechEngineKind::streaming, "Could not start " + std::string(DesktopWords::speechEngine) +
                                          ": the speech model is not loaded"},
        {SpeechEngineKind::task, std::string(DesktopWords::speechEngine) +
                                     " note: the speech model is not loaded. Check that the " +
                                     std::string(DesktopWords::speechModelPackage) +
                                     " package is installed."}};
    // prepare is deliberately not called, so start meets channels with no model. The wording
    // differs by engine kind, hence the map.
    for (const auto& [kind, notice] : notices) {
        TranscriberHarness harness(kind, {root, "en_AU"});
        harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
        // An online meeting runs two channels, adviser and client, and each reports once, which
        // makes two notices with the same text.
        EXPECT_TRUE(harness.runUntil([&] { return harness.events.size() == 2; }))
            << speech_engine_kind::rawValue(kind) << ": " << harness.events.size() << " notices";
        for (const Event& event : harness.events) {
            EXPECT_EQ(event.kind, Event::Kind::notice);
            EXPECT_EQ(event.text, notice);
        }
    }
}

}  // namespace
}  // namespace quendra
