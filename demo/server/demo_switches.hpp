#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quendra::demo {

// How the demo's answers should misbehave, set by tests through POST /__demo/switch or
// --switch NAME=VALUE. Every switch has a fixed set of values (or a number of
// milliseconds) and a default that behaves like the real service.
class DemoSwitches {
public:
    DemoSwitches() { reset(); }

    // Sets every NAME=VALUE given, or none of them: the text of the first error otherwise.
    std::optional<std::string> set(const std::map<std::string, std::string>& values);
    // One "NAME=VALUE" text as given on the command line.
    std::optional<std::string> set(std::string_view assignment);
    void reset();

    const std::string& value(std::string_view name) const;
    int milliseconds(std::string_view name) const;
    nlohmann::json state() const;

    // The text listing every switch and its values, for --help and error answers.
    static std::string usage();

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace quendra::demo
