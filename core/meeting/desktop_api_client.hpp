#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/meeting/desktop_api_error.hpp"
#include "core/meeting/desktop_lookup_option.hpp"
#include "core/meeting/desktop_meeting_upload_result.hpp"
#include "core/meeting/meeting_session_record.hpp"

namespace quendra {

// The pure half of the desktop API client: what is asked of the web application's API and
// how its answers are read. The requests themselves run inside the signed-in page, which
// adds the bearer token; its answers arrive here as (ok, status, body, message).
struct DesktopApiClient {
    DesktopApiClient() = delete;

    static constexpr std::string_view clientGroupsPath = "/api/clients/getAllClients";
    static constexpr std::string_view fileNoteTemplatesPath = "/api/file-note-templates";
    static constexpr std::string_view meetingUploadPath = "/api/meeting-artifacts/desktop-upload";

    // The client groups of a lookup answer, in the API's order without repeated ids. Takes
    // the page's reduced rows ({"id", "name"}) and the full rows, whose record may sit in
    // a "dataList" object. Anything but a successful list of objects gives no groups.
    static std::vector<DesktopClientGroupOption> parseClientGroups(
        bool ok, const std::optional<nlohmann::json>& body);

    // The templates of a lookup answer, in the API's order; rows without a non-empty string
    // id and name are left out, repeated ones kept.
    static std::vector<DesktopFileNoteTemplateOption> parseFileNoteTemplates(
        bool ok, const std::optional<nlohmann::json>& body);

    // The compact JSON text to post to `meetingUploadPath`: title, WebVTT transcript, start
    // and end in UTC with milliseconds, consent, and the trimmed notes, group and template
    // only where they are not empty. A record that cannot be written as JSON (text that is
    // not UTF-8) gives the payload error instead.
    static std::variant<std::string, DesktopApiError> makeUploadBody(
        const MeetingSessionRecord& record, const std::optional<std::string>& groupId,
        const std::optional<std::string>& templateId, bool consentConfirmed);

    // The outcome of an upload from the transport's answer. A 404 always means the server
    // lacks the endpoint, whatever its body says.
    static std::variant<DesktopMeetingUploadResult, DesktopApiError> interpretUploadResponse(
        bool ok, int status, const std::optional<nlohmann::json>& body,
        const std::optional<std::string>& message);
};

}  // namespace quendra
