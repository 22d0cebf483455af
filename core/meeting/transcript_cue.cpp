/*
 * Builds transcript cues by two routes and writes them as JSON. The public constructor clamps the
 * times and trims the text, whereas fromJson checks the keys, types, id and speaker and then
 * stores times and text untouched through the tagged constructor. Stored values that the public
 * constructor would have changed are therefore kept as they are.
 */
#include "core/meeting/transcript_cue.hpp"

#include "core/base/json_reading.hpp"
#include "core/base/unicode_text.hpp"

namespace quendra {

TranscriptCue::TranscriptCue(Uuid id, MeetingSpeaker speaker, double startTime, double endTime,
                             std::string text)
    : id_(id), speaker_(speaker), text_(std::move(text)) {
    // Written so that NaN fails both comparisons and falls to the safe side.
    startTime_ = startTime >= 0 ? startTime : 0;
    // Compares with the clamped startTime_, so the start must be set first: times of -2 and -1
    // both become 0, and a start of 5 with an end of 3 becomes 5 to 5.
    endTime_ = endTime >= startTime_ ? endTime : startTime_;
    unicode_text::trim(text_);
}

// The empty AsStored tag only selects this overload; it is private, so code outside the class goes
// through the normalising constructor or fromJson.
TranscriptCue::TranscriptCue(AsStored, Uuid id, MeetingSpeaker speaker, double startTime,
                             double endTime, std::string text)
    : id_(id),
      speaker_(speaker),
      startTime_(startTime),
      endTime_(endTime),
      text_(std::move(text)) {}

std::optional<TranscriptCue> TranscriptCue::fromJson(const nlohmann::json& json) {
    using json_reading::member;
    const nlohmann::json* id = member(json, "id", &nlohmann::json::is_string);
    const nlohmann::json* speaker = member(json, "speaker", &nlohmann::json::is_string);
    const nlohmann::json* start = member(json, "startTime", &nlohmann::json::is_number);
    const nlohmann::json* end = member(json, "endTime", &nlohmann::json::is_number);
    const nlohmann::json* text = member(json, "text", &nlohmann::json::is_string);
    if (!id || !speaker || !start || !end || !text) return std::nullopt;
    const std::optional<Uuid> uuid = Uuid::parse(id->get_ref<const std::string&>());
    const std::optional<MeetingSpeaker> who =
        meeting_speaker::fromRawValue(speaker->get_ref<const std::string&>());
    if (!uuid || !who) return std::nullopt;
    // is_number also accepts whole numbers, so a stored 3 is read as 3.0.
    return TranscriptCue(AsStored{}, *uuid, *who, start->get<double>(), end->get<double>(),
                         text->get<std::string>());
}

nlohmann::json TranscriptCue::toJson() const {
    return {{"id", id_.string()},
            {"speaker", meeting_speaker::rawValue(speaker_)},
            {"startTime", startTime_},
            {"endTime", endTime_},
            {"text", text_}};
}

}  // namespace quendra
