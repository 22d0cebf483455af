/*
 * Follows one utterance from its first partial to its commit, keeping the latest partial and the
 * segment start. A commit comes either from the recogniser's final text or, when listening is
 * interrupted, from the last partial. Both go through the same private helper, which drops blank
 * text.
 */
#include "core/speech/streaming_utterance.hpp"

#include "core/base/unicode_text.hpp"

namespace quendra {

void StreamingUtterance::restartAt(std::optional<double> now) {
    segmentStart_ = now.value_or(0);
}

std::optional<std::string> StreamingUtterance::partial(std::string_view text,
                                                       std::optional<double> now) {
    std::string trimmed = unicode_text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    // Only the first partial moves the start; revisions keep it. Partials at 10 and 12 with a
    // final at 13 give 10 to 13.
    if (latestPartial_.empty()) restartAt(now);
    latestPartial_ = trimmed;
    return trimmed;
}

std::optional<SpeechCommit> StreamingUtterance::final(std::string_view text,
                                                      std::optional<double> now) {
    latestPartial_.clear();
    std::optional<SpeechCommit> committed = commit(text, now);
    // Must follow the commit, which reads the old start; moved earlier, an utterance ending at
    // `now` would shrink to half a second.
    restartAt(now);
    return committed;
}

std::optional<SpeechCommit> StreamingUtterance::commitPartial(std::optional<double> now) {
    std::optional<SpeechCommit> committed = commit(latestPartial_, now);
    // Emptying it also makes the next partial count as a first one, with a new start.
    latestPartial_.clear();
    return committed;
}

std::optional<SpeechCommit> StreamingUtterance::commit(std::string_view text,
                                                       std::optional<double> now) const {
    std::string trimmed = unicode_text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    return SpeechCommit{std::move(trimmed), SpeechSegment::committedAt(now, segmentStart_)};
}

}  // namespace quendra
