#pragma once

#include <optional>
#include <string_view>

namespace quendra {

// The two ways an on-device recogniser is driven. `streaming` keeps one recognition running
// per speaker and takes each end of speech the recogniser reports as the end of an
// utterance; `task` cuts the audio into bounded recognition tasks by the engine's own
// timing, for recognisers that cannot tell where speech ends.
enum class SpeechEngineKind { streaming, task };

namespace speech_engine_kind {

// Exactly "streaming" or "task"; anything else (including an empty value) forces nothing.
std::optional<SpeechEngineKind> fromRawValue(std::string_view raw);
std::string_view rawValue(SpeechEngineKind kind);

// A forced kind wins; otherwise streaming wherever the recogniser reports end of speech.
SpeechEngineKind choose(std::optional<SpeechEngineKind> forced, bool recognizerReportsEndOfSpeech);

}  // namespace speech_engine_kind
}  // namespace quendra
