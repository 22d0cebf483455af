/*
 * Finds a PocketSphinx model on disk from a language identifier. find turns the identifier into a
 * folder name, derives the model's paths from it and returns them only when the expected files
 * exist; their contents are not examined.
 */
#include "platform/speech/pocket_sphinx_model.hpp"

#include <algorithm>
#include <iterator>

namespace quendra {
namespace {

// "en_AU" and "en-AU" both name the folder "en-au".
std::optional<std::string> folderName(std::string_view identifier) {
    // Only letters, digits and hyphens get through, so the name cannot hold a slash or a dot and
    // stays one folder below the root; "en_AU.UTF-8" is refused for its dot.
    if (identifier.empty() || identifier.size() > 32) return std::nullopt;
    std::string folder;
    for (char c : identifier) {
        if (c == '_' || c == '-')
            folder += '-';
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            folder += c;
        else if (c >= 'A' && c <= 'Z')
            folder += static_cast<char>(c - 'A' + 'a');
        else
            return std::nullopt;
    }
    if (folder.front() == '-') return std::nullopt;
    return folder;
}

}  // namespace

std::filesystem::path PocketSphinxModel::defaultRoot() {
    return QUENDRA_POCKETSPHINX_MODEL_DIR;
}

std::optional<PocketSphinxModel> PocketSphinxModel::find(const std::filesystem::path& root,
                                                         std::string_view identifier) {
    const std::optional<std::string> folder = folderName(identifier);
    if (!folder) return std::nullopt;
    const std::filesystem::path dir = root / *folder;
    // For "en_AU" these are en-au/en-au, en-au/en-au.lm.bin and en-au/cmudict-en-au.dict under the
    // root, while the identifier keeps its given spelling.
    PocketSphinxModel model{std::string(identifier), dir / *folder, dir / (*folder + ".lm.bin"),
                            dir / ("cmudict-" + *folder + ".dict")};
    // Passing an error code makes a missing or unreadable path count as no file instead of
    // throwing.
    std::error_code error;
    const auto isFile = [&](const std::filesystem::path& path) {
        return std::filesystem::is_regular_file(path, error);
    };
    static constexpr const char* acousticParts[]{"mdef", "means", "variances",
                                                 "transition_matrices", "feat.params"};
    const bool complete =
        std::all_of(std::begin(acousticParts), std::end(acousticParts),
                    [&](const char* part) { return isFile(model.acousticModel / part); });
    if (!complete || !isFile(model.languageModel) || !isFile(model.dictionary)) return std::nullopt;
    return model;
}

}  // namespace quendra
