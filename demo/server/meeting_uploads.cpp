#include "meeting_uploads.hpp"

#include <glib.h>

#include <string>

namespace quendra::demo {

void MeetingUploads::record(std::string_view body, bool authorized, unsigned status) {
    nlohmann::json payload = nlohmann::json::parse(body, nullptr, false);
    if (payload.is_discarded()) payload = {{"unparsed", std::string(body)}};
    GDateTime* now = g_date_time_new_now_utc();
    gchar* time = g_date_time_format_iso8601(now);
    entries_.push_back({{"receivedAt", time ? time : ""},
                        {"authorized", authorized},
                        {"status", status},
                        {"payload", std::move(payload)}});
    g_free(time);
    g_date_time_unref(now);
    if (entries_.size() > capacity) entries_.pop_front();
}

nlohmann::json MeetingUploads::list() const {
    return {{"uploads", nlohmann::json(entries_)}};
}

}  // namespace quendra::demo
