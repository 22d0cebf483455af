/*
 * Times rendering a meeting transcript to WebVTT and to Markdown as the number of cues grows.
 * Builder functions make synthetic cue lists, one with turn-taking speakers and one with a single
 * speaker's long runs of words. The input is built before the timed loop starts, so the loop
 * measures the formatter alone. The cue count comes from the benchmark's range argument and is
 * handed back as N for the complexity fit.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "core/meeting/meeting_notes_formatter.hpp"
#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {
namespace {

// A meeting of `count` cues in commit order: the two speakers take turns every three
// utterances, each about 2 s long with half a second between, so runs merge as in real use.
std::vector<TranscriptCue> twoSpeakerMeeting(std::size_t count) {
    // Four sentences against speaker runs of three cues, so the pairing of text and speaker
    // repeats only after 12 cues.
    static constexpr std::array<const char*, 4> sentences{
        "So the pension contributions went up last year, is that right?",
        "Yes, and we moved the ISA allowance into the stocks and shares fund.",
        "Let's look at the retirement date — still sixty-seven?",
        "Probably sixty-five if the café sale goes through.",
    };
    std::vector<TranscriptCue> cues;
    cues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double start = 2.5 * static_cast<double>(i);
        // Integer division groups the cues in threes: 0 to 2 are the adviser's, 3 to 5 the
        // client's. Cue 4 gives 4 / 3 = 1, which is odd, so the client speaks from 10.0 to 12.0 s.
        const MeetingSpeaker speaker =
            (i / 3) % 2 == 0 ? MeetingSpeaker::adviser : MeetingSpeaker::client;
        cues.emplace_back(Uuid::random(), speaker, start, start + 2.0,
                          sentences[i % sentences.size()]);
    }
    return cues;
}

// One speaker saying single words: every run merges until the 320-character limit, the
// longest runs the merge can meet.
std::vector<TranscriptCue> oneSpeakerSingleWords(std::size_t count) {
    std::vector<TranscriptCue> cues;
    cues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Cue 10 runs from 4.0 to 4.3 s, leaving 0.1 s before the next.
        const double start = 0.4 * static_cast<double>(i);
        cues.emplace_back(Uuid::random(), MeetingSpeaker::adviser, start, start + 0.3, "word");
    }
    return cues;
}

// The builder is passed as a function pointer so that both WebVTT benchmarks share one loop and
// differ only in the shape of their cues.
void renderWebVTT(benchmark::State& state, std::vector<TranscriptCue> (*meeting)(std::size_t)) {
    const std::vector<TranscriptCue> cues = meeting(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(WebVTTFormatter::render(cues, 2.0));
    state.SetComplexityN(state.range(0));
}

void BM_WebVTTRender(benchmark::State& state) {
    renderWebVTT(state, twoSpeakerMeeting);
}
void BM_WebVTTRenderLongMergeRuns(benchmark::State& state) {
    renderWebVTT(state, oneSpeakerSingleWords);
}

void BM_MarkdownRender(benchmark::State& state) {
    // A fixed start, 20,000 days after the clock's epoch, keeps the rendered dates the same from
    // run to run.
    const auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 20000);
    const MeetingSessionRecord record(
        Uuid::random(), "Annual review", MeetingCaptureMode::onlineMeeting, start,
        start + std::chrono::hours(2), "Discussed pension.\nFollow up on ISA.",
        twoSpeakerMeeting(static_cast<std::size_t>(state.range(0))));
    // Locale and time zone are named here rather than taken from the machine.
    const DateLocale where{"en_GB", "UTC"};
    for (auto _ : state)
        benchmark::DoNotOptimize(MeetingNotesFormatter::renderMarkdown(record, where));
    state.SetComplexityN(state.range(0));
}

// Runs 100, 1000 and 10000 cues and fits the times to a line through N; a large RMS in the report
// means the growth is not linear.
BENCHMARK(BM_WebVTTRender)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_WebVTTRenderLongMergeRuns)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MarkdownRender)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quendra
