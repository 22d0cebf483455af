/*
 * Holds one finished meeting and converts it to and from JSON, with its length and word count
 * worked out from the stored fields. Reading is all or nothing: fromJson collects the members
 * through small parsers that return nullopt on bad input, and builds a record only when none
 * failed. Times travel as UTC text, written by isoText and read by parseIsoText, so a change to
 * either format or to a key must be made on both sides.
 */
#include "core/meeting_session_record.hpp"

#include <cstdint>
#include <cstdio>

#include "core/json_reading.hpp"
#include "core/unicode_text.hpp"

namespace quendra {
namespace {

using TimePoint = MeetingSessionRecord::TimePoint;
using namespace std::chrono;

// "2025-03-04T09:15:02.250000000Z"
std::string isoText(TimePoint at) {
    // Rounding down, not towards zero, keeps the time of day from going negative before 1970: one
    // second before the epoch gives the previous day and 23:59:59.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{duration_cast<nanoseconds>(at - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%09lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return text;
}

// Reads `count` decimal digits at `position`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count) {
    // On failure the position stays where it was, here and in the digit check below, which also
    // refuses signs and spaces.
    if (position + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

bool expect(std::string_view text, std::size_t& position, char c) {
    if (position >= text.size() || text[position] != c) return false;
    ++position;
    return true;
}

// Nanoseconds of an optional ".d{1,9}" fraction at `position`, advancing it.
std::optional<std::int64_t> fraction(std::string_view text, std::size_t& position) {
    // No dot means a whole second, which is valid; a dot with no digit after it is refused below.
    if (!expect(text, position, '.')) return 0;
    std::int64_t nanos = 0;
    std::size_t count = 0;
    for (; count < 9 && position < text.size() && text[position] >= '0' && text[position] <= '9'; ++count)
        nanos = nanos * 10 + (text[position++] - '0');
    if (count == 0) return std::nullopt;
    // Scales to nanoseconds by the digits read: ".25" gives 25 with count 2, and seven
    // multiplications by ten make 250000000. A tenth digit stays unread, so the caller's check for
    // 'Z' fails.
    for (std::size_t i = count; i < 9; ++i) nanos *= 10;
    return nanos;
}

// The form isoText writes, with 0 to 9 fraction digits; nothing else, and no point in time
// the clock cannot hold.
std::optional<TimePoint> parseIsoText(std::string_view text) {
    std::size_t at = 0;
    // The pieces are read in text order, since each moves the shared position. Reading goes on
    // after a failure, which is harmless because each step checks its bounds and the results are
    // judged together below.
    const auto y = digits(text, at, 4);
    const bool dash1 = expect(text, at, '-');
    const auto mo = digits(text, at, 2);
    const bool dash2 = expect(text, at, '-');
    const auto d = digits(text, at, 2);
    const bool t = expect(text, at, 'T');
    const auto h = digits(text, at, 2);
    const bool colon1 = expect(text, at, ':');
    const auto mi = digits(text, at, 2);
    const bool colon2 = expect(text, at, ':');
    const auto s = digits(text, at, 2);
    const auto nanos = fraction(text, at);
    if (!y || !dash1 || !mo || !dash2 || !d || !t || !h || !colon1 || !mi || !colon2 || !s || !nanos ||
        !expect(text, at, 'Z') || at != text.size())
        return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // ok() refuses days such as 30 February; a leap second written as 60 is refused too.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    const seconds sinceEpoch = sys_days{date}.time_since_epoch() + hours{*h} + minutes{*mi} + seconds{*s};
    // Compared in whole seconds before the finer conversion, because a clock counting nanoseconds
    // in 64 bits cannot hold a year such as 9999. The limiting seconds themselves are excluded, so
    // adding a fraction below one second cannot pass the end.
    if (sinceEpoch <= floor<seconds>(TimePoint::min().time_since_epoch()) ||
        sinceEpoch >= floor<seconds>(TimePoint::max().time_since_epoch()))
        return std::nullopt;
    // A clock with ticks coarser than a nanosecond loses the surplus digits here.
    return TimePoint{duration_cast<TimePoint::duration>(sinceEpoch + nanoseconds{*nanos})};
}

std::optional<TimePoint> timeMember(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json* value = json_reading::member(json, key, &nlohmann::json::is_string);
    return value ? parseIsoText(value->get_ref<const std::string&>()) : std::nullopt;
}

std::optional<std::vector<TranscriptCue>> cuesOf(const nlohmann::json& json) {
    const nlohmann::json* list = json_reading::member(json, "cues", &nlohmann::json::is_array);
    if (!list) return std::nullopt;
    std::vector<TranscriptCue> cues;
    cues.reserve(list->size());
    for (const nlohmann::json& item : *list) {
        std::optional<TranscriptCue> cue = TranscriptCue::fromJson(item);
        // One unreadable cue rejects the whole list, so a transcript is never loaded with gaps. An
        // empty array is valid and gives no cues.
        if (!cue) return std::nullopt;
        cues.push_back(std::move(*cue));
    }
    return cues;
}

}  // namespace

// Takes the values as given, with no check that the end follows the start; durationSeconds copes
// with that order.
MeetingSessionRecord::MeetingSessionRecord(Uuid id, std::string title, MeetingCaptureMode mode, TimePoint startedAt,
                                           TimePoint endedAt, std::string adviserNotes,
                                           std::vector<TranscriptCue> cues)
    : id_(id),
      title_(std::move(title)),
      mode_(mode),
      startedAt_(startedAt),
      endedAt_(endedAt),
      adviserNotes_(std::move(adviserNotes)),
      cues_(std::move(cues)) {}

std::optional<MeetingSessionRecord> MeetingSessionRecord::fromJson(const nlohmann::json& json) {
    using json_reading::member;
    const nlohmann::json* id = member(json, "id", &nlohmann::json::is_string);
    const nlohmann::json* title = member(json, "title", &nlohmann::json::is_string);
    const nlohmann::json* mode = member(json, "mode", &nlohmann::json::is_string);
    const nlohmann::json* notes = member(json, "adviserNotes", &nlohmann::json::is_string);
    // Must come before the reads below, which dereference these pointers.
    if (!id || !title || !mode || !notes) return std::nullopt;
    const std::optional<Uuid> uuid = Uuid::parse(id->get_ref<const std::string&>());
    const std::optional<MeetingCaptureMode> captureMode =
        meeting_capture_mode::fromRawValue(mode->get_ref<const std::string&>());
    const std::optional<TimePoint> startedAt = timeMember(json, "startedAt");
    const std::optional<TimePoint> endedAt = timeMember(json, "endedAt");
    std::optional<std::vector<TranscriptCue>> cues = cuesOf(json);
    if (!uuid || !captureMode || !startedAt || !endedAt || !cues) return std::nullopt;
    return MeetingSessionRecord(*uuid, title->get<std::string>(), *captureMode, *startedAt, *endedAt,
                                notes->get<std::string>(), std::move(*cues));
}

nlohmann::json MeetingSessionRecord::toJson() const {
    nlohmann::json cues = nlohmann::json::array();
    for (const TranscriptCue& cue : cues_) cues.push_back(cue.toJson());
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    return {{"id", id_.string()},
            {"title", title_},
            {"mode", meeting_capture_mode::rawValue(mode_)},
            {"startedAt", isoText(startedAt_)},
            {"endedAt", isoText(endedAt_)},
            {"adviserNotes", adviserNotes_},
            {"cues", std::move(cues)}};
}

double MeetingSessionRecord::durationSeconds() const {
    // An end at or before the start counts as no time, which also keeps the unsigned subtraction
    // below from wrapping to a huge span.
    if (endedAt_ <= startedAt_) return 0;
    // Unsigned arithmetic: the span between the clock's two extremes does not fit its
    // signed count, yet is exact modulo 2^64 once we know it is positive.
    const auto span = static_cast<std::uint64_t>(endedAt_.time_since_epoch().count()) -
                      static_cast<std::uint64_t>(startedAt_.time_since_epoch().count());
    // The cast comes before the division, as 1 / 1000000000 in integers would be 0. With
    // nanosecond ticks, a span of 90000000000 gives 90 seconds.
    constexpr double secondsPerTick = static_cast<double>(TimePoint::period::num) / TimePoint::period::den;
    return static_cast<double>(span) * secondsPerTick;
}

// Counted afresh on each call, so the cost grows with the transcript; without cues the result is
// 0.
std::size_t MeetingSessionRecord::wordCount() const {
    std::size_t words = 0;
    for (const TranscriptCue& cue : cues_) words += unicode_text::wordCount(cue.text());
    return words;
}

}  // namespace quendra
