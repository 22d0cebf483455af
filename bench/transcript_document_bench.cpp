#include <benchmark/benchmark.h>

#include "bench/live_transcript.hpp"
#include "core/meeting/transcript_document.hpp"

namespace quendra {
namespace {

using Partials = TranscriptDocument::Partials;

// One update of a transcript of N cues whose only change is the client's partial text.
void BM_TranscriptUpdatePartialChange(benchmark::State& state) {
    const std::vector<TranscriptCue> cues =
        bench::liveCues(static_cast<std::size_t>(state.range(0)));
    TranscriptDocument document;
    document.update(cues, {});
    std::size_t guess = 0;
    for (auto _ : state) {
        const Partials partials{{MeetingSpeaker::client, bench::partialGuesses()[guess ^= 1]}};
        benchmark::DoNotOptimize(document.update(cues, partials));
    }
}

// One update that appends a cue to a transcript of N cues.
void BM_TranscriptUpdateAppendCue(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<TranscriptCue> meeting = bench::liveCues(count + bench::appendsPerRound);
    std::vector<TranscriptCue> cues;
    TranscriptDocument document;
    for (auto _ : state) {
        if (cues.empty() || cues.size() == meeting.size()) {
            state.PauseTiming();
            cues.assign(meeting.begin(), meeting.begin() + static_cast<std::ptrdiff_t>(count));
            document = TranscriptDocument();
            document.update(cues, {});
            state.ResumeTiming();
        }
        cues.push_back(meeting[cues.size()]);
        benchmark::DoNotOptimize(document.update(cues, {}));
    }
}

// The whole text from nothing, for comparison: what every update would cost without the plan.
void BM_TranscriptFullRender(benchmark::State& state) {
    const std::vector<TranscriptCue> cues =
        bench::liveCues(static_cast<std::size_t>(state.range(0)));
    const Partials partials{{MeetingSpeaker::client, bench::partialGuesses()[0]}};
    for (auto _ : state) benchmark::DoNotOptimize(TranscriptDocument::render(cues, partials));
}

BENCHMARK(BM_TranscriptUpdatePartialChange)->Arg(10)->Arg(1000)->Arg(5000);
BENCHMARK(BM_TranscriptUpdateAppendCue)->Arg(10)->Arg(1000)->Arg(5000);
BENCHMARK(BM_TranscriptFullRender)->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quendra
