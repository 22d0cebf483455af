#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/speech/on_device_transcriber.hpp"
#include "core/speech/speech_engine_kind.hpp"
#include "platform/speech/pocket_sphinx_engine.hpp"

namespace quendra {

// The kind QUENDRA_SPEECH_ENGINE forces ("streaming" or "task"); none when it is unset or
// names neither.
std::optional<SpeechEngineKind> forcedSpeechEngineKind();

// The user's locale identifier from the environment (LC_ALL, LC_MESSAGES, then LANG).
std::optional<std::string> currentLocaleIdentifier();

// The transcriber over PocketSphinx. Its voice-activity detection reports the end of
// speech, so the streaming engine serves unless `forced` says otherwise.
std::shared_ptr<OnDeviceTranscriber> makePocketSphinxTranscriber(
    std::optional<SpeechEngineKind> forced, PocketSphinxEngine::Options options);

// The application's transcriber: the engine QUENDRA_SPEECH_ENGINE forces, the installed
// models, and the user's locale among the language candidates.
std::shared_ptr<OnDeviceTranscriber> makePocketSphinxTranscriber();

}  // namespace quendra
