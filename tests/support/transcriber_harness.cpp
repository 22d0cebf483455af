/*
 * Records a transcriber's callbacks as an ordered list of events and offers ways to wait for them
 * and search them. prepare() and awaitFinals() both wait through runUntil(), which iterates the
 * default main context on the calling thread. A position in the list serves as a bookmark: passed
 * as from, it limits a search to what came later.
 */
#include "tests/support/transcriber_harness.hpp"

#include <glib.h>

#include <thread>

#include "platform/speech/pocket_sphinx_transcriber.hpp"
#include "tests/support/word_error_rate.hpp"

namespace quendra::testing {

// The callbacks capture this, so the harness must stay at its address and outlive any call to
// them.
TranscriberHarness::TranscriberHarness(SpeechEngineKind kind, PocketSphinxEngine::Options options)
    : transcriber(makePocketSphinxTranscriber(kind, std::move(options))) {
    transcriber->elapsedProvider = [this] {
        return std::chrono::duration<double>(Clock::now() - started_).count();
    };
    transcriber->onPartialText = [this](MeetingSpeaker speaker, const std::string& text) {
        events.push_back({Event::Kind::partial, speaker, text});
    };
    transcriber->onFinalSegment = [this](MeetingSpeaker speaker, const std::string& text,
                                         double start, double end) {
        events.push_back({Event::Kind::final, speaker, text, start, end});
    };
    transcriber->onDiagnosticWarning = [this](const std::string& message) {
        events.push_back({Event::Kind::notice, MeetingSpeaker::adviser, message});
    };
}

TranscriberPrepareResult TranscriberHarness::prepare() {
    std::optional<TranscriberPrepareResult> result;
    transcriber->prepare([&](TranscriberPrepareResult r) { result = std::move(r); });
    // The optional tells "no answer yet" from an answer that reports failure; if the time runs
    // out, it is still empty and an error takes its place.
    runUntil([&] { return result.has_value(); });
    return result.value_or(TranscriberError::failed("preparation never finished"));
}

bool TranscriberHarness::runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds at once. The
    // iteration does not block, and the short sleep applies only when nothing was ready, which
    // keeps the deadline checked.
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void TranscriberHarness::feed(MeetingSpeaker speaker, const PcmAudioBuffer& audio) {
    // A fiftieth of a second in whole frames: 48 kHz stereo gives 960 * 2 = 1920 values. The last
    // block may be shorter, and blocks follow one another without a pause.
    const std::size_t block = static_cast<std::size_t>(audio.sampleRate / 50) * audio.channelCount;
    for (std::size_t at = 0; at < audio.samples.size(); at += block) {
        PcmAudioBuffer piece{{}, audio.channelCount, audio.sampleRate};
        const std::size_t until = std::min(at + block, audio.samples.size());
        piece.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(at),
                             audio.samples.begin() + static_cast<std::ptrdiff_t>(until));
        transcriber->append(piece, speaker);
    }
}

std::string TranscriberHarness::finals(MeetingSpeaker speaker, std::size_t from) const {
    std::string text;
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == Event::Kind::final && events[i].speaker == speaker)
            text += (text.empty() ? "" : " ") + events[i].text;
    return text;
}

std::optional<std::size_t> TranscriberHarness::firstOf(Event::Kind kind, MeetingSpeaker speaker,
                                                       std::size_t from) const {
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == kind && events[i].speaker == speaker) return i;
    return std::nullopt;
}

// The pointer refers into events, so it holds only until the next event is added.
const TranscriberHarness::Event* TranscriberHarness::lastOf(MeetingSpeaker speaker) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->speaker == speaker && it->kind != Event::Kind::notice) return &*it;
    return nullptr;
}

bool TranscriberHarness::awaitFinals(MeetingSpeaker speaker, const std::string& sentence,
                                     std::size_t from) {
    // Compares all finals since from, joined, on every pass, so a sentence split over several
    // segments can still match.
    return runUntil([&] { return wordErrorRate(sentence, finals(speaker, from)) < 0.15; });
}

}  // namespace quendra::testing
