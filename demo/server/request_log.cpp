/*
 * Appends one line of JSON to a file for each request it is given. The object owns the open file
 * from open() until its destructor closes it. Of the Authorization header only a short summary is
 * written, of cookies only whether there are any, and of the body only its length.
 */
#include "request_log.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

namespace quendra::demo {

namespace {

using json = nlohmann::ordered_json;

// Headers that say who asked and for what, none of which carries a credential.
constexpr std::array<const char*, 5> loggedHeaders{"User-Agent", "Referer", "Origin",
                                                   "Content-Type", "Accept"};

json optionalText(const char* text) {
    // An absent value becomes null, which keeps it apart from one that is present but empty.
    return text ? json(text) : json(nullptr);
}

std::string utcNow() {
    GDateTime* now = g_date_time_new_now_utc();
    gchar* text = g_date_time_format_iso8601(now);
    std::string result = text ? text : "";
    g_free(text);
    g_date_time_unref(now);
    return result;
}

}  // namespace

std::unique_ptr<RequestLog> RequestLog::open(const std::string& path) {
    // Append mode keeps the entries of earlier runs.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return nullptr;
    return std::unique_ptr<RequestLog>(new RequestLog(file));
}

RequestLog::~RequestLog() {
    std::fclose(file_);
}

std::optional<std::string> RequestLog::authorizationSummary(const char* header) {
    if (!header) return std::nullopt;
    const std::string_view value(header);
    const auto space = value.find(' ');
    const auto scheme = value.substr(0, space);
    // "Bearer abc" is logged as "Bearer". A bare "abc123" has no space, so it could be the
    // credential itself and is logged as "present", as is a first word that is longer than 16
    // characters or not all letters.
    const bool looksLikeScheme =
        space != std::string_view::npos && !scheme.empty() && scheme.size() <= 16 &&
        std::ranges::all_of(scheme, [](unsigned char c) { return std::isalpha(c) != 0; });
    return looksLikeScheme ? std::string(scheme) : std::string("present");
}

void RequestLog::record(SoupServerMessage* message, std::string_view localHost) {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    GUri* uri = soup_server_message_get_uri(message);

    json selected = json::object();
    for (const char* name : loggedHeaders) {
        // Headers the request lacks are left out of the object and not written as null.
        if (const char* value = soup_message_headers_get_one(headers, name)) {
            selected[name] = value;
        }
    }
    const auto authorization =
        authorizationSummary(soup_message_headers_get_one(headers, "Authorization"));

    const json entry = {
        {"time", utcNow()},
        {"host", localHost},
        {"method", soup_server_message_get_method(message)},
        {"path", optionalText(uri ? g_uri_get_path(uri) : nullptr)},
        {"query", optionalText(uri ? g_uri_get_query(uri) : nullptr)},
        {"headers", selected},
        {"authorization", authorization ? json(*authorization) : json(nullptr)},
        {"hasCookie", soup_message_headers_get_one(headers, "Cookie") != nullptr},
        {"bodySize", soup_server_message_get_request_body(message)->length},
    };
    // Invalid UTF-8 in a path or header is replaced rather than allowed to throw.
    const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    // The dump has no indentation and escapes line breaks inside values, so an entry takes exactly
    // one line.
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushing after each entry lets a test read it while the server is still running.
    std::fflush(file_);
}

}  // namespace quendra::demo
