#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Points in time as stored text: ISO 8601 in UTC with nanoseconds, so a stored time reads
// back exactly as it was.
namespace quendra::iso_timestamp {

using TimePoint = std::chrono::system_clock::time_point;

// "2025-03-04T09:15:02.250000000Z"
std::string format(TimePoint at);
// The form `format` writes, with 0 to 9 fraction digits; nothing else, and no point in time
// the clock cannot hold.
std::optional<TimePoint> parse(std::string_view text);
// The object's string member `key` read as above; absent if missing or of another form.
std::optional<TimePoint> member(const nlohmann::json& json, std::string_view key);

}  // namespace quendra::iso_timestamp
