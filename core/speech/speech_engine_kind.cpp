/*
 * Converts engine kinds to and from their text names and picks the one to use. The result of
 * fromRawValue fits choose as the forced kind, so an unknown name leaves the decision to the
 * recogniser's ability.
 */
#include "core/speech/speech_engine_kind.hpp"

namespace quendra::speech_engine_kind {

std::optional<SpeechEngineKind> fromRawValue(std::string_view raw) {
    if (raw == "streaming") return SpeechEngineKind::streaming;
    if (raw == "task") return SpeechEngineKind::task;
    return std::nullopt;
}

std::string_view rawValue(SpeechEngineKind kind) {
    return kind == SpeechEngineKind::streaming ? "streaming" : "task";
}

SpeechEngineKind choose(std::optional<SpeechEngineKind> forced, bool recognizerReportsEndOfSpeech) {
    if (forced) return *forced;
    return recognizerReportsEndOfSpeech ? SpeechEngineKind::streaming : SpeechEngineKind::task;
}

}  // namespace quendra::speech_engine_kind
