/*
 * Builds a finished meeting's record, turns it into JSON and back, and derives its length and word
 * count. Reading goes in two stages, first the shape of the JSON and then the meaning of its
 * values; a failure at either stage, or in a single cue, yields no record rather than a partial
 * one. Writing uses the same keys and raw values that reading looks up, so the two have to change
 * together.
 */
#include "core/meeting/meeting_session_record.hpp"

#include <cstdint>

#include "core/base/iso_timestamp.hpp"
#include "core/base/json_reading.hpp"
#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

using TimePoint = MeetingSessionRecord::TimePoint;

// One cue that cannot be read rejects the whole list, as skipping it would silently shorten the
// transcript. An empty array is a valid result and differs from nullopt: a meeting may hold notes
// alone.
std::optional<std::vector<TranscriptCue>> cuesOf(const nlohmann::json& json) {
    const nlohmann::json* list = json_reading::member(json, "cues", &nlohmann::json::is_array);
    if (!list) return std::nullopt;
    std::vector<TranscriptCue> cues;
    cues.reserve(list->size());
    for (const nlohmann::json& item : *list) {
        std::optional<TranscriptCue> cue = TranscriptCue::fromJson(item);
        if (!cue) return std::nullopt;
        cues.push_back(std::move(*cue));
    }
    return cues;
}

}  // namespace

MeetingSessionRecord::MeetingSessionRecord(Uuid id, std::string title, MeetingCaptureMode mode,
                                           TimePoint startedAt, TimePoint endedAt,
                                           std::string adviserNotes,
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
    // The pointers are dereferenced below, so a missing or mistyped key has to end the read here.
    if (!id || !title || !mode || !notes) return std::nullopt;
    const std::optional<Uuid> uuid = Uuid::parse(id->get_ref<const std::string&>());
    const std::optional<MeetingCaptureMode> captureMode =
        meeting_capture_mode::fromRawValue(mode->get_ref<const std::string&>());
    const std::optional<TimePoint> startedAt = iso_timestamp::member(json, "startedAt");
    const std::optional<TimePoint> endedAt = iso_timestamp::member(json, "endedAt");
    std::optional<std::vector<TranscriptCue>> cues = cuesOf(json);
    // A value of the right JSON type can still fail here, such as a mode that fromRawValue does
    // not know.
    if (!uuid || !captureMode || !startedAt || !endedAt || !cues) return std::nullopt;
    return MeetingSessionRecord(*uuid, title->get<std::string>(), *captureMode, *startedAt,
                                *endedAt, notes->get<std::string>(), std::move(*cues));
}

nlohmann::json MeetingSessionRecord::toJson() const {
    nlohmann::json cues = nlohmann::json::array();
    for (const TranscriptCue& cue : cues_) cues.push_back(cue.toJson());
    return {{"id", id_.string()},
            {"title", title_},
            {"mode", meeting_capture_mode::rawValue(mode_)},
            {"startedAt", iso_timestamp::format(startedAt_)},
            {"endedAt", iso_timestamp::format(endedAt_)},
            {"adviserNotes", adviserNotes_},
            {"cues", std::move(cues)}};
}

double MeetingSessionRecord::durationSeconds() const {
    // Also keeps the unsigned subtraction below from wrapping: an end 3 ticks before the start
    // would come out as 2^64 - 3 ticks instead of 0.
    if (endedAt_ <= startedAt_) return 0;
    // Unsigned arithmetic: the span between the clock's two extremes does not fit its
    // signed count, yet is exact modulo 2^64 once we know it is positive.
    const auto span = static_cast<std::uint64_t>(endedAt_.time_since_epoch().count()) -
                      static_cast<std::uint64_t>(startedAt_.time_since_epoch().count());
    // The cast comes first so that the division is done in double; in integers a period of
    // 1/1000000000 would give 0. With that period, 1500000000 ticks make 1.5 seconds.
    constexpr double secondsPerTick =
        static_cast<double>(TimePoint::period::num) / TimePoint::period::den;
    return static_cast<double>(span) * secondsPerTick;
}

std::size_t MeetingSessionRecord::wordCount() const {
    std::size_t words = 0;
    for (const TranscriptCue& cue : cues_) words += unicode_text::wordCount(cue.text());
    return words;
}

}  // namespace quendra
