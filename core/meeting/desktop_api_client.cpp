/*
 * Turns answers of the web application's API into lookup options and upload results, and a meeting
 * record into the upload's JSON text. Both lookup parsers pass the answer through lookupRows,
 * which accepts or rejects it as a whole, and then judge row by row. For an upload, makeUploadBody
 * gives the text to post and interpretUploadResponse reads what came back. No state is kept
 * between calls; a failed lookup becomes an empty list and a failed upload a DesktopApiError.
 */
#include "core/meeting/desktop_api_client.hpp"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <unordered_set>

#include "core/base/json_reading.hpp"
#include "core/base/unicode_text.hpp"
#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {
namespace {

using json_reading::member;
using nlohmann::json;

const std::string* stringMember(const json& object, std::string_view key) {
    const json* value = member(object, key, &json::is_string);
    return value != nullptr ? value->get_ptr<const std::string*>() : nullptr;
}

// Success needs a JSON true under "success"; the string "true" or the number 1 does not count.
bool isSuccessBody(const std::optional<json>& body) {
    if (!body || !body->is_object() || body->empty()) return false;
    const json* success = member(*body, "success", &json::is_boolean);
    return success != nullptr && success->get<bool>();
}

// The rows of a lookup answer; null unless it is a success whose "data" is all objects.
const json* lookupRows(bool ok, const std::optional<json>& body) {
    if (!ok || !isSuccessBody(body)) return nullptr;
    const json* rows = member(*body, "data", &json::is_array);
    // One row that is not an object rejects the whole answer, so the parsers can search each row
    // without checking its type again.
    if (rows == nullptr || !std::ranges::all_of(*rows, &json::is_object)) return nullptr;
    return rows;
}

// The first of `keys` that `record` has, whatever the type of its value: a present key of
// the wrong type ends the search rather than falling back to the next key.
const json* firstPresent(const json& record, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const auto found = record.find(key);
        if (found != record.end()) return &*found;
    }
    return nullptr;
}

// The view points into the value or the fallback, so both must outlive its use; the group parser
// trims it into an owned string at once.
std::string_view stringOr(const json* value, std::string_view fallback) {
    return value != nullptr && value->is_string()
               ? std::string_view(value->get_ref<const std::string&>())
               : fallback;
}

std::optional<std::string> optionalString(const std::string* value) {
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

std::vector<std::string> stringsOrNone(const json* values) {
    // One entry that is not a string drops the whole list: ["Call bank", 3] gives no commitments.
    if (values == nullptr || !std::ranges::all_of(*values, &json::is_string)) return {};
    return values->get<std::vector<std::string>>();
}

DesktopMeetingUploadResult uploadResult(const json& data, const std::string& artifactId) {
    const std::string* status = stringMember(data, "status");
    const json* summary = member(data, "summary", &json::is_object);
    // Every member read from null is absent, as from a missing summary.
    const json noSummary;
    // The fallback is a named local so that it lives as long as this reference, and a present
    // summary is not copied.
    const json& s = summary != nullptr ? *summary : noSummary;
    // Members that are missing or of the wrong type do not turn a successful upload into an error:
    // texts become absent, lists empty, and the status falls back to UNALLOCATED.
    return DesktopMeetingUploadResult(
        artifactId, optionalString(stringMember(data, "promotedFileNoteId")),
        optionalString(stringMember(data, "groupId")), status != nullptr ? *status : "UNALLOCATED",
        optionalString(stringMember(s, "summary")),
        stringsOrNone(member(s, "commitments", &json::is_array)),
        optionalString(stringMember(s, "followUpEmailDraft")));
}

// ISO 8601 internet date-time in UTC with milliseconds, "2025-03-04T09:15:02.250Z";
// absent only if ICU cannot build the formatter.
std::optional<std::string> internetDateTime(MeetingSessionRecord::TimePoint at) {
    UErrorCode status = U_ZERO_ERROR;
    // The fixed locale keeps digits and calendar independent of the user's settings.
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"),
                                 icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    // The Z in the pattern is a quoted literal, so the formatter must run in GMT; otherwise local
    // time would be labelled as UTC.
    format.setTimeZone(*icu::TimeZone::getGMT());
    // Floor rounds down on both sides of the epoch: 2.2509 s becomes 2250 ms, and -0.0004 s
    // becomes -1 ms.
    const auto milliseconds =
        std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(milliseconds), text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

void addIfNotEmpty(json& body, const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) body[key] = *value;
}

}  // namespace

std::vector<DesktopClientGroupOption> DesktopApiClient::parseClientGroups(
    bool ok, const std::optional<json>& body) {
    const json* rows = lookupRows(ok, body);
    if (rows == nullptr) return {};
    std::vector<DesktopClientGroupOption> groups;
    std::unordered_set<std::string> seenIds;
    for (const json& row : *rows) {
        const json* dataList = member(row, "dataList", &json::is_object);
        const json& record = dataList != nullptr ? *dataList : row;
        // With {"clientGroupId": 7, "id": "a"} the number ends the search, the id reads as empty
        // and the row is dropped.
        std::string id = unicode_text::trimmed(
            stringOr(firstPresent(record, {"clientGroupId", "id", "idGroup"}), ""));
        // The first row with a given id wins. The insert copies the id, which leaves the original
        // free to be moved into the option below.
        if (id.empty() || !seenIds.insert(id).second) continue;
        std::string name = unicode_text::trimmed(stringOr(
            firstPresent(record, {"clientGroupDisplayName", "name", "clientName", "displayName"}),
            "Client"));
        // A name of white space alone becomes "Client" here, as a missing or non-string one did
        // above, so a nameless group stays selectable.
        groups.emplace_back(std::move(id), name.empty() ? "Client" : std::move(name));
    }
    return groups;
}

// Unlike client groups, these rows are read directly, with no dataList, trimming or fallback name,
// so a name of spaces is kept.
std::vector<DesktopFileNoteTemplateOption> DesktopApiClient::parseFileNoteTemplates(
    bool ok, const std::optional<json>& body) {
    const json* rows = lookupRows(ok, body);
    if (rows == nullptr) return {};
    std::vector<DesktopFileNoteTemplateOption> templates;
    for (const json& row : *rows) {
        const std::string* id = stringMember(row, "id");
        const std::string* name = stringMember(row, "name");
        if (id == nullptr || id->empty() || name == nullptr || name->empty()) continue;
        templates.emplace_back(*id, *name);
    }
    return templates;
}

std::variant<std::string, DesktopApiError> DesktopApiClient::makeUploadBody(
    const MeetingSessionRecord& record, const std::optional<std::string>& groupId,
    const std::optional<std::string>& templateId, bool consentConfirmed) {
    const auto startedAt = internetDateTime(record.startedAt());
    const auto endedAt = internetDateTime(record.endedAt());
    if (!startedAt || !endedAt) return DesktopApiError::payloadNotPrepared();
    json body = {
        {"subject", record.title()},
        {"transcriptVtt", WebVTTFormatter::render(record.cues(), 2.0)},
        {"startedAt", *startedAt},
        {"endedAt", *endedAt},
        {"consentConfirmed", consentConfirmed},
    };
    // Notes are trimmed before the empty test, so notes of white space alone are left out; groupId
    // and templateId are tested as they come.
    addIfNotEmpty(body, "adviserNotes", unicode_text::trimmed(record.adviserNotes()));
    addIfNotEmpty(body, "groupId", groupId);
    addIfNotEmpty(body, "templateId", templateId);
    try {
        return body.dump();
    } catch (const json::exception&) {
        // Only text that is not valid UTF-8 gets here; sending it altered would be worse.
        return DesktopApiError::payloadNotPrepared();
    }
}

std::variant<DesktopMeetingUploadResult, DesktopApiError> DesktopApiClient::interpretUploadResponse(
    bool ok, int status, const std::optional<json>& body,
    const std::optional<std::string>& message) {
    if (status == 404) return DesktopApiError::uploadEndpointMissing();
    // A success without a data object or a string artifactId falls through to the failure below:
    // status 200 with no message then reads "Could not upload meeting (HTTP 200)."
    if (ok && isSuccessBody(body)) {
        if (const json* data = member(*body, "data", &json::is_object)) {
            if (const std::string* artifactId = stringMember(*data, "artifactId")) {
                return uploadResult(*data, *artifactId);
            }
        }
    }
    const std::string* serverMessage = body ? stringMember(*body, "message") : nullptr;
    return DesktopApiError::uploadFailed(status, serverMessage, message);
}

}  // namespace quendra
