#pragma once

// A live meeting as the drawer receives it: cues in commit order, two speakers taking
// turns, and the partial text of the one speaking now.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/meeting/transcript_cue.hpp"

namespace quendra::bench {

inline TranscriptCue liveCue(std::size_t index) {
    static constexpr std::array<const char*, 4> sentences{
        "So the pension contributions went up last year, is that right?",
        "Yes, and we moved the ISA allowance into the stocks and shares fund.",
        "Let's look at the retirement date \u2014 still sixty-seven?",
        "Probably sixty-five if the caf\u00e9 sale goes through.",
    };
    const double start = 2.5 * static_cast<double>(index);
    const MeetingSpeaker speaker =
        index % 2 == 0 ? MeetingSpeaker::adviser : MeetingSpeaker::client;
    return TranscriptCue(Uuid::random(), speaker, start, start + 2.0,
                         sentences[index % sentences.size()]);
}

inline std::vector<TranscriptCue> liveCues(std::size_t count) {
    std::vector<TranscriptCue> cues;
    cues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) cues.push_back(liveCue(i));
    return cues;
}

// Two guesses of the same utterance, alternated to stand for the engine's changing partial.
inline const std::array<std::string, 2>& partialGuesses() {
    static const std::array<std::string, 2> guesses{"and we should probably look at",
                                                    "and we should probably look at the fees"};
    return guesses;
}

// Appended cues before a run starts again from its initial transcript, so every measured
// update meets about the named number of cues.
inline constexpr std::size_t appendsPerRound = 64;

}  // namespace quendra::bench
