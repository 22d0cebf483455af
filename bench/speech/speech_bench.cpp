// Speech figures: CPU per second of audio, latency of partials and finals, decoder memory
// and CPU while paused, for the PocketSphinx engines on the installed model. Figures only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/synthesized_speech.hpp"
#include "tests/support/transcriber_harness.hpp"
#include "tests/support/word_error_rate.hpp"

namespace quendra {
namespace {

using quendra::testing::TranscriberHarness;
using Clock = std::chrono::steady_clock;
using Event = TranscriberHarness::Event;

constexpr auto adviser = MeetingSpeaker::adviser;
constexpr auto client = MeetingSpeaker::client;

// The order matters: turns() speaks these in sequence and allSentences() joins them in the same
// sequence as the reference text. BM_SpeechLatency also picks entries 0 and 3 by index, so the
// list needs at least four.
const std::vector<std::string> sentences{
    "we should review your retirement savings before the end of the financial year",
    "we will meet again next week to discuss your insurance policy",
    "please send me the statement for the last three months",
    "the market has been very good for most investors this year",
};

// CPU time of the whole process, summed over its threads, so decoding done on worker threads is
// counted too. With several threads busy it can grow faster than the wall clock.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Reads the kernel's VmRSS figure, given in kB: a line with 204800 kB gives 200. std::stod skips
// the padding before the number and stops at the unit. Returns 0 if the line is not found.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Counts frames rather than samples, so a stereo buffer is not taken for twice its length: 96,000
// frames at 48 kHz are 2 s.
double seconds(const PcmAudioBuffer& audio) {
    return static_cast<double>(audio.frameCount()) / audio.sampleRate;
}

// Each sentence in the voice given, followed by `silence` seconds; a speaker's turns.
std::vector<PcmAudioBuffer> turns(const std::string& voice, double silence) {
    std::vector<PcmAudioBuffer> spoken;
    for (const std::string& sentence : sentences) {
        spoken.push_back(quendra::testing::synthesizeSpeech(sentence, voice));
        // The silence goes into the same buffer as the sentence, so it is fed as part of the turn
        // and counts in totalSeconds().
        quendra::testing::appendSilence(spoken.back(), silence);
    }
    return spoken;
}

std::string allSentences() {
    std::string all;
    for (const std::string& sentence : sentences) all += sentence + " ";
    return all;
}

double totalSeconds(const std::vector<PcmAudioBuffer>& audio) {
    double total = 0;
    for (const PcmAudioBuffer& each : audio) total += seconds(each);
    return total;
}

// One prepared transcriber per engine kind for the whole run, as the application keeps its
// decoders across meetings.
TranscriberHarness& harnessFor(SpeechEngineKind kind) {
    static std::map<SpeechEngineKind, std::unique_ptr<TranscriberHarness>> harnesses;
    // Indexing inserts an empty pointer for a kind not met before, which the test below then
    // fills. Later calls find the prepared harness, so the cost of loading falls on the first
    // caller, outside its timed loop.
    auto& harness = harnesses[kind];
    if (!harness) {
        harness = std::make_unique<TranscriberHarness>(kind);
        harness->prepare();
    }
    return *harness;
}

// Preparing again loads nothing new, but each worker reaches the request only after the
// audio queued before it: once it completes, everything fed so far has been decoded.
void awaitDecoded(TranscriberHarness& harness) {
    harness.prepare();
}

// Builds its own harness instead of using harnessFor(), so that the load happens between the two
// memory readings. It is registered first, so that the shared harnesses are not yet in memory when
// the first reading is taken.
void BM_SpeechDecoderMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = residentMegabytes();
        TranscriberHarness harness(SpeechEngineKind::streaming);
        harness.prepare();
        state.counters["rss_before_MB"] = before;
        state.counters["rss_two_decoders_MB"] = residentMegabytes();
        // The growth is split over the two decoders: from 50 MB to 250 MB gives 100 MB each.
        state.counters["per_decoder_MB"] = (residentMegabytes() - before) / 2;
    }
}

// As fast as the decoders go. Each turn is queued whole (the queue holds 20 s) and
// decoded before the next; the turns' silence lets either engine end each utterance.
void BM_SpeechDecodeOneSpeaker(benchmark::State& state) {
    const auto kind = static_cast<SpeechEngineKind>(state.range(0));
    const std::vector<PcmAudioBuffer> audio = turns("slt", 3.0);
    TranscriberHarness& harness = harnessFor(kind);
    for (auto _ : state) {
        harness.transcriber->start(MeetingCaptureMode::inPerson);
        // The harness is shared between benchmarks and keeps its events, so the position is noted
        // here and only finals after it are scored.
        const std::size_t from = harness.events.size();
        const double cpu = processCpuSeconds();
        const auto wall = Clock::now();
        for (const PcmAudioBuffer& turn : audio) {
            harness.feed(adviser, turn);
            awaitDecoded(harness);
        }
        // Read after the last awaitDecoded(), so the decoding of the final turn is included, and
        // before stop() and the scoring, which are not.
        const double used = processCpuSeconds() - cpu;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall).count());
        harness.transcriber->stop();
        state.counters["audio_s"] = totalSeconds(audio);
        // CPU seconds spent for one second of audio, the turns' silence included: 3 s of CPU for
        // 30 s of audio gives 0.1.
        state.counters["cpu_per_audio_s"] = used / totalSeconds(audio);
        state.counters["word_error_pct"] =
            100 * quendra::testing::wordErrorRate(allSentences(), harness.finals(adviser, from));
    }
}

// Microphone and call decoded at once, the call at 48 kHz stereo through the resampler.
void BM_SpeechDecodeTwoSpeakers(benchmark::State& state) {
    const std::vector<PcmAudioBuffer> mic = turns("slt", 3.0);
    std::vector<PcmAudioBuffer> call = turns("rms", 3.0);
    // Converted before the timed loop; only the transcriber's own handling of the call format is
    // measured.
    for (PcmAudioBuffer& turn : call) turn = quendra::testing::asCallAudio(turn);
    TranscriberHarness& harness = harnessFor(SpeechEngineKind::streaming);
    for (auto _ : state) {
        harness.transcriber->start(MeetingCaptureMode::onlineMeeting);
        const std::size_t from = harness.events.size();
        const double cpu = processCpuSeconds();
        const auto wall = Clock::now();
        // Both lists come from the same sentences, so one index serves both and each pair of turns
        // is fed side by side.
        for (std::size_t i = 0; i < mic.size(); ++i) {
            std::thread micThread([&] { harness.feed(adviser, mic[i]); });
            std::thread callThread([&] { harness.feed(client, call[i]); });
            // Both feeds must have returned before awaitDecoded(), since its request covers only
            // the audio queued ahead of it.
            micThread.join();
            callThread.join();
            awaitDecoded(harness);
        }
        const double used = processCpuSeconds() - cpu;
        const double elapsed = std::chrono::duration<double>(Clock::now() - wall).count();
        state.SetIterationTime(elapsed);
        harness.transcriber->stop();
        // CPU is set against the audio of both sides, because both are decoded. Wall time is set
        // against the microphone's alone, because the sides run at once: 6 s elapsed for 30 s of
        // microphone audio gives 0.2.
        const double audio = totalSeconds(mic) + totalSeconds(call);
        state.counters["audio_s_both"] = audio;
        state.counters["cpu_per_audio_s"] = used / audio;
        state.counters["wall_per_audio_s_of_one"] = elapsed / totalSeconds(mic);
        state.counters["word_error_pct_mic"] =
            100 * quendra::testing::wordErrorRate(allSentences(), harness.finals(adviser, from));
        state.counters["word_error_pct_call"] =
            100 * quendra::testing::wordErrorRate(allSentences(), harness.finals(client, from));
    }
}

// Where speech begins and ends in synthesized audio, which carries a little silence.
std::pair<double, double> speechSpan(const PcmAudioBuffer& audio) {
    std::size_t first = 0, last = 0;
    // Samples at or below 0.02 in magnitude count as silence. Loud samples from 1600 to 48000 at
    // 16 kHz give a span of 0.1 to 3.0 s. The index is divided by the rate directly, so the audio
    // must be mono.
    for (std::size_t i = 0; i < audio.samples.size(); ++i)
        if (std::fabs(audio.samples[i]) > 0.02) {
            if (first == 0) first = i;
            last = i;
        }
    return {static_cast<double>(first) / audio.sampleRate,
            static_cast<double>(last) / audio.sampleRate};
}

// Delivers the audio in 20 ms blocks at the pace of a microphone, from its own thread.
std::thread feedInRealTime(TranscriberHarness& harness, const PcmAudioBuffer& audio,
                           Clock::time_point began) {
    // The thread holds references to the harness and the audio, so the caller must keep both alive
    // until it has joined the thread.
    return std::thread([&harness, &audio, began] {
        const std::size_t block = static_cast<std::size_t>(audio.sampleRate / 50);
        for (std::size_t at = 0; at < audio.samples.size(); at += block) {
            // Each deadline is reckoned from the common start, not from the previous block, so
            // small delays do not add up. At 16 kHz a block is 320 samples, and the one starting
            // at sample 3200 is due 0.2 s after the start.
            std::this_thread::sleep_until(
                began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            static_cast<double>(at) / audio.sampleRate)));
            PcmAudioBuffer piece{{}, 1, audio.sampleRate};
            // The last block is cut to what remains of the audio.
            piece.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(at),
                                 audio.samples.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                             at + block, audio.samples.size())));
            harness.transcriber->append(piece, adviser);
        }
    });
}

// Real-time delivery, as from a microphone: how long after speech starts the first partial
// shows, and how long after it ends the final arrives.
void BM_SpeechLatency(benchmark::State& state) {
    // Works by lining up two clocks: feedInRealTime() delivers the sample at offset t at about
    // began + t, so a position in the audio found by speechSpan() can be compared with the time an
    // event was received.
    const auto kind = static_cast<SpeechEngineKind>(state.range(0));
    TranscriberHarness& harness = harnessFor(kind);
    double partialSum = 0, finalSum = 0;
    int measured = 0;
    for (auto _ : state) {
        for (const std::string& sentence : {sentences[0], sentences[3]}) {
            PcmAudioBuffer audio = quendra::testing::synthesizeSpeech(sentence, "slt");
            const auto [speechStart, speechEnd] = speechSpan(audio);
            // The speech is followed by silence so that the engine can end the utterance while
            // audio is still arriving.
            quendra::testing::appendSilence(audio, 4.0);
            harness.transcriber->start(MeetingCaptureMode::inPerson);
            const std::size_t from = harness.events.size();
            const auto began = Clock::now();
            std::thread mic = feedInRealTime(harness, audio, began);
            harness.runUntil(
                [&] { return harness.firstOf(Event::Kind::final, adviser, from).has_value(); });
            // The wait may end before the silence has been fully delivered. Joining first ensures
            // that nothing is appended after stop() and that the audio outlives its reader.
            mic.join();
            harness.transcriber->stop();
            const auto partial = harness.firstOf(Event::Kind::partial, adviser, from);
            const auto final = harness.firstOf(Event::Kind::final, adviser, from);
            // Without both events there is no delay to report, so the benchmark ends with an error
            // instead of an average over fewer sentences.
            if (!partial || !final) {
                state.SkipWithError("no transcript");
                return;
            }
            const auto at = [&](double offset) {
                return began + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(offset));
            };
            // If speech starts 0.1 s into the audio and the first partial is received 0.65 s after
            // the start, this adds 550 ms.
            partialSum += std::chrono::duration<double, std::milli>(
                              harness.events[*partial].receivedAt - at(speechStart))
                              .count();
            finalSum += std::chrono::duration<double, std::milli>(
                            harness.events[*final].receivedAt - at(speechEnd))
                            .count();
            ++measured;
        }
    }
    // A mean over the sentences measured, two for each iteration.
    state.counters["first_partial_after_speech_start_ms"] = partialSum / measured;
    state.counters["final_after_speech_end_ms"] = finalSum / measured;
}

// Five seconds of real-time speech while paused, against the same while listening.
void BM_SpeechCpuPausedAndListening(benchmark::State& state) {
    TranscriberHarness& harness = harnessFor(SpeechEngineKind::streaming);
    PcmAudioBuffer audio = quendra::testing::synthesizeSpeech(sentences[0], "slt");
    // Cuts the sentence or pads it with zeros to exactly 5 s, 80,000 samples at 16 kHz, so the
    // paused and listening runs receive the same input.
    audio.samples.resize(static_cast<std::size_t>(5 * audio.sampleRate));
    const auto cpuShare = [&](bool paused) {
        harness.transcriber->start(MeetingCaptureMode::inPerson);
        if (paused) harness.transcriber->pause();
        const double cpu = processCpuSeconds();
        const auto began = Clock::now();
        std::thread mic = feedInRealTime(harness, audio, began);
        mic.join();
        // Percent of one core: 0.5 s of CPU over 5 s of wall time gives 10. The small cost of the
        // delivering thread is part of both figures.
        const double share = 100 * (processCpuSeconds() - cpu) /
                             std::chrono::duration<double>(Clock::now() - began).count();
        harness.transcriber->stop();
        return share;
    };
    for (auto _ : state) {
        state.counters["cpu_pct_paused"] = cpuShare(true);
        state.counters["cpu_pct_listening"] = cpuShare(false);
    }
}

// One iteration each here and below, as the results are in the counters, which a further iteration
// would overwrite or, for latency, only average.
BENCHMARK(BM_SpeechDecoderMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
// Manual time makes the reported time the one given to SetIterationTime(), which leaves out
// stopping the transcriber and computing the word error rate.
BENCHMARK(BM_SpeechDecodeOneSpeaker)
    ->Arg(static_cast<int>(SpeechEngineKind::streaming))
    ->Arg(static_cast<int>(SpeechEngineKind::task))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechDecodeTwoSpeakers)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechLatency)
    ->Arg(static_cast<int>(SpeechEngineKind::streaming))
    ->Arg(static_cast<int>(SpeechEngineKind::task))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechCpuPausedAndListening)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendra
