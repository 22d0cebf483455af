/*
 * Keeps received uploads in a queue, each with its time, sign-in result, answered status and
 * payload, and gives them out oldest first as one JSON object.
 */
#include "meeting_uploads.hpp"

#include <glib.h>

#include <string>

namespace quendra::demo {

namespace {

// Writing a value out recurses, so only a payload of sane depth is kept parsed.
constexpr int maximumDepth = 512;

nlohmann::json parsedOrNone(std::string_view body) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t measure =
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            tooDeep = tooDeep || depth > maximumDepth;
            // Returning false drops just the value at hand and parsing goes on, so the flag is
            // needed to discard the payload as a whole afterwards.
            return !tooDeep;
        };
    nlohmann::json parsed = nlohmann::json::parse(body, measure, false);
    if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
    return parsed;
}

}  // namespace

void MeetingUploads::record(std::string_view body, bool authorized, unsigned status) {
    nlohmann::json payload = parsedOrNone(body);
    // Broken JSON and too deep JSON both end up here as plain text.
    if (payload.is_discarded()) payload = {{"unparsed", std::string(body)}};
    GDateTime* now = g_date_time_new_now_utc();
    gchar* time = g_date_time_format_iso8601(now);
    entries_.push_back({{"receivedAt", time ? time : ""},
                        {"authorized", authorized},
                        {"status", status},
                        {"payload", std::move(payload)}});
    g_free(time);
    g_date_time_unref(now);
    // The 201st upload pushes out the first.
    if (entries_.size() > capacity) entries_.pop_front();
}

nlohmann::json MeetingUploads::list() const {
    return {{"uploads", nlohmann::json(entries_)}};
}

}  // namespace quendra::demo
