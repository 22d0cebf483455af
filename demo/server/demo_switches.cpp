/*
 * Checks switch assignments against one fixed table and keeps the accepted values as text in a
 * map. A reset fills the map with the table's defaults, and setting checks names and values
 * against the same table before it writes, so each listed name has a valid value from construction
 * on. Delays stay text too and are parsed again when read.
 */
#include "demo_switches.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace quendra::demo {

namespace {

struct SwitchInfo {
    std::string_view name;
    // The first value is the default; an empty list means a number of milliseconds.
    std::vector<std::string_view> values;
};

constexpr int maximumDelayMs = 120000;

const std::array<SwitchInfo, 8>& switchTable() {
    static const std::array<SwitchInfo, 8> table{{
        {"upload", {"ok", "404", "500", "nonjson"}},
        {"clients", {"ok", "unusable", "500"}},
        {"templates", {"ok", "empty", "500"}},
        {"update", {"uptodate", "optional", "mandatory", "below-minimum", "malformed", "500"}},
        {"updateDelayMs", {}},
        {"updateBundle", {"ok", "bad-signature", "wrong-length"}},
        {"startupMarks", {"off", "on"}},
        {"start", {"page", "signed-in"}},
    }};
    return table;
}

const SwitchInfo* findSwitch(std::string_view name) {
    const auto& table = switchTable();
    const auto found = std::ranges::find(table, name, &SwitchInfo::name);
    // The pointer leads into the static table, so it stays valid for the life of the program.
    return found == table.end() ? nullptr : &*found;
}

std::optional<int> parseMilliseconds(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "250ms" stops at the "m" and is refused, as are an empty
    // text and a value too large for an int.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > maximumDelayMs) return std::nullopt;
    return value;
}

std::string allowedValues(const SwitchInfo& info) {
    if (info.values.empty()) return "0 to " + std::to_string(maximumDelayMs);
    std::string text;
    for (const auto value : info.values) {
        // The separator goes in only once there is text, so the upload switch reads
        // "ok|404|500|nonjson".
        if (!text.empty()) text += "|";
        text += value;
    }
    return text;
}

std::optional<std::string> problemWith(std::string_view name, std::string_view value) {
    const SwitchInfo* info = findSwitch(name);
    if (!info) return "unknown switch '" + std::string(name) + "'";
    const bool valid = info->values.empty()
                           ? parseMilliseconds(value).has_value()
                           : std::ranges::find(info->values, value) != info->values.end();
    if (valid) return std::nullopt;
    return std::string(name) + " must be " + allowedValues(*info) + ", not '" + std::string(value) +
           "'";
}

}  // namespace

std::optional<std::string> DemoSwitches::set(const std::map<std::string, std::string>& values) {
    // All values are checked before the first is written. With clients=500 and upload=bad, clients
    // passes, upload fails, and both keep their earlier values.
    for (const auto& [name, value] : values) {
        if (auto problem = problemWith(name, value)) return problem;
    }
    for (const auto& [name, value] : values) values_[name] = value;
    return std::nullopt;
}

std::optional<std::string> DemoSwitches::set(std::string_view assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos)
        return "a switch is NAME=VALUE, not '" + std::string(assignment) + "'";
    // The split is at the first equals sign, so "start=a=b" has the value "a=b", which the table
    // then refuses.
    return set(
        {{std::string(assignment.substr(0, equals)), std::string(assignment.substr(equals + 1))}});
}

void DemoSwitches::reset() {
    values_.clear();
    for (const auto& info : switchTable()) {
        values_[std::string(info.name)] = info.values.empty() ? "0" : std::string(info.values[0]);
    }
}

const std::string& DemoSwitches::value(std::string_view name) const {
    // The name must be one from the table, as the result of the search is used unchecked. The
    // reference points into the map and does not outlive a reset.
    return values_.find(name)->second;
}

int DemoSwitches::milliseconds(std::string_view name) const {
    // A switch that holds a word, such as "ok", reads as 0 here.
    return parseMilliseconds(value(name)).value_or(0);
}

nlohmann::json DemoSwitches::state() const {
    nlohmann::json state = nlohmann::json::object();
    for (const auto& [name, value] : values_) state[name] = value;
    return state;
}

std::string DemoSwitches::usage() {
    std::string text;
    for (const auto& info : switchTable()) {
        text += "  " + std::string(info.name) + "=" + allowedValues(info) + "\n";
    }
    return text;
}

}  // namespace quendra::demo
