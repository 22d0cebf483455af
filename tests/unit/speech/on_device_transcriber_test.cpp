/*
 * Puts a fake engine behind the transcriber and checks what passes between them in both
 * directions. Calls go down from the transcriber to the engine it made through one of two
 * factories, and results come back up through the callbacks it sets on that engine. The fixture
 * runs each test once per engine kind, with chosen() and other() telling the used engine from the
 * one that must stay unmade. An engine exists only after prepare or start, so chosen() is null
 * before that.
 */
#include "core/speech/on_device_transcriber.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quendra {
namespace {

// Records what the transcriber hands it; the test plays the recogniser's side.
class FakeSpeechEngine : public SpeechEngine {
  public:
    // The completion is held rather than called, so a test decides when preparation ends and with
    // what result. A second prepare replaces the one held.
    std::function<void(TranscriberPrepareResult)> pendingPreparation;
    std::vector<MeetingCaptureMode> starts;
    // The frame count stands in for the samples, which is enough to tell one buffer from another
    // here.
    std::vector<std::pair<MeetingSpeaker, std::size_t>> appended;
    int pauses = 0, resumes = 0, stops = 0;

    void prepare(std::function<void(TranscriberPrepareResult)> completion) override {
        pendingPreparation = std::move(completion);
    }
    void start(MeetingCaptureMode mode) override { starts.push_back(mode); }
    void append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker) override {
        appended.emplace_back(speaker, buffer.frameCount());
    }
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    void stop() override { ++stops; }
};

class OnDeviceTranscriberTest : public ::testing::TestWithParam<SpeechEngineKind> {
  protected:
    // Borrowed pointers: the factories hand ownership away in a unique_ptr, so these are null
    // until a factory runs and must not be used once the engine is destroyed.
    FakeSpeechEngine* streaming = nullptr;
    FakeSpeechEngine* task = nullptr;
    int streamingMade = 0, taskMade = 0;
    // Declared after the pointers and counters because members are initialised in that order. Were
    // it first, their initialisers would run after create and wipe anything a factory had stored
    // through this.
    std::shared_ptr<OnDeviceTranscriber> transcriber = OnDeviceTranscriber::create(
        GetParam(),
        [this] {
            ++streamingMade;
            auto engine = std::make_unique<FakeSpeechEngine>();
            streaming = engine.get();
            return engine;
        },
        [this] {
            ++taskMade;
            auto engine = std::make_unique<FakeSpeechEngine>();
            task = engine.get();
            return engine;
        });

    FakeSpeechEngine* chosen() const {
        return GetParam() == SpeechEngineKind::streaming ? streaming : task;
    }
    FakeSpeechEngine* other() const {
        return GetParam() == SpeechEngineKind::streaming ? task : streaming;
    }
};

TEST_P(OnDeviceTranscriberTest, MakesOnlyTheChosenEngineOnceAndKeepsItAcrossMeetings) {
    // No engine exists yet, so these four calls must be dropped. The adviser buffer is not queued
    // either: the appended list checked at the end holds only client entries.
    transcriber->append(PcmAudioBuffer{{0.1f, 0.2f}, 1, 16000}, MeetingSpeaker::adviser);
    transcriber->pause();
    transcriber->resume();
    transcriber->stop();
    EXPECT_EQ(streamingMade + taskMade, 0) << "only preparing or starting makes an engine";

    for (int meeting = 0; meeting < 2; ++meeting) {
        // The completion is empty and is never run here, since the fake only stores it.
        transcriber->prepare({});
        transcriber->start(MeetingCaptureMode::inPerson);
        // Four samples in two channels are 2 frames, the count expected in appended below.
        transcriber->append(PcmAudioBuffer{{0.1f, 0.2f, 0.3f, 0.4f}, 2, 48000},
                            MeetingSpeaker::client);
        transcriber->pause();
        transcriber->resume();
        transcriber->stop();
    }
    EXPECT_EQ(GetParam() == SpeechEngineKind::streaming ? streamingMade : taskMade, 1);
    EXPECT_EQ(other(), nullptr);
    ASSERT_NE(chosen(), nullptr);
    // Two meetings through one engine leave two entries. With parentheses the vector holds two
    // copies of the mode; braces would try to list 2 and the mode as elements.
    EXPECT_EQ(chosen()->starts, std::vector(2, MeetingCaptureMode::inPerson));
    EXPECT_EQ(chosen()->appended, (std::vector<std::pair<MeetingSpeaker, std::size_t>>(
                                      2, {MeetingSpeaker::client, 2})));
    EXPECT_EQ(chosen()->pauses, 2);
    EXPECT_EQ(chosen()->resumes, 2);
    EXPECT_EQ(chosen()->stops, 2);
}

TEST_P(OnDeviceTranscriberTest, StoresTheLabelOfASuccessfulPreparationBeforeItsCompletion) {
    EXPECT_EQ(transcriber->activeLocaleLabel(), "On-device");
    std::optional<TranscriberPrepareResult> received;
    std::string labelSeenByCompletion;
    transcriber->prepare([&](TranscriberPrepareResult result) {
        // Reading the label inside the completion is what proves the order. Read after prepare had
        // finished, it would look the same whichever came first.
        labelSeenByCompletion = transcriber->activeLocaleLabel();
        received = std::move(result);
    });
    chosen()->pendingPreparation(std::string("On-device (en-US)"));
    EXPECT_EQ(labelSeenByCompletion, "On-device (en-US)");
    EXPECT_EQ(received, TranscriberPrepareResult(std::string("On-device (en-US)")));

    transcriber->prepare([&](TranscriberPrepareResult result) { received = std::move(result); });
    chosen()->pendingPreparation(TranscriberError::onDeviceUnavailable());
    EXPECT_EQ(received, TranscriberPrepareResult(TranscriberError::onDeviceUnavailable()));
    EXPECT_EQ(transcriber->activeLocaleLabel(), "On-device (en-US)")
        << "a failed preparation keeps the last good label";
}

TEST_P(OnDeviceTranscriberTest, RelaysEngineResultsAndReadsTheMeetingClock) {
    std::vector<std::string> events;
    transcriber->onPartialText = [&](MeetingSpeaker speaker, const std::string& text) {
        events.push_back(std::string(meeting_speaker::rawValue(speaker)) + " partial " + text);
    };
    transcriber->onFinalSegment = [&](MeetingSpeaker speaker, const std::string& text, double start,
                                      double end) {
        events.push_back(std::string(meeting_speaker::rawValue(speaker)) + " final " + text + " " +
                         std::to_string(start) + "-" + std::to_string(end));
    };
    transcriber->onDiagnosticWarning = [&](const std::string& message) {
        events.push_back("notice " + message);
    };
    transcriber->start(MeetingCaptureMode::onlineMeeting);
    FakeSpeechEngine& engine = *chosen();

    // The engine's clock looks up the transcriber's elapsedProvider at each call, so one set after
    // start is still seen: first 0.0, then 42.5.
    EXPECT_EQ(engine.elapsedProvider(), 0.0) << "no meeting clock yet";
    transcriber->elapsedProvider = [] { return 42.5; };
    EXPECT_EQ(engine.elapsedProvider(), 42.5);

    engine.onPartialText(MeetingSpeaker::client, "hello");
    engine.onFinalSegment(MeetingSpeaker::adviser, "hello there", 1.0, 2.5);
    engine.onDiagnosticWarning("trouble");
    // std::to_string writes a double with six decimals, hence 1.000000-2.500000.
    EXPECT_EQ(events, (std::vector<std::string>{"Client partial hello",
                                                "Adviser final hello there 1.000000-2.500000",
                                                "notice trouble"}));
}

TEST_P(OnDeviceTranscriberTest, EngineCallbacksDoNothingOnceTheTranscriberIsGone) {
    int calls = 0;
    transcriber->onPartialText = [&](MeetingSpeaker, const std::string&) { ++calls; };
    transcriber->elapsedProvider = [] { return 9.0; };
    transcriber->start(MeetingCaptureMode::inPerson);
    // A result already on its way to the main thread holds copies of the callbacks.
    auto partial = chosen()->onPartialText;
    auto clock = chosen()->elapsedProvider;
    // Drops the test's only reference. The engine's callbacks must not keep the transcriber alive,
    // or the late partial would still be counted and the clock would still read 9.0.
    transcriber.reset();
    partial(MeetingSpeaker::adviser, "late");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clock(), 0.0);
}

// The third argument names each run after its kind. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(EachKind, OnDeviceTranscriberTest,
                         ::testing::Values(SpeechEngineKind::streaming, SpeechEngineKind::task),
                         [](const auto& info) {
                             return std::string(speech_engine_kind::rawValue(info.param));
                         });

TEST(SpeechEngineKindTest, AForcedKindWinsOtherwiseEndOfSpeechDecides) {
    using K = SpeechEngineKind;
    // Without a forced kind the flag decides. The last two cases pair each forced kind with the
    // flag that would have picked the other one.
    EXPECT_EQ(speech_engine_kind::choose(std::nullopt, true), K::streaming);
    EXPECT_EQ(speech_engine_kind::choose(std::nullopt, false), K::task);
    EXPECT_EQ(speech_engine_kind::choose(K::task, true), K::task);
    EXPECT_EQ(speech_engine_kind::choose(K::streaming, false), K::streaming);
}

TEST(SpeechEngineKindTest, ReadsOnlyTheExactNames) {
    EXPECT_EQ(speech_engine_kind::fromRawValue("streaming"), SpeechEngineKind::streaming);
    EXPECT_EQ(speech_engine_kind::fromRawValue("task"), SpeechEngineKind::task);
    // Matching is case-sensitive and neither trims nor accepts a longer word, so " task" and
    // "tasks" are no kind.
    for (const char* other : {"", "Task", "STREAMING", " task", "tasks", "auto"})
        EXPECT_EQ(speech_engine_kind::fromRawValue(other), std::nullopt) << other;
}

}  // namespace
}  // namespace quendra
