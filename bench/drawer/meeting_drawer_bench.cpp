// The drawer's live transcript on the real text view: one renderTranscript per update, and
// the same with the main context run afterwards so the view's layout and drawing count too.
// Needs a display (scripts/bench.sh runs it under Xvfb).

#include <benchmark/benchmark.h>

#include "app/meeting/meeting_drawer_view.hpp"
#include "app/widgets/brand_resources.hpp"
#include "bench/live_transcript.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

using Partials = std::map<MeetingSpeaker, std::string>;

// A drawer in a window on screen showing the live transcript.
struct ShownDrawer {
    ShownDrawer() {
        window.set_default_size(380, 900);
        window.set_child(drawer);
        window.present();
        test::runMainContextUntil([&] { return window.get_mapped(); });
        drawer.selectTab(1);
    }

    Gtk::Window window;
    MeetingDrawerView drawer;
};

void settle(bool drawn) {
    if (drawn) test::drainMainContext();
}

void partialChange(benchmark::State& state, bool drawn) {
    ShownDrawer shown;
    const std::vector<TranscriptCue> cues =
        bench::liveCues(static_cast<std::size_t>(state.range(0)));
    shown.drawer.renderTranscript(cues, {});
    test::drainMainContext();
    std::size_t guess = 0;
    for (auto _ : state) {
        const Partials partials{{MeetingSpeaker::client, bench::partialGuesses()[guess ^= 1]}};
        shown.drawer.renderTranscript(cues, partials);
        settle(drawn);
    }
}

void appendCue(benchmark::State& state, bool drawn) {
    ShownDrawer shown;
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<TranscriptCue> meeting = bench::liveCues(count + bench::appendsPerRound);
    std::vector<TranscriptCue> cues;
    for (auto _ : state) {
        if (cues.empty() || cues.size() == meeting.size()) {
            state.PauseTiming();
            cues.assign(meeting.begin(), meeting.begin() + static_cast<std::ptrdiff_t>(count));
            shown.drawer.renderTranscript({}, {});
            shown.drawer.renderTranscript(cues, {});
            test::drainMainContext();
            state.ResumeTiming();
        }
        cues.push_back(meeting[cues.size()]);
        shown.drawer.renderTranscript(cues, {});
        settle(drawn);
    }
}

// What every update would cost if the whole transcript were drawn again.
void BM_DrawerTranscriptFullRebuild(benchmark::State& state) {
    ShownDrawer shown;
    const std::vector<TranscriptCue> cues =
        bench::liveCues(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        shown.drawer.renderTranscript({}, {});
        shown.drawer.renderTranscript(cues, {});
    }
}

void BM_DrawerTranscriptPartialChange(benchmark::State& state) {
    partialChange(state, false);
}
void BM_DrawerTranscriptPartialChangeDrawn(benchmark::State& state) {
    partialChange(state, true);
}
void BM_DrawerTranscriptAppendCue(benchmark::State& state) {
    appendCue(state, false);
}
void BM_DrawerTranscriptAppendCueDrawn(benchmark::State& state) {
    appendCue(state, true);
}

// Fixed iteration counts: starting an append round again redraws the whole transcript,
// which at 5,000 cues costs far more than the updates measured.
BENCHMARK(BM_DrawerTranscriptPartialChange)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(4096);
BENCHMARK(BM_DrawerTranscriptPartialChangeDrawn)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(512);
BENCHMARK(BM_DrawerTranscriptAppendCue)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(2048);
BENCHMARK(BM_DrawerTranscriptAppendCueDrawn)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(512);
BENCHMARK(BM_DrawerTranscriptFullRebuild)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendra

int main(int argc, char** argv) {
    quendra::test::ensureGtk();
    quendra::BrandResources::installStyleSheet();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
