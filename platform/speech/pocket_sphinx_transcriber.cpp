/*
 * Builds the application's transcriber from the environment: one variable can force the engine
 * kind, and the locale variables supply a language candidate. The choice goes to the transcriber
 * along with two factories, which build an engine when called.
 */
#include "platform/speech/pocket_sphinx_transcriber.hpp"

#include <cstdlib>

#include "core/speech/speech_language.hpp"
#include "platform/speech/pocket_sphinx_streaming_engine.hpp"
#include "platform/speech/pocket_sphinx_task_engine.hpp"

namespace quendra {

std::optional<SpeechEngineKind> forcedSpeechEngineKind() {
    const char* value = std::getenv("QUENDRA_SPEECH_ENGINE");
    return value ? speech_engine_kind::fromRawValue(value) : std::nullopt;
}

std::optional<std::string> currentLocaleIdentifier() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset: with LC_ALL and LC_MESSAGES empty, LANG=de_DE is
        // used. The first filled one ends the search.
        if (value && *value) return speech_language::localeIdentifier(value);
    }
    return std::nullopt;
}

std::shared_ptr<OnDeviceTranscriber> makePocketSphinxTranscriber(
    std::optional<SpeechEngineKind> forced, PocketSphinxEngine::Options options) {
    // Both factories hold their own copy of the options, so they can outlive this call.
    return OnDeviceTranscriber::create(
        speech_engine_kind::choose(forced, true),
        [options] { return std::make_unique<PocketSphinxStreamingEngine>(options); },
        [options] { return std::make_unique<PocketSphinxTaskEngine>(options); });
}

std::shared_ptr<OnDeviceTranscriber> makePocketSphinxTranscriber() {
    return makePocketSphinxTranscriber(
        forcedSpeechEngineKind(), {PocketSphinxModel::defaultRoot(), currentLocaleIdentifier()});
}

}  // namespace quendra
