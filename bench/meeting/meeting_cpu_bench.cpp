// The whole app during a two-speaker meeting: the real program on the demo, signed in, the
// drawer open on the live transcript, recording an online meeting from a private sound
// server for about two and a half minutes. The Adviser reads real speech into the
// microphone, the client speaks synthesized sentences on the call, one side at a time.
// Reports the CPU of the app's process, as a whole and per thread, per second of audio,
// and how far partial and final transcript lines trail the speech. Figures only: nothing
// here judges them.
//
// Run through bench/meeting_cpu.sh, which gives it a display, a window manager and a
// session bus.

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/speech/meeting_speaker.hpp"
#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/pulse_audio_server.hpp"
#include "tests/support/synthesized_speech.hpp"

namespace quendra::test {
namespace {

namespace fs = std::filesystem;

// Real read speech, 16 kHz mono, from the recogniser's test data.
const fs::path readSpeechFolder = "/usr/share/pocketsphinx/test/data/librivox";
const std::vector<std::string> readSpeechFiles{"sense_and_sensibility_01_austen_64kb-0870.wav",
                                               "sense_and_sensibility_01_austen_64kb-0880.wav",
                                               "sense_and_sensibility_01_austen_64kb-0890.wav",
                                               "sense_and_sensibility_01_austen_64kb-0920.wav",
                                               "sense_and_sensibility_01_austen_64kb-0930.wav"};
const std::vector<std::string> callSentences{
    "we would like to retire at sixty and keep the house",
    "can you tell us how much we should put into our pension each month",
    "our daughter starts university next year and we want to help her",
    "the insurance policy renews in march and the premium went up again",
    "we sold the old car and put the money into the savings account",
};

constexpr double sampleRate = 16000;
// Capture from a null sink starts up to two seconds late; the first sentence comes after.
constexpr double leadInSeconds = 3.0;
// Between one side's sentence and the other's.
constexpr double turnGapSeconds = 1.5;
constexpr double meetingSeconds = 150.0;

// A sentence's voiced stretch on the meeting's timeline, in seconds from the start.
struct Sentence {
    MeetingSpeaker speaker;
    double start;
    double end;
};

struct Timeline {
    PcmAudioBuffer microphone{{}, 1, sampleRate};
    PcmAudioBuffer call{{}, 1, sampleRate};
    std::vector<Sentence> sentences;

    double seconds() const { return static_cast<double>(microphone.samples.size()) / sampleRate; }
};

// First and last 10 ms frame louder than a twentieth of the loudest frame's RMS.
std::pair<double, double> voicedStretch(const PcmAudioBuffer& speech) {
    const std::size_t frame = static_cast<std::size_t>(sampleRate / 100);
    std::vector<double> rms;
    for (std::size_t at = 0; at + frame <= speech.samples.size(); at += frame) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i) sum += speech.samples[i] * speech.samples[i];
        rms.push_back(std::sqrt(sum / static_cast<double>(frame)));
    }
    const double threshold = *std::max_element(rms.begin(), rms.end()) / 20;
    const auto loud = [&](double value) { return value > threshold; };
    const auto first = std::find_if(rms.begin(), rms.end(), loud) - rms.begin();
    const auto last = rms.rend() - std::find_if(rms.rbegin(), rms.rend(), loud);
    return {static_cast<double>(first) / 100.0, static_cast<double>(last) / 100.0};
}

void appendTurn(Timeline& timeline, MeetingSpeaker speaker, const PcmAudioBuffer& speech) {
    const double at = timeline.seconds();
    const auto [voiceStart, voiceEnd] = voicedStretch(speech);
    timeline.sentences.push_back({speaker, at + voiceStart, at + voiceEnd});
    PcmAudioBuffer& speaking =
        speaker == MeetingSpeaker::adviser ? timeline.microphone : timeline.call;
    PcmAudioBuffer& listening =
        speaker == MeetingSpeaker::adviser ? timeline.call : timeline.microphone;
    speaking.samples.insert(speaking.samples.end(), speech.samples.begin(), speech.samples.end());
    listening.samples.resize(speaking.samples.size(), 0.0f);
    testing::appendSilence(timeline.microphone, turnGapSeconds);
    testing::appendSilence(timeline.call, turnGapSeconds);
}

// The Adviser and the client take turns, each going round their sentences, until the
// meeting is long enough.
Timeline makeTimeline() {
    std::vector<PcmAudioBuffer> adviser;
    for (const std::string& file : readSpeechFiles)
        adviser.push_back(testing::readWaveFile(readSpeechFolder / file));
    std::vector<PcmAudioBuffer> client;
    for (const std::string& sentence : callSentences)
        client.push_back(testing::synthesizeSpeech(sentence, "rms"));
    for (const auto& speech : {adviser.front(), client.front()}) {
        if (speech.sampleRate != sampleRate || speech.channelCount != 1)
            throw std::runtime_error("speech fixtures are expected at 16 kHz mono");
    }
    Timeline timeline;
    testing::appendSilence(timeline.microphone, leadInSeconds);
    testing::appendSilence(timeline.call, leadInSeconds);
    for (std::size_t turn = 0; timeline.seconds() < meetingSeconds; ++turn) {
        appendTurn(timeline, MeetingSpeaker::adviser, adviser[turn % adviser.size()]);
        appendTurn(timeline, MeetingSpeaker::client, client[turn % client.size()]);
    }
    return timeline;
}

// CPU seconds (user and system) from a /proc stat line: fields 14 and 15.
double cpuSecondsOf(const std::string& statLine) {
    std::istringstream fields(statLine.substr(statLine.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string firstLine(const fs::path& file) {
    std::string line;
    std::getline(std::ifstream(file), line);
    return line;
}

struct ThreadSample {
    std::string name;
    double cpuSeconds = 0;
};

std::map<std::string, ThreadSample> threadsOf(pid_t pid) {
    std::map<std::string, ThreadSample> threads;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        const std::string stat = firstLine(task.path() / "stat");
        if (stat.empty()) continue;
        threads[task.path().filename()] = {firstLine(task.path() / "comm"), cpuSecondsOf(stat)};
    }
    return threads;
}

double processCpuSeconds(pid_t pid) {
    return cpuSecondsOf(firstLine(fs::path("/proc") / std::to_string(pid) / "stat"));
}

// The processes started below the app (the browser engine's web and network processes and
// their sandbox), by pid, with their CPU so far.
std::map<pid_t, double> descendantsOf(pid_t root) {
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, double> cpu;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = firstLine(entry.path() / "stat");
        if (stat.empty()) continue;
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[std::stoi(name)] = parent;
        cpu[std::stoi(name)] = cpuSecondsOf(stat);
    }
    std::map<pid_t, double> below;
    for (const auto& [pid, parent] : parents) {
        for (pid_t up = parent; up > 1 && parents.contains(up); up = parents[up]) {
            if (up == root) {
                below[pid] = cpu[pid];
                break;
            }
        }
    }
    return below;
}

// One result line of the app's diagnostics: "quendra: speech: final Client monotonic_us=N".
struct ResultNote {
    bool final;
    MeetingSpeaker speaker;
    double seconds;  // on the timeline
};

std::vector<ResultNote> resultNotes(const fs::path& diagnostics, std::int64_t startUs) {
    std::vector<ResultNote> notes;
    std::ifstream lines(diagnostics);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string prefix, topic, kind, speaker, stamp;
        if (!(words >> prefix >> topic >> kind >> speaker >> stamp) || topic != "speech:") continue;
        if (kind != "partial" && kind != "final") continue;
        const auto who = meeting_speaker::fromRawValue(speaker);
        if (!who || !stamp.starts_with("monotonic_us=")) continue;
        const auto us = std::stoll(stamp.substr(std::string("monotonic_us=").size()));
        notes.push_back({kind == "final", *who, static_cast<double>(us - startUs) / 1e6});
    }
    return notes;
}

// How long after `from` the first note of the kind for the sentence's speaker came, looking
// no further than `until`.
std::optional<double> firstNoteAfter(const std::vector<ResultNote>& notes, bool final,
                                     const Sentence& sentence, double from, double until) {
    for (const ResultNote& note : notes) {
        if (note.final == final && note.speaker == sentence.speaker && note.seconds >= from &&
            note.seconds < until)
            return note.seconds - from;
    }
    return std::nullopt;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printDelays(const std::string& what, const std::vector<double>& delays, std::size_t of) {
    if (delays.empty()) {
        std::printf("| %s | none of %zu sentences | | |\n", what.c_str(), of);
        return;
    }
    std::printf("| %s | %zu of %zu sentences | %.0f ms | %.0f ms |\n", what.c_str(), delays.size(),
                of, median(delays) * 1000, *std::max_element(delays.begin(), delays.end()) * 1000);
}

class MeetingCpuBench : public DesktopE2eTest {
  protected:
    void SetUp() override {
        sound_ = std::make_unique<PulseAudioServer>();
        launchApp({{"PULSE_SERVER", sound_->address()}});
    }

    bool captureIsRunning() const {
        const std::string outputs = sound_->pactl({"list", "short", "source-outputs"});
        return std::count(outputs.begin(), outputs.end(), '\n') >= 2;
    }

    std::unique_ptr<PulseAudioServer> sound_;
};

TEST_F(MeetingCpuBench, TwoSpeakerMeeting) {
    const Timeline timeline = makeTimeline();
    const fs::path microphoneTrack = sound_->scratchDirectory() / "microphone.wav";
    const fs::path callTrack = sound_->scratchDirectory() / "call.wav";
    testing::writeWaveFile(microphoneTrack, timeline.microphone);
    testing::writeWaveFile(callTrack, timeline.call);

    signIn();
    clickNative(dashboardTitle, "Not Now");
    ASSERT_TRUE(eventually("the offer gone", [&] { return !shows(dashboardTitle, "Not Now"); }));
    activateAction("toggleMeetingDrawer");
    clickNative(dashboardTitle, "Start Recording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    clickNative(dashboardTitle, "Live Transcript");

    const pid_t app = appPid();
    // On a machine shared with other work the decoders would otherwise wait for a core, and
    // the delays would measure the neighbours; the CPU counted is the app's own either way.
    for (const auto& [tid, thread] : threadsOf(app)) setpriority(PRIO_PROCESS, std::stoi(tid), -10);
    // For a profiler to attach to while the meeting plays.
    std::fprintf(stderr, "meeting playing: app pid %d\n", static_cast<int>(app));
    const auto threadsBefore = threadsOf(app);
    const auto webBefore = descendantsOf(app);
    const double processBefore = processCpuSeconds(app);
    const std::string loadBefore = firstLine("/proc/loadavg");
    const std::int64_t startUs = g_get_monotonic_time();
    {
        const auto voice = sound_->play(microphoneTrack, "micfeed");
        const auto call = sound_->play(callTrack);
        voice->wait();
        call->wait();
    }
    const fs::path diagnostics = home_.path() / "app.stderr";
    const auto lastOf = [&](MeetingSpeaker speaker) {
        return std::find_if(timeline.sentences.rbegin(), timeline.sentences.rend(),
                            [&](const Sentence& s) { return s.speaker == speaker; })
            ->end;
    };
    // The last sentences' finals, for their delays; a missing one is reported, not awaited.
    waitFor(
        [&] {
            const auto notes = resultNotes(diagnostics, startUs);
            return std::ranges::all_of(meeting_speaker::allCases, [&](MeetingSpeaker speaker) {
                return std::ranges::any_of(notes, [&](const ResultNote& note) {
                    return note.final && note.speaker == speaker && note.seconds > lastOf(speaker);
                });
            });
        },
        std::chrono::seconds(20));
    // Counted until the decoders have caught up, so that work still queued at the end of
    // the audio is not left out.
    const double processCpu = processCpuSeconds(app) - processBefore;
    const auto threadsAfter = threadsOf(app);
    const auto webAfter = descendantsOf(app);

    const double audioSeconds = timeline.seconds();
    std::printf("\nLoad average at the start: %s; at the end: %s.\n", loadBefore.c_str(),
                firstLine("/proc/loadavg").c_str());
    std::printf(
        "\nMeeting of %.1f s: %zu sentences, the Adviser's read aloud, the client's "
        "synthesized (%s).\n\n",
        audioSeconds, timeline.sentences.size(),
        PulseAudioServer::usesPipeWire() ? "PipeWire" : "PulseAudio");
    std::printf("| Thread | CPU s | CPU s per s of audio |\n|---|---|---|\n");
    std::printf("| whole process | %.2f | %.3f |\n", processCpu, processCpu / audioSeconds);
    std::map<std::string, double> byName;
    for (const auto& [tid, after] : threadsAfter) {
        const auto before = threadsBefore.find(tid);
        byName[after.name] +=
            after.cpuSeconds - (before == threadsBefore.end() ? 0 : before->second.cpuSeconds);
    }
    std::vector<std::pair<std::string, double>> ranked(byName.begin(), byName.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, cpu] : ranked) {
        if (cpu <= 0) continue;
        const std::string label =
            name == threadsAfter.at(std::to_string(app)).name ? name + " (main)" : name;
        std::printf("| %s | %.2f | %.3f |\n", label.c_str(), cpu, cpu / audioSeconds);
    }
    double web = 0;
    for (const auto& [pid, after] : webAfter) {
        const auto before = webBefore.find(pid);
        web += after - (before == webBefore.end() ? 0 : before->second);
    }
    std::printf("| (apart: the browser engine's own processes) | %.2f | %.3f |\n\n", web,
                web / audioSeconds);

    const auto notes = resultNotes(diagnostics, startUs);
    std::vector<double> finals;
    std::vector<double> partials;
    for (std::size_t index = 0; index < timeline.sentences.size(); ++index) {
        const Sentence& sentence = timeline.sentences[index];
        // A loaded machine may lag behind by more than the other side's turn: a result
        // counts for this sentence until the speaker's next one has ended.
        double nextStart = audioSeconds + 20;
        double nextEnd = audioSeconds + 20;
        for (std::size_t later = index + 1; later < timeline.sentences.size(); ++later) {
            if (timeline.sentences[later].speaker != sentence.speaker) continue;
            nextStart = timeline.sentences[later].start;
            nextEnd = timeline.sentences[later].end;
            break;
        }
        const auto final = firstNoteAfter(notes, true, sentence, sentence.end, nextEnd);
        const auto partial = firstNoteAfter(notes, false, sentence, sentence.start, nextStart);
        if (final) finals.push_back(*final);
        if (partial) partials.push_back(*partial);
        std::fprintf(stderr, "%-7s %6.2f-%6.2f s: first partial %5.0f ms, final %5.0f ms\n",
                     std::string(meeting_speaker::rawValue(sentence.speaker)).c_str(),
                     sentence.start, sentence.end, partial ? *partial * 1000 : -1,
                     final ? *final * 1000 : -1);
    }
    std::printf("| Delay | Sentences | Median | Worst |\n|---|---|---|---|\n");
    printDelays("final line after the end of the sentence", finals, timeline.sentences.size());
    printDelays("first partial after the start of the sentence", partials,
                timeline.sentences.size());
    std::printf("\n");
}

}  // namespace
}  // namespace quendra::test
