// The capture engine on a real PulseAudio server: sound played into the call sink must
// reach the Client, sound played into the microphone's feed the Adviser, and the fallbacks
// of a missing microphone, a missing server and changing devices must hold.

#include "platform/speech/pulse_audio_capture_engine.hpp"

#include <glib.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/speech/audio_capture_interruption.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra {
namespace {

using test::PulseAudioServer;
using test::SoundProcess;
using namespace std::chrono_literals;

// What one speaker's capture thread handed on. A block counts as loud when it holds part of
// a played tone; the sinks are silent otherwise.
struct Heard {
    // Atomic because the capture thread writes these while the test thread polls them. The
    // thread's name is a string, so it needs the mutex instead.
    std::atomic<std::size_t> blocks{0};
    std::atomic<std::size_t> loudBlocks{0};
    std::atomic<bool> lastBlockLoud{false};
    std::atomic<std::uint32_t> channelCount{0};
    std::atomic<double> sampleRate{0};
    std::mutex threadMutex;
    std::string threadName;
};

std::string currentThreadName() {
    // Linux limits a thread's name to 15 characters and a terminating zero, so 16 bytes hold the
    // longest one.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// One sample beyond 0.05 in either direction is enough, so a block that holds just the start or
// the end of a tone counts as loud too.
bool isLoud(const PcmAudioBuffer& buffer) {
    for (float sample : buffer.samples) {
        if (std::abs(sample) > 0.05f) return true;
    }
    return false;
}

class PulseAudioCaptureEngineTest : public ::testing::Test {
  protected:
    void startServer(PulseAudioServer::Options options = {}) {
        // The server comes first because the tone is written into its scratch directory.
        server = std::make_unique<PulseAudioServer>(std::move(options));
        tone = server->scratchDirectory() / "tone.wav";
        PulseAudioServer::writeTone(tone, 440, 30);
    }

    void makeEngine() {
        engine = std::make_unique<PulseAudioCaptureEngine>();
        // Runs on the capture thread, as the thread name recorded here shows, so it may touch only
        // the atomics and the locked name. The level and notice handlers below append to plain
        // vectors that the test reads without a lock; they rely on being called from the main
        // context, which the test thread itself runs.
        engine->onAudioBuffer = [this](MeetingSpeaker speaker, const PcmAudioBuffer& buffer) {
            Heard& heard = heardBy(speaker);
            heard.channelCount = buffer.channelCount;
            heard.sampleRate = buffer.sampleRate;
            {
                std::lock_guard lock(heard.threadMutex);
                heard.threadName = currentThreadName();
            }
            const bool loud = isLoud(buffer);
            heard.lastBlockLoud = loud;
            if (loud) ++heard.loudBlocks;
            // Counted last, so that a test that sees the count grow also finds the loudness, rate
            // and channel count of that block, or of a later one, already stored.
            ++heard.blocks;
        };
        engine->onAudioLevel = [this](MeetingSpeaker speaker, float level) {
            levels[static_cast<std::size_t>(speaker)].push_back(level);
        };
        engine->onNotice = [this](const std::string& message, bool showsSettings) {
            notices.emplace_back(message, showsSettings);
        };
    }

    // The start's answer; fails the test when none comes.
    std::optional<AudioCaptureError> start(MeetingCaptureMode mode) {
        // An engine that exists is used again, so a test can start twice on the same one, or make
        // it beforehand to call it directly.
        if (!engine) makeEngine();
        // The outer optional tells whether an answer came, the inner one holds the error. A
        // successful start assigns an empty error, which still fills the outer optional and ends
        // the wait.
        std::optional<std::optional<AudioCaptureError>> answer;
        engine->start(mode, [&](std::optional<AudioCaptureError> error) { answer = error; });
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); })) << "the start never completed";
        // Without an answer the caller gets an error, not nullopt, so a missing answer cannot pass
        // for a successful start.
        return answer.value_or(AudioCaptureError::engineFailed("no answer"));
    }

    // Runs the main context until the condition holds; false when it did not within a bound
    // far beyond the server's start-up delay.
    static bool runUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The condition is checked before the main context runs, so one that already holds returns
        // at once and leaves pending events undelivered. FALSE keeps each iteration from blocking:
        // the capture threads' counters do not wake the main context, so they are polled about
        // every 5 ms, and the deadline holds even when no event arrives.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Keeps the main context running for a fixed time, for tests that check that something does
    // not happen and so have no condition to wait for.
    static void runFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    // The speaker's enumerator value is the index here and in levels, so the two speakers must
    // have the values 0 and 1.
    Heard& heardBy(MeetingSpeaker speaker) { return heard[static_cast<std::size_t>(speaker)]; }
    const std::vector<float>& levelsOf(MeetingSpeaker speaker) {
        return levels[static_cast<std::size_t>(speaker)];
    }
    // Looks through the levels of the whole test, so once true it stays true. It cannot tell
    // whether the meter is up now; for that, look at the last level.
    bool hasLoudLevel(MeetingSpeaker speaker) {
        for (float level : levelsOf(speaker)) {
            if (level > 0.1f) return true;
        }
        return false;
    }

    // Waits until the speaker hears the tone; the first blocks of a null sink come late.
    void expectToHear(MeetingSpeaker speaker) {
        // Only loud blocks after this call count. That lets a test ask again after a pause, a
        // device change or a reconnection without being satisfied by what was heard earlier.
        const std::size_t before = heardBy(speaker).loudBlocks;
        EXPECT_TRUE(runUntil([&] { return heardBy(speaker).loudBlocks > before; }))
            << meeting_speaker::rawValue(speaker) << " heard nothing loud";
    }

    // An online meeting on the standard server, both sides heard; the tones play on until
    // the processes are dropped.
    std::vector<std::unique_ptr<SoundProcess>> startOnlineMeetingWithBothSpeaking() {
        startServer();
        // EXPECT and not ASSERT, because the fatal assertions of GoogleTest return without a value
        // and do not compile in a function that returns one.
        EXPECT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
        std::vector<std::unique_ptr<SoundProcess>> playing;
        playing.push_back(server->play(tone));
        playing.push_back(server->play(tone, "micfeed"));
        expectToHear(MeetingSpeaker::client);
        expectToHear(MeetingSpeaker::adviser);
        return playing;
    }

    // Waits until what the speaker hears is silent again, after a tone stopped.
    void waitForSilence(MeetingSpeaker speaker) {
        // At least six more blocks must arrive, so that blocks of the tone still under way have
        // passed before the last one is judged. This works only for a speaker whose blocks keep
        // flowing in silence; if they stop, the wait runs into its deadline.
        const std::size_t before = heardBy(speaker).blocks;
        EXPECT_TRUE(runUntil([&] {
            return heardBy(speaker).blocks > before + 5 && !heardBy(speaker).lastBlockLoud;
        }));
    }

    std::unique_ptr<PulseAudioServer> server;
    std::filesystem::path tone;
    std::unique_ptr<PulseAudioCaptureEngine> engine;
    std::array<Heard, 2> heard;
    // In order of arrival, so back() is what the meter shows now. It may be called only once a
    // level has come.
    std::array<std::vector<float>, 2> levels;
    std::vector<std::pair<std::string, bool>> notices;
};

TEST_F(PulseAudioCaptureEngineTest, OnlineTheCallIsTheClientAndTheMicrophoneTheAdviser) {
    startServer();
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    EXPECT_TRUE(notices.empty());

    {
        const auto call = server->play(tone);
        expectToHear(MeetingSpeaker::client);
        EXPECT_TRUE(runUntil([&] { return hasLoudLevel(MeetingSpeaker::client); }));
    }
    // The call never leaks into the Adviser's voice, though the Adviser's blocks flow.
    EXPECT_TRUE(runUntil([&] { return heardBy(MeetingSpeaker::adviser).blocks > 0; }));
    EXPECT_EQ(heardBy(MeetingSpeaker::adviser).loudBlocks, 0u);
    EXPECT_FALSE(hasLoudLevel(MeetingSpeaker::adviser));

    // The count below is a baseline, so the end of the call's tone must have passed first. One
    // late loud block would look like the microphone leaking into the Client.
    waitForSilence(MeetingSpeaker::client);
    const std::size_t callLoudBlocks = heardBy(MeetingSpeaker::client).loudBlocks;
    {
        const auto voice = server->play(tone, "micfeed");
        expectToHear(MeetingSpeaker::adviser);
        EXPECT_TRUE(runUntil([&] { return hasLoudLevel(MeetingSpeaker::adviser); }));
    }
    EXPECT_EQ(heardBy(MeetingSpeaker::client).loudBlocks, callLoudBlocks);

    for (MeetingSpeaker speaker : meeting_speaker::allCases) {
        EXPECT_EQ(heardBy(speaker).channelCount, 1u);
        EXPECT_EQ(heardBy(speaker).sampleRate, 48000);
    }
}

// The system's tools (top, /proc) tell the two capture threads apart by these names.
TEST_F(PulseAudioCaptureEngineTest, EachSourceIsDeliveredOnAThreadNamedAfterIt) {
    startServer();
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    // Both names are empty until the first block of each source has come.
    ASSERT_TRUE(runUntil([&] {
        return heardBy(MeetingSpeaker::adviser).blocks > 0 &&
               heardBy(MeetingSpeaker::client).blocks > 0;
    }));
    const auto threadOf = [&](MeetingSpeaker speaker) {
        // The capture thread rewrites the name with every block, so even this short read needs the
        // lock.
        std::lock_guard lock(heardBy(speaker).threadMutex);
        return heardBy(speaker).threadName;
    };
    EXPECT_EQ(threadOf(MeetingSpeaker::adviser), "mic-audio");
    EXPECT_EQ(threadOf(MeetingSpeaker::client), "sc-audio");
}

TEST_F(PulseAudioCaptureEngineTest, InPersonOnlyTheMicrophoneIsRecorded) {
    startServer();
    const auto speech = server->scratchDirectory() / "speech.wav";
    PulseAudioServer::writeSpeech(speech, "Let us review your retirement savings plan today.");
    ASSERT_EQ(start(MeetingCaptureMode::inPerson), std::nullopt);

    // The call sounds during the whole check, so the Client's zero blocks below mean that it is
    // not recorded, and not that there was nothing to record.
    const auto call = server->play(tone);
    const auto voice = server->play(speech, "micfeed");
    expectToHear(MeetingSpeaker::adviser);
    EXPECT_TRUE(runUntil([&] { return hasLoudLevel(MeetingSpeaker::adviser); }));
    EXPECT_EQ(heardBy(MeetingSpeaker::client).blocks, 0u);
    EXPECT_FALSE(hasLoudLevel(MeetingSpeaker::client));
    EXPECT_TRUE(notices.empty());
}

TEST_F(PulseAudioCaptureEngineTest, RecordsAtTheDevicesOwnRate) {
    // The two devices run at different rates: the call's sink at 32000 and the microphone at
    // 48000. A rate fixed for both sources, or taken from the wrong one, fails one of the two
    // comparisons.
    startServer({.microphone = true,
                 .extraCommands = {"load-module module-null-sink sink_name=call32k rate=32000 "
                                   "channels=2",
                                   "set-default-sink call32k"}});
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    const auto call = server->play(tone);
    expectToHear(MeetingSpeaker::client);
    // Hearing the Client says nothing about the Adviser, whose recorded rate is still 0 until a
    // first block arrives.
    ASSERT_TRUE(runUntil([&] { return heardBy(MeetingSpeaker::adviser).blocks > 0; }));
    EXPECT_EQ(heardBy(MeetingSpeaker::client).sampleRate, 32000);
    EXPECT_EQ(heardBy(MeetingSpeaker::adviser).sampleRate, 48000);
}

TEST_F(PulseAudioCaptureEngineTest, PausedNothingIsDeliveredAndTheMetersShowZero) {
    const auto playing = startOnlineMeetingWithBothSpeaking();

    engine->setPaused(true);
    // Read as soon as setPaused returns: from then on no block may be delivered, not even one that
    // was already on its way.
    const std::size_t adviserBlocks = heardBy(MeetingSpeaker::adviser).blocks;
    const std::size_t clientBlocks = heardBy(MeetingSpeaker::client).blocks;
    // Both tones go on playing meanwhile.
    runFor(1500ms);
    EXPECT_EQ(heardBy(MeetingSpeaker::adviser).blocks, adviserBlocks);
    EXPECT_EQ(heardBy(MeetingSpeaker::client).blocks, clientBlocks);
    for (MeetingSpeaker speaker : meeting_speaker::allCases) {
        // back() on an empty vector is undefined, so this check has to stop the test before the
        // next line.
        ASSERT_FALSE(levelsOf(speaker).empty());
        EXPECT_EQ(levelsOf(speaker).back(), 0.0f) << meeting_speaker::rawValue(speaker);
    }

    // Capture kept running: delivery resumes at once.
    engine->clearPausedFlag();
    expectToHear(MeetingSpeaker::client);
    expectToHear(MeetingSpeaker::adviser);
}

TEST_F(PulseAudioCaptureEngineTest, ASecondStartReplacesTheFirstAndEachIsAnsweredOnce) {
    startServer();
    makeEngine();
    std::vector<std::optional<AudioCaptureError>> firstAnswers;
    // The main context does not run between this start and the next, so the first is still waiting
    // for its answer when the second replaces it.
    engine->start(MeetingCaptureMode::onlineMeeting,
                  [&](std::optional<AudioCaptureError> error) { firstAnswers.push_back(error); });
    ASSERT_EQ(start(MeetingCaptureMode::inPerson), std::nullopt);
    // The order of the two answers is not fixed: the second start may complete before the first
    // one's failure is delivered.
    ASSERT_TRUE(runUntil([&] { return !firstAnswers.empty(); }));
    EXPECT_EQ(firstAnswers,
              (std::vector<std::optional<AudioCaptureError>>{
                  AudioCaptureError::engineFailed("capture was stopped while starting")}));

    // Only the in-person meeting records: the call's audio is not heard.
    const auto call = server->play(tone);
    const auto voice = server->play(tone, "micfeed");
    expectToHear(MeetingSpeaker::adviser);
    EXPECT_EQ(heardBy(MeetingSpeaker::client).blocks, 0u);
    // Checked again after more of the main loop has run, to catch a second answer that comes late.
    EXPECT_EQ(firstAnswers.size(), 1u);
}

TEST_F(PulseAudioCaptureEngineTest, StartsStoppedWhileConnectingAreEachAnsweredOnce) {
    startServer();
    makeEngine();
    const AudioCaptureError stopped =
        AudioCaptureError::engineFailed("capture was stopped while starting");
    // Sized in advance, one list per round, because the callbacks keep writing to it after their
    // round is over. A list, not a single value, makes a double answer visible.
    std::vector<std::vector<std::optional<AudioCaptureError>>> answers(10);
    // The rounds alternate between the capture modes. Rounds 0, 3, 6 and 9 run the main context
    // for 0, 15, 30 and 45 ms before the stop; the others stop at once.
    for (int round = 0; round < 10; ++round) {
        // The round is captured by value: the answer may come when the loop has moved on, and must
        // still land in its own list.
        engine->start(meeting_capture_mode::allCases[round % 2],
                      [&answers, round](std::optional<AudioCaptureError> error) {
                          answers[round].push_back(error);
                      });
        // Some rounds let the connection get somewhere, or even finish, before the stop.
        if (round % 3 == 0) runFor(std::chrono::milliseconds(5 * round));
        engine->stop();
    }
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(answers.begin(), answers.end(),
                           [](const auto& a) { return !a.empty(); });
    }));
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(answers[round].size(), 1u) << "round " << round;
        // Stopped before the main loop could hear back from the server: never started.
        // Otherwise it may have started before its stop.
        const bool mayHaveStarted = round % 3 == 0 && !answers[round].front();
        // A round that ran the main context may succeed, but if it reports an error, that must be
        // the same one as for the other rounds.
        if (!mayHaveStarted) {
            EXPECT_EQ(answers[round].front(), stopped) << "round " << round;
        }
    }

    // The engine is as good as new.
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    const auto voice = server->play(tone, "micfeed");
    expectToHear(MeetingSpeaker::adviser);
    // A whole further start has run by now, so an answer repeated late by one of the stopped
    // rounds would be here.
    for (const auto& answer : answers) EXPECT_EQ(answer.size(), 1u);
}

TEST_F(PulseAudioCaptureEngineTest, AnEngineGoneBeforeItsStartCompletedNeverAnswers) {
    startServer();
    makeEngine();
    bool answered = false;
    engine->start(MeetingCaptureMode::onlineMeeting,
                  [&](std::optional<AudioCaptureError>) { answered = true; });
    // Destroyed before the main context has run, so the answer cannot have been delivered yet.
    // Whatever the start left pending must not call back afterwards.
    engine.reset();
    // Long enough for a start to complete, as the other tests show.
    runFor(1500ms);
    EXPECT_FALSE(answered);
}

TEST_F(PulseAudioCaptureEngineTest, WithoutAServerTheStartFails) {
    const std::string missing =
        "unix:" +
        (std::filesystem::temp_directory_path() / "quendra-no-server" / "native").string();
    const char* previous = std::getenv("PULSE_SERVER");
    // Copied, because the string from getenv may change or vanish with the setenv that follows.
    // The pointer itself is used later only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("PULSE_SERVER", missing.c_str(), 1);
    // start() keeps using the same engine, so the second mode also shows that a failed start
    // leaves it able to try again and to answer.
    for (MeetingCaptureMode mode : meeting_capture_mode::allCases) {
        const auto error = start(mode);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), AudioCaptureError::Kind::engineFailed);
        EXPECT_EQ(error->errorDescription(),
                  "Could not start audio capture: the sound server could not be reached "
                  "(Connection refused)");
    }
    EXPECT_TRUE(notices.empty());
    previous ? ::setenv("PULSE_SERVER", saved.c_str(), 1) : ::unsetenv("PULSE_SERVER");
}

TEST_F(PulseAudioCaptureEngineTest, WithoutAMicrophoneOnlyAnOnlineMeetingStarts) {
    // The server then offers the call's monitor as its default source: that is no
    // microphone.
    startServer({.microphone = false, .extraCommands = {}});
    EXPECT_EQ(start(MeetingCaptureMode::inPerson), AudioCaptureError::noMicrophoneAvailable());
    EXPECT_TRUE(notices.empty());

    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    // Compared as soon as the start is answered, so the notice must arrive no later than the
    // events delivered together with that answer.
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, bool>>{
                           {"No microphone detected — recording meeting audio only. Connect a "
                            "microphone anytime to capture your voice too.",
                            false}}));
    const auto call = server->play(tone);
    expectToHear(MeetingSpeaker::client);
    EXPECT_EQ(heardBy(MeetingSpeaker::adviser).blocks, 0u);
}

TEST_F(PulseAudioCaptureEngineTest, WithoutAnOutputTheMicrophoneAloneIsRecordedWithANotice) {
    // No sink at all; the microphone is a tone generator.
    if (PulseAudioServer::usesPipeWire()) {
        // Skipped before any server is started, as this layout cannot be built there.
        GTEST_SKIP() << "PipeWire always offers a dummy output and has no tone source";
    }
    // The order of the commands matters: the sinks go first, then the tone source is loaded, and
    // only then can it be made the default.
    startServer({.microphone = false,
                 .extraCommands = {"unload-module module-null-sink",
                                   "load-module module-sine-source source_name=mic frequency=440",
                                   "set-default-source mic"}});
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    EXPECT_EQ(notices,
              (std::vector<std::pair<std::string, bool>>{
                  {"Could not find a sound output to attach system audio capture.", false}}));
    // Nothing has to be played here, since the source makes its own tone.
    expectToHear(MeetingSpeaker::adviser);
    EXPECT_EQ(heardBy(MeetingSpeaker::client).blocks, 0u);
}

TEST_F(PulseAudioCaptureEngineTest, AMicrophoneRemovedBeforeTheStartIsMissing) {
    startServer();
    // This module provides the source named mic. Its feed sink stays, so the sources left are
    // monitors, which must not be taken for a microphone.
    server->pactl({"unload-module", "module-remap-source"});
    EXPECT_EQ(start(MeetingCaptureMode::inPerson), AudioCaptureError::noMicrophoneAvailable());
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    ASSERT_EQ(notices.size(), 1u);
    // rfind with position 0 looks only at the beginning, so this checks how the notice starts and
    // leaves its remaining words open.
    EXPECT_EQ(notices.front().first.rfind("No microphone detected", 0), 0u);
}

TEST_F(PulseAudioCaptureEngineTest, FollowsTheDefaultDevicesDuringTheMeeting) {
    startServer({.microphone = true,
                 .extraCommands = {
                     "load-module module-null-sink sink_name=micfeed2 rate=44100 channels=1",
                     "load-module module-remap-source source_name=mic2 master=micfeed2.monitor "
                     "channels=1",
                     "load-module module-null-sink sink_name=sysout2 rate=48000 channels=2",
                 }});
    ASSERT_EQ(start(MeetingCaptureMode::onlineMeeting), std::nullopt);
    {
        // The first devices must be heard before the change; otherwise the test could pass with an
        // engine that only ever recorded the second pair. Both tones stop at the end of this
        // block.
        const auto voice = server->play(tone, "micfeed");
        const auto call = server->play(tone, "sysout");
        expectToHear(MeetingSpeaker::adviser);
        expectToHear(MeetingSpeaker::client);
    }
    // The old devices must have fallen silent, or the last loud blocks from them could be taken
    // for sound from the new ones.
    waitForSilence(MeetingSpeaker::adviser);
    waitForSilence(MeetingSpeaker::client);

    // Only the new devices sound now: whatever is heard comes from them.
    server->pactl({"set-default-source", "mic2"});
    server->pactl({"set-default-sink", "sysout2"});
    const auto voice = server->play(tone, "micfeed2");
    const auto call = server->play(tone, "sysout2");
    expectToHear(MeetingSpeaker::adviser);
    expectToHear(MeetingSpeaker::client);
    EXPECT_TRUE(notices.empty());
}

TEST_F(PulseAudioCaptureEngineTest, AnUnpluggedMicrophoneIsSilentUntilOneIsBack) {
    const auto playing = startOnlineMeetingWithBothSpeaking();

    // The server moves the recording to a monitor, where both tones play.
    server->pactl({"unload-module", "module-remap-source"});
    // Silence here is the engine's doing, since the source it was moved to is not silent. The
    // counts taken next are the baseline for the time without a microphone.
    waitForSilence(MeetingSpeaker::adviser);
    const std::size_t loudBlocks = heardBy(MeetingSpeaker::adviser).loudBlocks;
    const std::size_t blocks = heardBy(MeetingSpeaker::adviser).blocks;
    expectToHear(MeetingSpeaker::client);
    // More than 25 further blocks must come, which shows that silence is delivered in place of the
    // microphone. Without this wait the unchanged loud count could just mean that no time had
    // passed.
    EXPECT_TRUE(runUntil([&] { return heardBy(MeetingSpeaker::adviser).blocks > blocks + 25; }));
    EXPECT_EQ(heardBy(MeetingSpeaker::adviser).loudBlocks, loudBlocks);

    server->pactl({"load-module", "module-remap-source", "source_name=mic",
                   "master=micfeed.monitor", "channels=1"});
    // A source that is loaded again does not have to become the default by itself, so it is chosen
    // explicitly.
    server->pactl({"set-default-source", "mic"});
    expectToHear(MeetingSpeaker::adviser);
    EXPECT_TRUE(notices.empty());
}

TEST_F(PulseAudioCaptureEngineTest, TheCallEndingByItselfOnlyEmptiesItsMeter) {
    const auto playing = startOnlineMeetingWithBothSpeaking();
    // The meter must have moved first. Otherwise a zero from before the tone could satisfy the
    // wait below, and back() needs at least one level.
    ASSERT_TRUE(runUntil([&] { return hasLoudLevel(MeetingSpeaker::client); }));

    server->endRecordingsOf("sysout.monitor");
    EXPECT_TRUE(runUntil([&] { return levelsOf(MeetingSpeaker::client).back() == 0.0f; }));
    EXPECT_TRUE(notices.empty());
    // The other recording must survive the end of this one.
    expectToHear(MeetingSpeaker::adviser);
}

TEST_F(PulseAudioCaptureEngineTest, TheMicrophoneEndingIsToldAndTakenUpAgainOnRequest) {
    const auto playing = startOnlineMeetingWithBothSpeaking();
    ASSERT_TRUE(runUntil([&] { return hasLoudLevel(MeetingSpeaker::adviser); }));

    server->endRecordingsOf("mic");
    const std::pair<std::string, bool> microphoneStopped{
        AudioCaptureInterruption::microphoneStoppedNotice, false};
    // Once the notice is there, the meter must already be at zero: the level is compared below
    // without a further wait.
    ASSERT_TRUE(runUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector{microphoneStopped});
    EXPECT_EQ(levelsOf(MeetingSpeaker::adviser).back(), 0.0f);
    expectToHear(MeetingSpeaker::client);

    engine->reconnectEndedSources();
    ASSERT_TRUE(runUntil([&] { return notices.size() == 2; }));
    // The return of the microphone is told by a second notice, whose text is empty.
    EXPECT_EQ(notices.back(), std::make_pair(std::string(), false));
    expectToHear(MeetingSpeaker::adviser);
}

TEST_F(PulseAudioCaptureEngineTest, TheServerGoingAwayEmptiesBothMetersAndSaysCaptureStopped) {
    const auto playing = startOnlineMeetingWithBothSpeaking();
    ASSERT_TRUE(runUntil([&] {
        return hasLoudLevel(MeetingSpeaker::adviser) && hasLoudLevel(MeetingSpeaker::client);
    }));

    // Ends the sound server while both recordings run. The engine stays, and has to notice the
    // loss by itself.
    server.reset();
    const std::pair<std::string, bool> stopped{AudioCaptureInterruption::captureStoppedNotice,
                                               false};
    // The two meters and the notice may arrive in any order, so one wait covers them together.
    // Both level lists are known to be filled from the wait above, which makes back() valid.
    EXPECT_TRUE(runUntil([&] {
        return levelsOf(MeetingSpeaker::adviser).back() == 0.0f &&
               levelsOf(MeetingSpeaker::client).back() == 0.0f && !notices.empty() &&
               notices.back() == stopped;
    }));
    // Before it, at most the microphone's own end, when it went first.
    EXPECT_LE(notices.size(), 2u);
    // Stopping a capture whose server is gone returns at once.
    engine->stop();
}

}  // namespace
}  // namespace quendra
