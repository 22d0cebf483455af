/*
 * Turns clock time points into fixed-width UTC text and back. Parsing moves one IsoReader through
 * the text part by part; the reader remembers a mismatch, so parse tests the outcome once, after
 * the last part. The JSON lookup hands the string it finds to the same parser.
 */
#include "core/base/iso_timestamp.hpp"

#include <cstdint>
#include <cstdio>

#include "core/base/json_reading.hpp"

namespace quendra::iso_timestamp {
namespace {

using namespace std::chrono;

// Reads the parts of the ISO form one after another; once a part does not match, the
// whole text is refused.
class IsoReader {
  public:
    explicit IsoReader(std::string_view text) : text_(text) {}

    int number(std::size_t digits) {
        int value = 0;
        for (std::size_t i = 0; i < digits; ++i) value = value * 10 + digit();
        return value;
    }

    void literal(char c) {
        // The index moves only while it is in range, and matched_ never turns true again, so a
        // failed read stays failed whatever is called next.
        matched_ = matched_ && position_ < text_.size() && text_[position_++] == c;
    }

    // Nanoseconds of an optional fraction of 1 to 9 digits.
    std::int64_t fractionNanos() {
        if (position_ >= text_.size() || text_[position_] != '.') return 0;
        ++position_;
        // A dot needs at least one digit after it: digit() fails the read for "02.Z".
        std::int64_t nanos = digit();
        std::size_t count = 1;
        for (; count < 9 && position_ < text_.size() && isDigit(text_[position_]); ++count)
            nanos = nanos * 10 + digit();
        // Pads to nine places: ".25" reads as 25 after two digits, then seven steps make
        // 250000000. A tenth digit stays unread and fails against the "Z".
        for (; count < 9; ++count) nanos *= 10;
        return nanos;
    }

    bool matchedWhole() const { return matched_ && position_ == text_.size(); }

  private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    int digit() {
        matched_ = matched_ && position_ < text_.size() && isDigit(text_[position_]);
        return matched_ ? text_[position_++] - '0' : 0;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    bool matched_ = true;
};

}  // namespace

std::string format(TimePoint at) {
    // floor rounds towards the past, so the time of day is never negative: one second before the
    // epoch is 23:59:59 on 1969-12-31.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{duration_cast<nanoseconds>(at - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%09lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<long long>(time.subseconds().count()));
    return text;
}

std::optional<TimePoint> parse(std::string_view text) {
    IsoReader reader(text);
    const int y = reader.number(4);
    reader.literal('-');
    const int mo = reader.number(2);
    reader.literal('-');
    const int d = reader.number(2);
    reader.literal('T');
    const int h = reader.number(2);
    reader.literal(':');
    const int mi = reader.number(2);
    reader.literal(':');
    const int s = reader.number(2);
    const std::int64_t nanos = reader.fractionNanos();
    reader.literal('Z');
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    // date.ok() refuses days such as 30 February; a leap second written as 60 is refused too.
    if (!reader.matchedWhole() || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const seconds sinceEpoch =
        sys_days{date}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s};
    // Gives up the first and last second of the clock's range, so adding up to 999999999
    // nanoseconds below cannot overflow.
    if (sinceEpoch <= floor<seconds>(TimePoint::min().time_since_epoch()) ||
        sinceEpoch >= floor<seconds>(TimePoint::max().time_since_epoch()))
        return std::nullopt;
    return TimePoint{duration_cast<TimePoint::duration>(sinceEpoch + nanoseconds{nanos})};
}

std::optional<TimePoint> member(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json* value = json_reading::member(json, key, &nlohmann::json::is_string);
    return value ? parse(value->get_ref<const std::string&>()) : std::nullopt;
}

}  // namespace quendra::iso_timestamp
