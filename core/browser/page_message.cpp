/*
 * Turns the relay's JSON envelope into one typed message, or into nothing. fromEnvelope parses
 * under a depth limit, checks the origin's host before it looks at the message, then picks a
 * reader by the type name. The readers treat a member of the wrong JSON type like a missing one,
 * and each decides which members it cannot do without.
 */
#include "core/browser/page_message.hpp"

#include <climits>

#include "core/base/json_reading.hpp"
#include "core/base/unicode_text.hpp"
#include "core/base/url.hpp"
#include "core/security/client_route_parser.hpp"

namespace quendra {
namespace {

using Json = nlohmann::json;
using json_reading::member;

// Returning false from the callback only discards the value at hand, so an outer object could
// survive with its deep part missing. The flag is therefore tested again after parsing, and one
// excess level rejects the whole text.
std::optional<Json> parseBounded(std::string_view text) {
    bool tooDeep = false;
    const Json::parser_callback_t guard = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > PageMessage::maxDepth) tooDeep = true;
        return !tooDeep;
    };
    Json parsed = Json::parse(text, guard, /*allow_exceptions=*/false);
    if (tooDeep || parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    const Json* value = member(object, key, &Json::is_string);
    return value ? std::optional(value->get<std::string>()) : std::nullopt;
}

// Missing and mistyped both read as false, so "isAuthenticated": "true" with a string value counts
// as signed out.
bool boolean(const Json& object, std::string_view key) {
    const Json* value = member(object, key, &Json::is_boolean);
    return value && value->get<bool>();
}

PageMessage::AuthState authState(const Json& message) {
    std::string path = optionalString(message, "path").value_or("/");
    // Has to run before path is moved into the snapshot. An id in the path wins over the stored
    // one; a path such as "/client/advice/modelling/scenario" yields none and falls back to
    // storedClientGroupId.
    auto group = ClientRouteParser::extractClientGroupId(path);
    if (!group) group = optionalString(message, "storedClientGroupId");
    return {WebAuthSnapshot(
        boolean(message, "isAuthenticated"), optionalString(message, "userName"),
        optionalString(message, "userEmail"), optionalString(message, "logoutReason"),
        std::move(path), boolean(message, "isDark"), std::move(group))};
}

std::optional<PageMessage::Case> loginFormSubmitted(const Json& message) {
    auto email = optionalString(message, "email");
    auto password = optionalString(message, "password");
    // Both members must be present as strings, but empty strings are passed on.
    if (!email || !password) return std::nullopt;
    return PageMessage::LoginFormSubmitted{std::move(*email), std::move(*password)};
}

std::optional<PageMessage::Case> downloadBlob(const Json& message) {
    auto filename = optionalString(message, "filename");
    auto base64 = optionalString(message, "base64");
    if (!filename || !base64) return std::nullopt;
    // The base64 text is handed on undecoded, so whoever consumes it must cope with invalid input.
    return PageMessage::DownloadBlob{std::move(*filename), std::move(*base64)};
}

std::optional<PageMessage::Case> apiResponse(const Json& message) {
    auto requestId = optionalString(message, "requestId");
    // The id is the only required member, because without it no waiting request can be found.
    if (!requestId) return std::nullopt;
    PageMessage::ApiResponse response{std::move(*requestId), boolean(message, "ok"), 0, {}, {}};
    const Json* status = member(message, "status", &Json::is_number_integer);
    // The range test precedes the conversion, which would otherwise narrow 4294967496 to 200. A
    // status out of range leaves 0.
    if (status && *status >= INT_MIN && *status <= INT_MAX) response.status = status->get<int>();
    if (const Json* body = member(message, "body", &Json::is_object)) response.body = *body;
    response.message = optionalString(message, "error");
    // "rawText" is used only when "error" is missing or not a string.
    if (!response.message) response.message = optionalString(message, "rawText");
    return response;
}

bool fromAdviserHost(const Json& envelope, std::string_view adviserHost) {
    const auto origin = optionalString(envelope, "origin");
    const auto url = origin ? Url::parse(*origin) : std::nullopt;
    return url && unicode_text::equalIgnoringCase(url->host(), adviserHost);
}

}  // namespace

std::optional<PageMessage::Case> PageMessage::fromEnvelope(std::string_view envelope,
                                                           std::string_view adviserHost) {
    // Must outlive message, type and name, which all point into it.
    const auto parsed = parseBounded(envelope);
    if (!parsed || !fromAdviserHost(*parsed, adviserHost)) return std::nullopt;
    const Json* message = member(*parsed, "message", &Json::is_object);
    const Json* type = message ? member(*message, "type", &Json::is_string) : nullptr;
    if (!type) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "authState") return authState(*message);
    if (name == "authTokenReady") return AuthTokenReady{};
    if (name == "loginFormSubmitted") return loginFormSubmitted(*message);
    if (name == "downloadBlob") return downloadBlob(*message);
    if (name == "print") return Print{};
    if (name == "apiResponse") return apiResponse(*message);
    return std::nullopt;
}

}  // namespace quendra
