/*
 * Interprets the API's JSON answers as typed results, without sending anything itself. The two
 * lookup parsers share one gate that rejects a whole answer of the wrong shape, then skip
 * individual rows lacking a usable id, so a failure and an empty list look the same to the caller.
 * Upload answers instead yield either a result or an error that carries the status and any server
 * message.
 */
#include "core/desktop_api_client.hpp"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "core/json_fields.hpp"
#include "core/unicode_text.hpp"

namespace quendra {
namespace {

using nlohmann::json;

// Success needs a literal true under "success"; 1 or "true" does not count.
bool isSuccessBody(const std::optional<json>& body) {
    if (!body || !body->is_object() || body->empty()) return false;
    const auto success = body->find("success");
    return success != body->end() && success->is_boolean() && success->get<bool>();
}

// The rows of a lookup answer; null unless it is a success whose "data" is all objects.
const json* lookupRows(bool ok, const std::optional<json>& body) {
    // The returned pointer leads into body, so it is usable only while the caller keeps that body
    // alive and unchanged.
    if (!ok || !isSuccessBody(body)) return nullptr;
    const json* rows = json_fields::arrayMember(*body, "data");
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

// The view borrows the JSON string's own characters, so it must not outlive the value it came
// from.
std::string_view stringOr(const json* value, std::string_view fallback) {
    return value != nullptr && value->is_string()
               ? std::string_view(value->get_ref<const std::string&>())
               : fallback;
}

std::optional<std::string> optionalString(const std::string* value) {
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

std::vector<std::string> stringsOrNone(const json* values) {
    // One element that is not a string empties the whole list, so a partial list is never shown as
    // complete; the check also keeps the conversion below from throwing.
    if (values == nullptr || !std::ranges::all_of(*values, &json::is_string)) return {};
    return values->get<std::vector<std::string>>();
}

DesktopMeetingUploadResult uploadResult(const json& data, const std::string& artifactId) {
    using json_fields::stringMember;
    const std::string* status = stringMember(data, "status");
    const json* summary = json_fields::objectMember(data, "summary");
    // Every member read from null is absent, as from a missing summary.
    const json noSummary;
    // Both sides of the choice are named const objects, so this binds a reference without copying
    // the summary.
    const json& s = summary != nullptr ? *summary : noSummary;
    return DesktopMeetingUploadResult(
        artifactId, optionalString(stringMember(data, "promotedFileNoteId")),
        optionalString(stringMember(data, "groupId")), status != nullptr ? *status : "UNALLOCATED",
        optionalString(stringMember(s, "summary")),
        stringsOrNone(json_fields::arrayMember(s, "commitments")),
        optionalString(stringMember(s, "followUpEmailDraft")));
}

}  // namespace

std::vector<DesktopClientGroupOption> DesktopApiClient::parseClientGroups(
    bool ok, const std::optional<json>& body) {
    const json* rows = lookupRows(ok, body);
    if (rows == nullptr) return {};
    std::vector<DesktopClientGroupOption> groups;
    std::unordered_set<std::string_view> seenIds;
    for (const json& row : *rows) {
        const json* dataList = json_fields::objectMember(row, "dataList");
        // When a row nests its record under "dataList", only that object is searched; an id on the
        // row itself is then ignored.
        const json& record = dataList != nullptr ? *dataList : row;
        // With {"clientGroupId": 7, "id": "a"} the search stops at 7, which is not a string, so
        // the id is empty and the row is dropped.
        const std::string_view id = unicode_text::trimmed(
            stringOr(firstPresent(record, {"clientGroupId", "id", "idGroup"}), ""));
        // Ids are compared after trimming, and the first row with a given id wins; later
        // duplicates are dropped even if their names differ.
        if (id.empty() || !seenIds.insert(id).second) continue;
        const std::string_view name = unicode_text::trimmed(stringOr(
            firstPresent(record, {"clientGroupDisplayName", "name", "clientName", "displayName"}),
            "Client"));
        // The fallback is repeated here because a name that is present but blank trims to nothing,
        // which the earlier default does not catch.
        groups.emplace_back(std::string(id), std::string(name.empty() ? "Client" : name));
    }
    return groups;
}

std::vector<DesktopFileNoteTemplateOption> DesktopApiClient::parseFileNoteTemplates(
    bool ok, const std::optional<json>& body) {
    const json* rows = lookupRows(ok, body);
    if (rows == nullptr) return {};
    std::vector<DesktopFileNoteTemplateOption> templates;
    for (const json& row : *rows) {
        const std::string* id = json_fields::stringMember(row, "id");
        const std::string* name = json_fields::stringMember(row, "name");
        // Unlike client groups, templates have no fallback name, and their ids are neither trimmed
        // nor checked for duplicates.
        if (id == nullptr || id->empty() || name == nullptr || name->empty()) continue;
        templates.emplace_back(*id, *name);
    }
    return templates;
}

std::variant<DesktopMeetingUploadResult, DesktopApiError> DesktopApiClient::interpretUploadResponse(
    bool ok, int status, const std::optional<json>& body,
    const std::optional<std::string>& message) {
    // Tested before the body, so a 404 reports the missing endpoint whatever message came with it.
    if (status == 404) return DesktopApiError::uploadEndpointMissing();
    if (ok && isSuccessBody(body)) {
        if (const json* data = json_fields::objectMember(*body, "data")) {
            if (const std::string* artifactId = json_fields::stringMember(*data, "artifactId")) {
                return uploadResult(*data, *artifactId);
            }
        }
    }
    // Reached also when the request succeeded but the body lacks a success flag, a "data" object
    // or an "artifactId", so the error may carry a status such as 200.
    const std::string* serverMessage = body ? json_fields::stringMember(*body, "message") : nullptr;
    return DesktopApiError::uploadFailed(status, serverMessage, message);
}

}  // namespace quendra
