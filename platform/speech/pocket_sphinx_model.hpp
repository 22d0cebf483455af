#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The files of one language's speech model: acoustic model folder, language model and
// pronunciation dictionary, laid out as the distribution's model packages install them
// (<root>/en-us/en-us, <root>/en-us/en-us.lm.bin, <root>/en-us/cmudict-en-us.dict).
struct PocketSphinxModel {
    std::string identifier;
    std::filesystem::path acousticModel;
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;

    // Where the installed models live.
    static std::filesystem::path defaultRoot();
    // The language's model under `root` if all of its files are there. The identifier
    // comes from the user's locale, so one that is not a plain language tag ("en-US",
    // "en_AU") never becomes part of a path.
    static std::optional<PocketSphinxModel> find(const std::filesystem::path& root,
                                                 std::string_view identifier);

    friend bool operator==(const PocketSphinxModel&, const PocketSphinxModel&) = default;
};

}  // namespace quendra
