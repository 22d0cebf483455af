/*
 * Picks the locale to transcribe in and words its label. The list from candidates is meant for
 * choose, which asks about each entry in order and stops at the first one available.
 */
#include "core/speech/speech_language.hpp"

#include <algorithm>

namespace quendra::speech_language {

std::vector<std::string> candidates(const std::optional<std::string>& currentLocale) {
    std::vector<std::string> list{"en-AU"};
    // A locale equal to a fixed entry appears twice; choose asks about it again only if the first
    // answer was no.
    if (currentLocale) list.push_back(*currentLocale);
    list.insert(list.end(), {"en-US", "en-GB"});
    return list;
}

std::optional<std::string> localeIdentifier(std::string_view posixLocale) {
    // With neither mark present the search gives npos and substr keeps the whole name. "C.UTF-8"
    // is cut to "C" and so gives none.
    const std::string_view name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    return std::string(name);
}

std::optional<std::string> choose(const std::vector<std::string>& candidates,
                                  const std::function<bool(const std::string&)>& isAvailable) {
    const auto found = std::find_if(candidates.begin(), candidates.end(), isAvailable);
    if (found == candidates.end()) return std::nullopt;
    return *found;
}

std::string label(std::string_view identifier) {
    std::string hyphenated(identifier);
    std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
    return "On-device (" + hyphenated + ")";
}

}  // namespace quendra::speech_language
