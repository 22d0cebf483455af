#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which language model transcribes a meeting, and the label that names it.
namespace quendra::speech_language {

// In order of preference: Australian English, the user's own locale, US and British English.
std::vector<std::string> candidates(const std::optional<std::string>& currentLocale);

// The identifier of a POSIX locale name without its encoding or modifier
// ("en_AU.UTF-8@euro" gives "en_AU"); none for the C and POSIX locales or an empty name.
std::optional<std::string> localeIdentifier(std::string_view posixLocale);

// The first candidate the recogniser can run on the device.
std::optional<std::string> choose(const std::vector<std::string>& candidates,
                                  const std::function<bool(const std::string&)>& isAvailable);

// "On-device (en-AU)": the identifier with every underscore turned into a hyphen.
std::string label(std::string_view identifier);

}  // namespace quendra::speech_language
