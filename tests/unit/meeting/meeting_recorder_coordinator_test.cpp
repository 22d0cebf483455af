/*
 * Exercises MeetingRecorderCoordinator from the start of a meeting to its export and recovery,
 * with fake capture, speech engine, indicator and timer around it. The fakes write their calls to
 * one shared log, so the tests can check order across them. Nothing moves by itself: a test
 * completes the preparation and the capture start, sets the clock and fires the timer by hand.
 * What the coordinator reports lands in the counters and vectors of the fixture, which outlive a
 * single coordinator and must be cleared between runs. A second fixture adds a journal file and
 * swaps the coordinator to imitate the next launch.
 */
#include "core/meeting/meeting_recorder_coordinator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/meeting/meeting_notes_formatter.hpp"
#include "core/meeting/web_vtt_formatter.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

using namespace std::chrono;
using testing::TemporaryDirectory;
using State = MeetingRecorderState::Kind;
constexpr MeetingSpeaker adviser = MeetingSpeaker::adviser;
constexpr MeetingSpeaker client = MeetingSpeaker::client;
constexpr MeetingCaptureMode online = MeetingCaptureMode::onlineMeeting;
constexpr MeetingCaptureMode inPerson = MeetingCaptureMode::inPerson;

const system_clock::time_point t0 = sys_days{2025y / March / 4} + 9h;

class MeetingRecorderCoordinatorTest : public ::testing::Test {
  protected:
    void SetUp() override { coordinator = makeCoordinator(downloads.path()); }

    // Connects a new coordinator to the fakes of the fixture and its callbacks to the counters and
    // vectors below. The journal path and the folder are handed over here, so changing journalFile
    // later has no effect on a coordinator already made. Coordinators made one after another share
    // the same fakes and the same log.
    std::shared_ptr<MeetingRecorderCoordinator> makeCoordinator(
        const std::filesystem::path& downloadsDirectory) {
        auto made = MeetingRecorderCoordinator::create(
            {capture, *transcriber, indicator, timer, [this] { return now; },
             [this](const std::string& text) { clipboard.push_back(text); }, downloadsDirectory,
             AtomicTextFileWriter::write, journalFile});
        made->onStateChanged = [this] { ++stateChanges; };
        made->onTranscriptChanged = [this] { ++transcriptChanges; };
        made->onAudioLevelChanged = [this](MeetingSpeaker who, float level) {
            levels.emplace_back(who, level);
        };
        made->onNotice = [this](const std::string& text, bool settings) {
            notices.emplace_back(text, settings);
        };
        made->onError = [this](const std::string& text) { errors.push_back(text); };
        made->onFileExported = [this](const std::filesystem::path& file) {
            exported.push_back(file);
        };
        made->onToast = [this](const std::string& text) { toasts.push_back(text); };
        return made;
    }

    // Takes a start through its three steps in the order the coordinator asks for them; the engine
    // pointer is null until the first startRecording has begun the preparation. The ASSERT leaves
    // only this helper when it fails, so the calling test still runs on.
    void start(std::optional<std::string> title = "Annual review",
               MeetingCaptureMode mode = online) {
        coordinator->startRecording(title, mode);
        engine->completePrepare(std::string("On-device (en-US)"));
        capture.completeStart();
        ASSERT_EQ(session().state().kind(), State::recording);
    }
    // Ownership goes to the transcriber, and the raw pointer is kept so that a test can make the
    // engine speak. The fixture holds the transcriber as well, so the pointer can still be used
    // after a coordinator has gone.
    std::unique_ptr<SpeechEngine> makeEngine() {
        auto made = std::make_unique<FakeSpeechEngine>(log);
        engine = made.get();
        return made;
    }
    MeetingSessionController& session() { return coordinator->session(); }
    // Empties the log as it returns it, so that each check sees only the calls made since the last
    // one. Called without using the result, it drops calls a test does not care about.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    // Declared before the fakes because they are built with it: members are initialised in the
    // order of their declaration.
    CallLog log;
    FakeAudioCapture capture{log};
    // The real transcriber front over a stand-in engine, made at the first preparation.
    FakeSpeechEngine* engine = nullptr;
    std::shared_ptr<OnDeviceTranscriber> transcriber = OnDeviceTranscriber::create(
        SpeechEngineKind::streaming, [this] { return makeEngine(); },
        [this] { return makeEngine(); });
    FakeRecordingIndicator indicator{log};
    FakeRepeatingTimer timer{log};
    TemporaryDirectory downloads{"quendra-downloads"};
    // Set by the tests of the journal, before they make their coordinator.
    std::filesystem::path journalFile;
    // The coordinator reads this through a lambda, so assigning it moves the meeting clock at
    // once. Ticks do not follow from it: they need timer.fire().
    system_clock::time_point now = t0;

    std::vector<std::string> clipboard;
    int stateChanges = 0;
    int transcriptChanges = 0;
    std::vector<std::pair<MeetingSpeaker, float>> levels;
    std::vector<std::pair<std::string, bool>> notices;
    std::vector<std::string> errors;
    std::vector<std::filesystem::path> exported;
    std::vector<std::string> toasts;

    // Declared last so that it is destroyed first. Its end still calls the timer, the capture and
    // the transcriber, which must be alive then.
    std::shared_ptr<MeetingRecorderCoordinator> coordinator;
};

TEST_F(MeetingRecorderCoordinatorTest, StartPreparesThenCapturesThenStartsTheClock) {
    EXPECT_EQ(coordinator->transcriberStatusLabel(), "On-device speech ready");
    coordinator->startRecording("  Annual review ", inPerson);
    EXPECT_EQ(takeLog(), (CallLog{"transcriber.prepare"}));
    now = t0 + 2s;
    engine->completePrepare(std::string("On-device (en-GB)"));
    EXPECT_EQ(coordinator->transcriberStatusLabel(), "On-device (en-GB)");
    // Capture is asked for only once the engine is ready. Until it runs the session stays idle and
    // the owner hears of no change, so a failure at this point has nothing to undo.
    EXPECT_EQ(takeLog(), (CallLog{"capture.start inPerson"}));
    EXPECT_EQ(session().state().kind(), State::idle);
    EXPECT_EQ(stateChanges, 0);

    now = t0 + 5s;
    capture.completeStart();
    // All of this happens inside the completion of the capture start: the transcriber first, then
    // the clock, and the indicator last, when there is a running meeting to show.
    EXPECT_EQ(takeLog(), (CallLog{"transcriber.start inPerson", "timer.stop", "timer.start",
                                  "indicator.update"}));
    EXPECT_EQ(session().state().kind(), State::recording);
    // The spaces around a title given at the start are cut. A title set on the session later keeps
    // them, as the snapshot test shows.
    EXPECT_EQ(session().title(), "Annual review");
    EXPECT_EQ(session().mode(), inPerson);
    // The meeting clock starts when capture is running, not when it was asked for.
    EXPECT_EQ(session().startedAt(), t0 + 5s);
    EXPECT_EQ(timer.interval, 1000ms);
    EXPECT_EQ(indicator.updates, (std::vector<IndicatorUpdate>{{State::recording, 0}}));
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(transcriptChanges, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MeetingRecorderCoordinatorTest, FailedStartReportsTheTextAndLeavesTheSessionIdle) {
    // At most one of the two errors is set, and it picks the step that fails. calls then shows how
    // far the start got: a failed preparation never reaches the capture.
    struct Case {
        const char* name;
        std::optional<TranscriberError> preparation;
        std::optional<AudioCaptureError> capture;
        std::string message;
        std::string label;
        CallLog calls;
    };
    const std::string label = "On-device (en-AU)";
    // The label follows the preparation and not the whole start. In the capture case the engine
    // was ready before the microphone failed, so its label stays, while the first two cases keep
    // the initial one.
    const std::vector<Case> cases{
        {"preparation",
         TranscriberError::onDeviceUnavailable(),
         std::nullopt,
         TranscriberError::onDeviceUnavailable().errorDescription(),
         "On-device speech ready",
         {"transcriber.prepare"}},
        {"preparation with message",
         TranscriberError::failed("no model"),
         std::nullopt,
         "Could not start on-device transcription: no model",
         "On-device speech ready",
         {"transcriber.prepare"}},
        {"capture",
         std::nullopt,
         AudioCaptureError::noMicrophoneAvailable(),
         AudioCaptureError::noMicrophoneAvailable().errorDescription(),
         label,
         {"transcriber.prepare", "capture.start inPerson"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        stateChanges = 0;
        coordinator = makeCoordinator(downloads.path());
        // The assignment above makes the new coordinator before it lets go of the old one. From
        // the second case on the old one still has a meeting open, and its stop calls would
        // otherwise stand at the head of this case's log.
        takeLog();
        coordinator->startRecording(std::nullopt, inPerson);
        if (c.preparation) {
            // The error goes in where the label would, so the fake engine answers one callback
            // with either outcome.
            engine->completePrepare(*c.preparation);
        } else {
            engine->completePrepare(label);
            capture.completeStart(c.capture);
        }
        EXPECT_EQ(errors, std::vector<std::string>{c.message});
        EXPECT_EQ(coordinator->transcriberStatusLabel(), c.label);
        // No channel, no clock, no indicator.
        EXPECT_EQ(takeLog(), c.calls);
        EXPECT_EQ(session().state().kind(), State::idle);
        EXPECT_EQ(stateChanges, 0);

        // A failed start does not block the next one.
        start();
    }
}

TEST_F(MeetingRecorderCoordinatorTest, StartDoesNothingWhileAStartIsUnderWayOrAMeetingIsOpen) {
    // Each later request meets another phase: Second the preparation, Third the capture start,
    // Fourth a running meeting and Fifth a paused one. The title First must survive them all.
    coordinator->startRecording("First", online);
    coordinator->startRecording("Second", inPerson);
    EXPECT_EQ(takeLog(), (CallLog{"transcriber.prepare"}));
    engine->completePrepare(std::string("On-device (en-US)"));
    coordinator->startRecording("Third", inPerson);
    capture.completeStart();
    EXPECT_EQ(session().title(), "First");
    EXPECT_EQ(session().mode(), online);
    takeLog();

    coordinator->startRecording("Fourth", inPerson);
    coordinator->togglePauseResume();
    takeLog();
    coordinator->startRecording("Fifth", inPerson);
    EXPECT_EQ(takeLog(), CallLog{});
    EXPECT_EQ(session().title(), "First");
}

TEST_F(MeetingRecorderCoordinatorTest, TheChosenModeHoldsForTheNextMeetingButNeverChangesAnOpenOne) {
    coordinator->setMode(inPerson);
    EXPECT_EQ(session().mode(), inPerson);
    start("Annual review", inPerson);
    coordinator->setMode(online);
    EXPECT_EQ(session().mode(), inPerson) << "a meeting keeps the sources it started with";
}

TEST_F(MeetingRecorderCoordinatorTest, TickUpdatesTheIndicatorWithTheMeetingClock) {
    start();
    now = t0 + 65s;
    timer.fire();
    coordinator->togglePauseResume();
    now = t0 + 90s;
    timer.fire();
    coordinator->togglePauseResume();
    now = t0 + 100s;
    timer.fire();
    // The clock leaves out pauses. It stands at 65 when the pause begins, still reads 65 at the
    // tick at 90, and after the resume at 90 the tick at 100 gives 65 + 10 = 75.
    EXPECT_EQ(indicator.updates, (std::vector<IndicatorUpdate>{{State::recording, 0},
                                                               {State::recording, 65},
                                                               {State::paused, 65},
                                                               {State::paused, 65},
                                                               {State::recording, 65},
                                                               {State::recording, 75}}));
    // Start, three ticks, pause and resume.
    EXPECT_EQ(stateChanges, 6);
}

TEST_F(MeetingRecorderCoordinatorTest, PauseAndResumeDriveCaptureAndTranscriberInOrder) {
    start();
    takeLog();
    coordinator->togglePauseResume();
    // Pausing closes the capture before the transcriber, and resuming opens the transcriber before
    // the capture. In both directions the transcriber is running for as long as audio can still
    // come through.
    EXPECT_EQ(takeLog(),
              (CallLog{"capture.setPaused true", "transcriber.pause", "indicator.update"}));
    EXPECT_EQ(session().state().kind(), State::paused);
    coordinator->togglePauseResume();
    // Resuming leaves the meters alone: the next buffers set them.
    EXPECT_EQ(takeLog(),
              (CallLog{"transcriber.resume", "capture.clearPausedFlag", "indicator.update"}));
    EXPECT_EQ(session().state().kind(), State::recording);
    EXPECT_TRUE(timer.running());
}

TEST_F(MeetingRecorderCoordinatorTest, PauseThenExportContainsTheUtteranceInProgress) {
    start("Pause check");
    now = t0 + 10s;
    engine->onFinalSegment(adviser, "Good morning.", 1, 2);
    // This text is held by the engine, which commits it when it is paused; the partial below
    // reaches only the session. The two go different ways and must both end up as cues.
    engine->hear(adviser, "Shall we look at", 6);
    // A partial the engine will not commit itself; the session keeps it until the pause.
    if (engine->onPartialText) engine->onPartialText(client, "Yes please");
    EXPECT_EQ(session().partialTextBySpeaker().size(), 2u);
    now = t0 + 12s;
    coordinator->togglePauseResume();
    now = t0 + 40s;

    coordinator->exportWebVTT();
    coordinator->exportMarkdown();
    ASSERT_EQ(exported, (std::vector<std::filesystem::path>{downloads.path() / "Pause check.vtt",
                                                            downloads.path() / "Pause check.md"}));
    const std::string vtt = TemporaryDirectory::read(exported[0]);
    // Both unfinished lines end at 12, the moment of the pause, and not at 40, when the export
    // runs. They gain a full stop as they are committed, and the cues are listed by start: 1, 6,
    // 9.
    EXPECT_EQ(vtt,
              "WEBVTT\n\n"
              "00:00:01.000 --> 00:00:02.000\n<v Adviser>Good morning.</v>\n\n"
              "00:00:06.000 --> 00:00:12.000\n<v Adviser>Shall we look at.</v>\n\n"
              "00:00:09.000 --> 00:00:12.000\n<v Client>Yes please.</v>\n");
    const std::string markdown = TemporaryDirectory::read(exported[1]);
    EXPECT_NE(markdown.find("**[00:06] Adviser:** Shall we look at."), std::string::npos)
        << markdown;
    EXPECT_NE(markdown.find("**[00:09] Client:** Yes please."), std::string::npos) << markdown;
    // An export only reads the meeting: it neither stops nor resumes it.
    EXPECT_EQ(session().state().kind(), State::paused);
}

TEST_F(MeetingRecorderCoordinatorTest, StopEditTitleExportUsesTheEditedTitleAndTheRecordingTimes) {
    start("Draft title");
    engine->hear(client, "See you next week", 1);
    now = t0 + 65s;
    coordinator->stopRecording();
    // A copy taken before the edits, so that it keeps the times and cues fixed by the stop to
    // compare with later.
    const MeetingSessionRecord record = *session().state().record();
    ASSERT_EQ(record.cues().size(), 1u);

    // Two hours on, the exported duration must still be the 65 s between start and stop, shown as
    // 01:05.
    now = t0 + 2h;
    session().setTitle("Smith review");
    session().setAdviserNotes("Follow up on ISA.");
    coordinator->exportMarkdown();
    coordinator->exportWebVTT();
    ASSERT_EQ(exported,
              (std::vector<std::filesystem::path>{downloads.path() / "Smith review.md",
                                                  downloads.path() / "Smith review.vtt"}));
    MeetingSessionRecord expected = record;
    expected.setTitle("Smith review");
    expected.setAdviserNotes("Follow up on ISA.");
    const std::string markdown = TemporaryDirectory::read(exported[0]);
    // Both sides are rendered without a locale argument, so they agree whatever the machine is set
    // to. The two checks after it pin parts that do not hang on the locale.
    EXPECT_EQ(markdown, MeetingNotesFormatter::renderMarkdown(expected));
    EXPECT_EQ(markdown.rfind("# Smith review\n", 0), 0u);
    EXPECT_NE(markdown.find("**Duration:** 01:05"), std::string::npos) << markdown;
    EXPECT_EQ(TemporaryDirectory::read(exported[1]), WebVTTFormatter::render(record.cues(), 2.0));
}

TEST_F(MeetingRecorderCoordinatorTest, ExportingTwiceKeepsBothFiles) {
    start("Twice");
    engine->onFinalSegment(adviser, "Hello", 0, 1);
    coordinator->stopRecording();
    coordinator->exportWebVTT();
    coordinator->exportWebVTT();
    ASSERT_EQ(exported, (std::vector<std::filesystem::path>{downloads.path() / "Twice.vtt",
                                                            downloads.path() / "Twice (2).vtt"}));
    EXPECT_EQ(TemporaryDirectory::read(exported[0]), TemporaryDirectory::read(exported[1]));
    // A space sorts before a full stop, so the numbered copy is listed first. The full listing
    // also shows that the writer leaves no other file beside the two.
    EXPECT_EQ(downloads.fileNames(), (std::vector<std::string>{"Twice (2).vtt", "Twice.vtt"}));
}

TEST_F(MeetingRecorderCoordinatorTest, ExportNamesComeFromTheTitleSafely) {
    start("Draft");
    coordinator->stopRecording();
    struct Case {
        std::string title;
        std::string file;
    };
    // The clock's colon is not kept in a file name.
    std::string defaultTitle = MeetingNotesFormatter::defaultMeetingTitle(t0);
    // The title carries the time as in 9:05, which becomes 9_05. The clock has not moved since the
    // start, so t0 gives the same default title as the coordinator.
    std::replace(defaultTitle.begin(), defaultTitle.end(), ':', '_');
    // A blank title falls back to the default one, a title that looks like a path keeps only its
    // last part, and spaces at the ends are cut.
    for (const Case& c : std::vector<Case>{
             {"   ", defaultTitle + ".vtt"},
             {"", defaultTitle + ".vtt"},
             {"../../etc/passwd", "passwd.vtt"},
             {"  Spaced  ", "Spaced.vtt"},
         }) {
        SCOPED_TRACE(c.title);
        exported.clear();
        session().setTitle(c.title);
        coordinator->exportWebVTT();
        EXPECT_EQ(exported, std::vector<std::filesystem::path>{downloads.path() / c.file});
        // The first two cases expect the same name. If the file stayed, the second export would
        // get a number added, as in the test above.
        for (const std::filesystem::path& file : exported) std::filesystem::remove(file);
    }
}

TEST_F(MeetingRecorderCoordinatorTest, MissingDownloadsFolderIsMadeAndAFailedWriteIsReported) {
    coordinator = makeCoordinator(downloads.path() / "Downloads");
    // An export needs no recording: the session here is idle and has only a title.
    coordinator->session().setTitle("Fresh");
    coordinator->exportMarkdown();
    EXPECT_EQ(exported,
              std::vector<std::filesystem::path>{downloads.path() / "Downloads" / "Fresh.md"});

    // A file where the folder should be: nothing can be saved there.
    std::ofstream(downloads.path() / "blocked") << "not a folder";
    coordinator = makeCoordinator(downloads.path() / "blocked");
    coordinator->session().setTitle("Lost");
    coordinator->exportMarkdown();
    EXPECT_EQ(errors, std::vector<std::string>{"Could not save Lost.md: Not a directory"});
    // The one entry is from the first export, so a failed write is not reported as a file as well.
    // The listing below shows that it leaves nothing behind either.
    EXPECT_EQ(exported.size(), 1u);
    EXPECT_EQ(downloads.fileNames(), (std::vector<std::string>{"Downloads", "blocked"}));
}

TEST_F(MeetingRecorderCoordinatorTest, NewMeetingDuringARecordingDoesNothing) {
    start("Keep me");
    session().setAdviserNotes("notes");
    engine->onFinalSegment(adviser, "kept", 0, 1);
    const int changes = stateChanges;
    coordinator->resetForNewMeeting();
    coordinator->togglePauseResume();
    coordinator->resetForNewMeeting();
    EXPECT_EQ(session().state().kind(), State::paused);
    EXPECT_EQ(session().title(), "Keep me");
    EXPECT_EQ(session().adviserNotes(), "notes");
    EXPECT_EQ(session().cues().size(), 1u);
    // The one change is the pause. The two calls of resetForNewMeeting, one while recording and
    // one while paused, changed nothing and reported nothing.
    EXPECT_EQ(stateChanges, changes + 1);

    coordinator->stopRecording();
    now = t0 + 1h;
    coordinator->resetForNewMeeting();
    EXPECT_EQ(session().state().kind(), State::idle);
    // The new default title takes the time of the reset, not the start of the meeting that was
    // dropped.
    EXPECT_EQ(session().title(), MeetingNotesFormatter::defaultMeetingTitle(t0 + 1h));
    EXPECT_TRUE(session().cues().empty());
}

TEST_F(MeetingRecorderCoordinatorTest, NewAsksFirstOnlyWhenItWouldDropWhatWasNeverSent) {
    EXPECT_FALSE(coordinator->newMeetingDropsUnsentWork()) << "nothing there yet";
    coordinator->setAdviserNotes("call back on Friday");
    EXPECT_TRUE(coordinator->newMeetingDropsUnsentWork()) << "notes alone are worth keeping";

    start("Review");
    engine->onFinalSegment(adviser, "kept", 0, 1);
    coordinator->stopRecording();
    // Stopping does not count as sending: the work stays unsent until meetingSent is called.
    EXPECT_TRUE(coordinator->newMeetingDropsUnsentWork());
    coordinator->meetingSent();
    EXPECT_FALSE(coordinator->newMeetingDropsUnsentWork()) << "it reached the web application";

    // Clears the notes typed at the top of the test. They would otherwise count as unsent work in
    // the silent meeting that follows.
    coordinator->resetForNewMeeting();
    start("Silent");
    coordinator->stopRecording();
    EXPECT_FALSE(coordinator->newMeetingDropsUnsentWork()) << "nothing said, nothing typed";
    // A finished meeting does not block a start, so no reset is needed in between. The check below
    // is made while this meeting is still recording, so the answer covers open meetings too.
    start("Again");
    engine->onFinalSegment(adviser, "said", 0, 1);
    EXPECT_TRUE(coordinator->newMeetingDropsUnsentWork()) << "a meeting sent before is another";
}

TEST_F(MeetingRecorderCoordinatorTest, WakeTakesUpEndedSourcesOnlyWhileAMeetingIsOpen) {
    // Idle here and finished at the end, the coordinator leaves the sources alone. A paused
    // meeting counts as open and has its sources taken up like a running one.
    coordinator->systemDidWake();
    EXPECT_TRUE(takeLog().empty());
    start();
    takeLog();
    coordinator->systemDidWake();
    EXPECT_EQ(takeLog(), (CallLog{"capture.reconnectEndedSources"}));
    coordinator->togglePauseResume();
    takeLog();
    coordinator->systemDidWake();
    EXPECT_EQ(takeLog(), (CallLog{"capture.reconnectEndedSources"}));
    coordinator->stopRecording();
    takeLog();
    coordinator->systemDidWake();
    EXPECT_TRUE(takeLog().empty());
}

// Runs one meeting and stops it with `stop`; gives what an observer could see.
struct StopOutcome {
    CallLog calls;
    std::vector<IndicatorUpdate> updates;
    // Speaker, times and text only. A TranscriptCue also carries an id, which need not match
    // between two separate runs.
    std::vector<std::tuple<MeetingSpeaker, double, double, std::string>> cues;
    int stateChanges;
    int transcriptChanges;
    bool timerRunning;
    // Compares the members one by one, so a field added to this struct joins the comparison of the
    // two runs without further code.
    friend bool operator==(const StopOutcome&, const StopOutcome&) = default;
};

TEST_F(MeetingRecorderCoordinatorTest, IndicatorStopEndsTheRecordingLikeTheDrawerStop) {
    // The runs share the fixture, so everything the outcome is built from is reset first. The log
    // is cleared after the new coordinator is in place, because the old one may write to it as it
    // goes.
    const auto run = [this](const std::function<void()>& stop) {
        coordinator = makeCoordinator(downloads.path());
        log.clear();
        indicator.updates.clear();
        stateChanges = transcriptChanges = 0;
        now = t0;
        start();
        engine->hear(adviser, "last words", 3);
        now = t0 + 20s;
        indicator.onTogglePause();
        now = t0 + 30s;
        indicator.onTogglePause();
        now = t0 + 35s;
        stop();
        StopOutcome outcome{log,          indicator.updates, {},
                            stateChanges, transcriptChanges, timer.running()};
        for (const TranscriptCue& cue : session().cues())
            outcome.cues.emplace_back(cue.speaker(), cue.startTime(), cue.endTime(), cue.text());
        // An ASSERT would not compile here: it returns without a value, and this lambda returns an
        // outcome.
        EXPECT_EQ(session().state().kind(), State::finished);
        return outcome;
    };
    const StopOutcome fromDrawer = run([this] { coordinator->stopRecording(); });
    const StopOutcome fromIndicator = run([this] { indicator.onStop(); });
    EXPECT_EQ(fromIndicator, fromDrawer);
    EXPECT_FALSE(fromDrawer.timerRunning);
    // The words heard at 3 were committed by the pause at 20, and the stop must not add them a
    // second time.
    ASSERT_EQ(fromDrawer.cues.size(), 1u);
    // The finished meeting shows 35, the span from start to stop with the ten paused seconds in
    // it. The clock of an open meeting leaves pauses out and would read 25 here.
    EXPECT_EQ(fromDrawer.updates.back(), (IndicatorUpdate{State::finished, 35}));
    const CallLog tail(fromDrawer.calls.end() - 4, fromDrawer.calls.end());
    // The timer stops first, so no tick falls into the shutdown. Capture ends before the
    // transcriber, which can then finish with no more audio coming in, and the indicator is
    // updated last.
    EXPECT_EQ(tail,
              (CallLog{"timer.stop", "capture.stop", "transcriber.stop", "indicator.update"}));
}

TEST_F(MeetingRecorderCoordinatorTest, SnapshotOfAnOpenMeetingIsFreshAndLeavesPartialsOut) {
    const MeetingSessionRecord idle = coordinator->currentRecordSnapshot();
    // With no meeting there is no start time to give, so both ends of the snapshot are the current
    // time.
    EXPECT_EQ(idle.startedAt(), t0);
    EXPECT_EQ(idle.endedAt(), t0);
    EXPECT_TRUE(idle.cues().empty());

    start();
    session().setTitle("  spaced title ");
    session().setAdviserNotes("typed");
    engine->onFinalSegment(client, "committed", 0, 2);
    engine->hear(adviser, "still talking", 2);
    now = t0 + 30s;
    const MeetingSessionRecord first = coordinator->currentRecordSnapshot();
    const MeetingSessionRecord second = coordinator->currentRecordSnapshot();
    // An open meeting has no record yet, so each snapshot gets an id of its own. Code that must
    // recognise a meeting by its id can rely on it only after the stop.
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.title(), "  spaced title ");
    EXPECT_EQ(first.mode(), online);
    EXPECT_EQ(first.startedAt(), t0);
    EXPECT_EQ(first.endedAt(), t0 + 30s);
    EXPECT_EQ(first.adviserNotes(), "typed");
    // Only the committed line is there; the adviser's words still being heard are left out, and
    // taking a snapshot does not commit them.
    ASSERT_EQ(first.cues().size(), 1u);
    EXPECT_EQ(first.cues()[0].text(), "Committed.");
}

TEST_F(MeetingRecorderCoordinatorTest, SnapshotOfAFinishedMeetingIsItsRecordWithTheEditedTexts) {
    start("Original");
    session().setAdviserNotes("before");
    now = t0 + 50s;
    coordinator->stopRecording();
    const MeetingSessionRecord record = *session().state().record();
    session().setTitle("Renamed");
    session().setAdviserNotes("after");
    // Title and notes are taken from the session as edited, but the mode tells how the meeting was
    // recorded, so this change must not reach the snapshot.
    session().setMode(inPerson);
    now = t0 + 5h;
    const MeetingSessionRecord snapshot = coordinator->currentRecordSnapshot();
    // Once finished, the meeting keeps the id of its record, unlike the snapshots of an open one,
    // and its end stays at 50 s although five hours have passed.
    EXPECT_EQ(snapshot.id(), record.id());
    EXPECT_EQ(snapshot.title(), "Renamed");
    EXPECT_EQ(snapshot.adviserNotes(), "after");
    EXPECT_EQ(snapshot.mode(), online);
    EXPECT_EQ(snapshot.startedAt(), t0);
    EXPECT_EQ(snapshot.endedAt(), t0 + 50s);
}

TEST_F(MeetingRecorderCoordinatorTest, CopyPutsTheMarkdownOnTheClipboardAndConfirms) {
    start("Copied");
    engine->onFinalSegment(adviser, "Hello there", 0, 1);
    coordinator->stopRecording();
    coordinator->copyMarkdownToClipboard();
    MeetingSessionRecord expected = *session().state().record();
    ASSERT_EQ(clipboard.size(), 1u);
    // The clipboard gets the same rendering as the Markdown export, made from the finished record.
    EXPECT_EQ(clipboard[0], MeetingNotesFormatter::renderMarkdown(expected));
    EXPECT_EQ(toasts, std::vector<std::string>{"Meeting notes and transcript copied"});
}

TEST_F(MeetingRecorderCoordinatorTest, EngineReportsReachTheSessionAndTheOwner) {
    start();
    now = t0 + 8s;
    // The engine asks for the seconds since the meeting started, from which it can time its
    // segments.
    EXPECT_EQ(engine->elapsedProvider(), 8);
    engine->onPartialText(client, "  partial ");
    EXPECT_EQ(session().partialTextBySpeaker().at(client), "partial");
    engine->onFinalSegment(client, "final", 5, 7);
    // A final replaces the partial of its speaker; if the partial stayed, the same words would
    // show twice.
    EXPECT_TRUE(session().partialTextBySpeaker().empty());
    EXPECT_EQ(session().cues().at(0).startTime(), 5);
    // One change from the start, one from the partial and one from the final.
    EXPECT_EQ(transcriptChanges, 3);

    engine->onDiagnosticWarning("recogniser restarted");
    capture.onNotice("Microphone access is turned off", false);
    capture.onNotice("system audio needs permission", true);
    EXPECT_EQ(notices,
              (std::vector<std::pair<std::string, bool>>{{"recogniser restarted", false},
                                                         {"Microphone access is turned off", false},
                                                         {"system audio needs permission", true}}));
    capture.onAudioLevel(adviser, 0.25f);
    EXPECT_EQ(levels, (std::vector<std::pair<MeetingSpeaker, float>>{{adviser, 0.25f}}));
    capture.onAudioBuffer(client, PcmAudioBuffer{std::vector<float>(960, 0.1f), 1, 48000});
    // With one channel the 960 samples are 960 frames, and all of them pass from the capture
    // through the transcriber to the engine.
    EXPECT_EQ(engine->appendedFrames, 960u);
}

TEST_F(MeetingRecorderCoordinatorTest, GoneCoordinatorStopsEverythingAndIgnoresLateReports) {
    start();
    takeLog();
    coordinator.reset();
    // Destruction while recording shuts the parts down in the order of a normal stop, but the
    // indicator gets no update.
    EXPECT_EQ(takeLog(), (CallLog{"timer.stop", "capture.stop", "transcriber.stop"}));
    // The callbacks stay installed on the fakes after the coordinator has gone. Each must notice
    // that and do nothing, or give zero here, instead of reaching into a destroyed object.
    EXPECT_EQ(engine->elapsedProvider(), 0);
    engine->onPartialText(adviser, "ignored");
    engine->onFinalSegment(adviser, "ignored", 0, 1);
    capture.onAudioLevel(adviser, 1);
    indicator.onStop();
    indicator.onTogglePause();
    // The one change is from the start, so neither late report was counted.
    EXPECT_EQ(transcriptChanges, 1);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(takeLog(), CallLog{});

    // A start still under way when the coordinator went away completes into nothing.
    coordinator = makeCoordinator(downloads.path());
    coordinator->startRecording("Pending", online);
    // Taken out of the engine before the reset, so that the test still holds the callback whatever
    // the shutdown does to the engine.
    auto pending = std::move(engine->pendingPrepare);
    coordinator.reset();
    takeLog();
    pending(std::string("On-device (en-US)"));
    EXPECT_EQ(takeLog(), CallLog{});
}

// A coordinator that journals its meetings to a folder of the test's.
class JournallingCoordinatorTest : public MeetingRecorderCoordinatorTest {
  protected:
    // Does not call the base version, which would make a coordinator before journalFile is set.
    // The quendra folder does not exist yet, so writing the journal has to create it.
    void SetUp() override {
        journalFile = state.path() / "quendra" / "meeting-journal.jsonl";
        coordinator = makeCoordinator(downloads.path());
    }
    // What the next launch would find: a new coordinator on the same journal.
    void relaunch() {
        // Let go before the new coordinator is made, so that two never work on one journal. No
        // stop is called, so an open meeting stays in the file as an abrupt end would leave it.
        coordinator.reset();
        notices.clear();
        stateChanges = 0;
        coordinator = makeCoordinator(downloads.path());
    }
    // Formats the date with the formatter's own function, so the expected text fits whatever
    // locale and zone the machine has.
    std::string recoveredNotice(system_clock::time_point startedAt) const {
        return "Recovered an unfinished meeting from " +
               MeetingNotesFormatter::shortDateTime(startedAt) + ".";
    }

    TemporaryDirectory state{"quendra-state"};
};

TEST_F(JournallingCoordinatorTest, NotesTypedBeforeAnyRecordingAreTakenUpAtTheNextLaunch) {
    // Notes alone begin a journal, with no recording and no tick. The notice further down names
    // t0, the time of the first text, and not that of the edit two seconds later.
    coordinator->setAdviserNotes("Retire in 8 years");
    now = t0 + 2s;
    coordinator->setAdviserNotes("Retire in 8 years\ncheck ISA allowance");

    relaunch();
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    const std::optional<MeetingSessionRecord> record = session().state().record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->adviserNotes(), "Retire in 8 years\ncheck ISA allowance");
    EXPECT_TRUE(record->cues().empty());
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, bool>>{{recoveredNotice(t0), false}}));
}

TEST_F(JournallingCoordinatorTest, NothingTypedLeavesNothingToTakeUp) {
    // An empty text is not work worth keeping, so there is nothing for the next launch to find.
    coordinator->setAdviserNotes("");
    relaunch();
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());
}

// The line being heard when the app dies comes back as a cue of its own, as it stood at
// the last second's sync.
TEST_F(JournallingCoordinatorTest, WordsStillBeingHeardAreTakenUpAsACueOfTheirOwn) {
    start("Smith review");
    engine->onFinalSegment(adviser, "Good morning.", 1, 2);
    now = t0 + 3s;
    engine->onPartialText(adviser, "I would like to retire in");
    engine->onPartialText(client, "Yes");
    // The tick is what writes the partials to the journal. This one records both lines, and the
    // next replaces the adviser's text and drops the client's, which has become empty.
    timer.fire();
    now = t0 + 4s;
    engine->onPartialText(adviser, "I would like to retire in eight years");
    engine->onPartialText(client, "");
    timer.fire();
    now = t0 + 4500ms;
    // Comes after the last tick, so the added words never reach the journal and are missing from
    // the recovered line.
    engine->onPartialText(adviser, "I would like to retire in eight years and travel");

    relaunch();
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    const std::optional<MeetingSessionRecord> record = session().state().record();
    ASSERT_TRUE(record);
    const std::vector<TranscriptCue>& cues = record->cues();
    // The committed sentence and the adviser's unfinished line. The client's withdrawn partial
    // must not come back as a cue.
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text(), "Good morning.");
    EXPECT_EQ(cues[1].speaker(), adviser);
    EXPECT_EQ(cues[1].text(), "I would like to retire in eight years");
    // The line was first there at 3 s and last synced at 4 s, so those are its ends; the 4.5 s of
    // the later words plays no part.
    EXPECT_DOUBLE_EQ(cues[1].startTime(), 3);
    EXPECT_DOUBLE_EQ(cues[1].endTime(), 4);
}

// The recogniser's final is made a sentence once, where it is committed: the transcript,
// the exports and the journal hold the same text. Words still being heard stay as heard,
// and so does a line taken up from the journal that never became a cue.
TEST_F(JournallingCoordinatorTest, RecognisedFinalIsCommittedAsASentenceEverywhere) {
    start("Casing");
    engine->onFinalSegment(client, "so i think i'm ready", 1, 3);
    engine->onPartialText(adviser, "i see");
    ASSERT_EQ(session().cues().size(), 1u);
    EXPECT_EQ(session().cues()[0].text(), "So I think I'm ready.");
    EXPECT_EQ(session().partialTextBySpeaker().at(adviser), "i see");
    now = t0 + 4s;
    // Without this tick the adviser's partial would not be in the journal to be taken up below.
    timer.fire();

    coordinator->exportWebVTT();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(TemporaryDirectory::read(exported[0]),
              "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<v Client>So I think I'm ready.</v>\n");
    // A copy, because the relaunch destroys the session that holds the cue.
    const TranscriptCue committed = session().cues()[0];
    relaunch();
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    const std::vector<TranscriptCue>& cues = session().state().record()->cues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0], committed);
    EXPECT_EQ(cues[1].speaker(), adviser);
    EXPECT_EQ(cues[1].text(), "i see");
}

TEST_F(JournallingCoordinatorTest, MeetingCutOffWhileRecordingIsTakenUpAtTheNextLaunch) {
    start("Smith review");
    engine->onFinalSegment(adviser, "Good morning.", 1, 2);
    now = t0 + 3s;
    session().setAdviserNotes("ISA allowance");
    // Syncs the notes, which were set on the session directly and not through the coordinator. The
    // text typed at 4 s comes after it and is lost, so at most the time since the last tick is
    // missing.
    timer.fire();
    const std::vector<TranscriptCue> cues = session().cues();
    now = t0 + 4s;
    session().setAdviserNotes("typed in the last second");

    relaunch();
    // A new coordinator does not take anything up by itself: the journal waits for
    // recoverUnfinishedMeeting.
    EXPECT_EQ(session().state().kind(), State::idle);
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    const std::optional<MeetingSessionRecord> record = session().state().record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title(), "Smith review");
    EXPECT_EQ(record->adviserNotes(), "ISA allowance");
    EXPECT_EQ(record->cues(), cues);
    EXPECT_EQ(record->startedAt(), t0);
    // Nobody stopped this meeting, so its end is the last sync at 3 s, not the moment of the cut
    // at 4 s.
    EXPECT_EQ(record->endedAt(), t0 + 3s);
    EXPECT_EQ(session().title(), "Smith review");
    EXPECT_EQ(session().adviserNotes(), "ISA allowance");
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, bool>>{{recoveredNotice(t0), false}}));
    // The relaunch set the counter to zero, so the one change is the recovery itself.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(coordinator->currentRecordSnapshot(), *record);
    // Taken up once per launch: a meeting in hand is never replaced by the journal's.
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());
    EXPECT_EQ(notices.size(), 1u);

    // Not sent yet: a crash now gives it back once more, with the edits made since.
    coordinator->setTitle("Smith annual review");
    relaunch();
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    EXPECT_EQ(session().state().record()->title(), "Smith annual review");
    EXPECT_EQ(session().state().record()->id(), record->id());
}

TEST_F(JournallingCoordinatorTest, StoppedButUnsentMeetingIsTakenUpWithItsStop) {
    start("Review");
    engine->onPartialText(client, "in progress");
    now = t0 + 20s;
    coordinator->stopRecording();
    now = t0 + 1h;
    // Written to the journal at once, as no tick follows the stop.
    coordinator->setAdviserNotes("written after the stop");
    const MeetingSessionRecord snapshot = coordinator->currentRecordSnapshot();

    relaunch();
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());
    // Compares whole records, so the id must come back from the journal too. The line in progress
    // at the stop is by then a cue of its own.
    EXPECT_EQ(coordinator->currentRecordSnapshot(), snapshot);
    EXPECT_EQ(session().state().record()->endedAt(), t0 + 20s);
    EXPECT_EQ(session().cues().size(), 1u);
}

TEST_F(JournallingCoordinatorTest, NewMeetingOrASuccessfulSendEndsTheJournal) {
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());
    EXPECT_TRUE(notices.empty());

    start("Sent");
    coordinator->meetingSent();  // a meeting still open keeps its journal
    coordinator->stopRecording();
    EXPECT_TRUE(std::filesystem::exists(journalFile));
    coordinator->meetingSent();
    EXPECT_FALSE(std::filesystem::exists(journalFile));
    relaunch();
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());

    start("Dropped");
    coordinator->stopRecording();
    coordinator->resetForNewMeeting();
    EXPECT_FALSE(std::filesystem::exists(journalFile));
    // Unlike typed notes, a title alone does not begin a journal while no meeting exists.
    coordinator->setTitle("no meeting to journal");
    EXPECT_FALSE(std::filesystem::exists(journalFile));
    relaunch();
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());
    EXPECT_EQ(session().state().kind(), State::idle);
    EXPECT_EQ(stateChanges, 0);
}

TEST_F(JournallingCoordinatorTest, UnreadableJournalNeverBlocksTheLaunch) {
    std::filesystem::create_directories(journalFile.parent_path());
    // A line that is not JSON, followed by an entry cut off halfway, as a crash in the middle of a
    // write could leave it.
    std::ofstream(journalFile) << "\x01 not a journal\n{\"at\":";
    EXPECT_FALSE(coordinator->recoverUnfinishedMeeting());
    EXPECT_EQ(session().state().kind(), State::idle);
    start("Next");
    // Reads the file directly while the meeting is still recording. The start alone, with no tick,
    // has put a meeting that can be recovered in place of the unreadable content.
    EXPECT_TRUE(MeetingJournal::recover(journalFile));
}

}  // namespace
}  // namespace quendra
