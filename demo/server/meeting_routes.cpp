/*
 * Answers the client list, the template list and the meeting upload, and lets tests read back or
 * clear the recorded uploads. Each API handler first asks for a signed-in adviser, then looks at
 * its switch, and only then produces the regular answer. An upload passes through field checks
 * before an answer is built from it, and it is recorded with its status whether it is accepted or
 * refused. The /__demo/ handlers have no sign-in check, so a test can use them without a token.
 */
#include "meeting_routes.hpp"

#include <array>
#include <utility>

#include "client_directory.hpp"
#include "file_note_draft.hpp"
#include "sign_in_routes.hpp"

namespace quendra::demo {

namespace {

using nlohmann::json;

constexpr std::string_view uploadPath = "/api/meeting-artifacts/desktop-upload";

void addApiRoute(DemoServer& server, const char* method, std::string path,
                 DemoRouteHandler handle) {
    server.addRoute(DemoRoute{DemoSite::app, method, std::move(path), std::move(handle)});
}

json failure(std::string_view message) {
    return {{"success", false}, {"message", message}};
}

json templates() {
    return json::array({
        {{"id", "tpl-annual-review"}, {"name", "Annual review"}},
        {{"id", "tpl-first-meeting"}, {"name", "First meeting"}},
        {{"id", "tpl-pension-transfer"}, {"name", "Pension transfer"}},
        {{"id", "tpl-ad-hoc"}, {"name", "Ad-hoc call"}},
    });
}

std::string newUuid() {
    gchar* text = g_uuid_string_random();
    std::string uuid = text;
    // The text from GLib belongs to the caller, so it is copied into the string and then freed.
    g_free(text);
    return uuid;
}

// The first problem with an upload's fields, or none.
std::optional<std::string> uploadProblem(const json& upload) {
    // This also catches a body that is not JSON at all, since a discarded parse result is not an
    // object. The checks below index by key and need an object.
    if (!upload.is_object()) return "The upload must be a JSON object.";
    for (const char* key : {"subject", "transcriptVtt", "startedAt", "endedAt"}) {
        // The presence test must come first: indexing a const JSON object with a missing key is
        // not allowed. The first bad field in list order is the one reported.
        if (!upload.contains(key) || !upload[key].is_string()) {
            return std::string("Missing or invalid field: ") + key + ".";
        }
    }
    for (const char* key : {"adviserNotes", "groupId", "templateId"}) {
        // These fields may be left out, but a null or a number is refused, so later reads with a
        // text default cannot throw.
        if (upload.contains(key) && !upload[key].is_string()) {
            return std::string("Invalid field: ") + key + ".";
        }
    }
    if (!upload.contains("consentConfirmed") || !upload["consentConfirmed"].is_boolean()) {
        return "Missing or invalid field: consentConfirmed.";
    }
    // Consent covers the client's file note; a meeting filed in the Adviser's own Meetings
    // Inbox has no client to ask yet.
    const bool forClient = upload.contains("groupId") && upload["groupId"] != "";
    // With groupId "" and consent false the upload passes; with a group named and consent false it
    // is refused.
    if (forClient && !upload["consentConfirmed"].get<bool>()) {
        return "Client consent must be confirmed before uploading.";
    }
    if (!upload["transcriptVtt"].get<std::string>().starts_with("WEBVTT")) {
        return "transcriptVtt is not a WebVTT document.";
    }
    return std::nullopt;
}

json uploadAnswer(const json& upload) {
    const std::string groupId = upload.value("groupId", "");
    // A missing groupId and an empty one are treated alike: the meeting gets an artifact id but no
    // file note id and no summary.
    if (groupId.empty()) {
        return {{"artifactId", newUuid()}, {"status", "UNALLOCATED"}};
    }
    // A group without a name in the directory is still promoted, and the draft then addresses
    // "Client".
    const std::string clientName = ClientDirectory::displayName(groupId).value_or("Client");
    return {{"artifactId", newUuid()},
            {"promotedFileNoteId", newUuid()},
            {"groupId", groupId},
            {"status", "PROMOTED"},
            {"summary", FileNoteDraft::summarise(upload, clientName)}};
}

// The answer the switch forces, or none when the upload is to be handled for real.
std::optional<std::pair<guint, std::string>> forcedUploadAnswer(const std::string& mode) {
    if (mode == "404") {
        return std::pair{SOUP_STATUS_NOT_FOUND,
                         failure("Cannot POST " + std::string(uploadPath)).dump()};
    }
    if (mode == "500") {
        return std::pair{SOUP_STATUS_INTERNAL_SERVER_ERROR,
                         failure("Meeting processing failed. Please try again.").dump()};
    }
    return std::nullopt;
}

void upload(const DemoRequest& request, const AdviserSessions& sessions,
            const DemoSwitches& switches, MeetingUploads& uploads) {
    // The body is read before the sign-in check so that a refused upload can be recorded too.
    const std::string body = requestBody(request.message);
    // Nothing is sent from here on a refusal, so requireAdviser has to have answered the request
    // itself.
    if (!requireAdviser(request, sessions)) {
        uploads.record(body, false, SOUP_STATUS_UNAUTHORIZED);
        return;
    }
    const std::string& mode = switches.value("upload");
    if (mode == "nonjson") {
        // A page in front of the service (a proxy's or a maintenance page) that says OK.
        uploads.record(body, true, SOUP_STATUS_OK);
        respond(request.message, SOUP_STATUS_OK, "text/html; charset=utf-8",
                "<!doctype html><title>Maintenance</title><p>Quendra is being updated.</p>\n");
        return;
    }
    // A forced failure comes before parsing: with the switch at 500, even a broken body gets 500
    // and not 400.
    if (const auto forced = forcedUploadAnswer(mode)) {
        uploads.record(body, true, forced->first);
        respond(request.message, forced->first, "application/json", forced->second);
        return;
    }
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value for
    // uploadProblem to refuse.
    const json payload = json::parse(body, nullptr, false);
    if (const auto problem = uploadProblem(payload)) {
        uploads.record(body, true, SOUP_STATUS_BAD_REQUEST);
        respondJson(request.message, SOUP_STATUS_BAD_REQUEST, failure(*problem));
        return;
    }
    uploads.record(body, true, SOUP_STATUS_OK);
    respondJson(request.message, SOUP_STATUS_OK,
                {{"success", true}, {"data", uploadAnswer(payload)}});
}

// A lookup list as the API gives it, or the failure its switch asks for.
void answerList(const DemoRequest& request, const std::string& mode, const json& data,
                std::string_view failureMessage) {
    // Only "500" fails here. Modes such as "empty" or "unusable" are answered as a success, with
    // the data the caller chose for them.
    if (mode == "500") {
        respondJson(request.message, SOUP_STATUS_INTERNAL_SERVER_ERROR, failure(failureMessage));
        return;
    }
    respondJson(request.message, SOUP_STATUS_OK, {{"success", true}, {"data", data}});
}

}  // namespace

void addMeetingRoutes(DemoServer& server, const AdviserSessions& sessions,
                      const DemoSwitches& switches, MeetingUploads& uploads) {
    // The handlers capture references and read the switch on each request, so a changed switch
    // takes effect on the next call without adding the routes again. The referenced objects must
    // outlive the server's use of these routes.
    addApiRoute(server, SOUP_METHOD_GET, "/api/clients/getAllClients",
                [&sessions, &switches](const DemoRequest& request) {
                    if (!requireAdviser(request, sessions)) return;
                    const std::string& mode = switches.value("clients");
                    if (mode == "ok") {
                        // The directory supplies the complete body as text, so it is sent as it is
                        // and not wrapped in success and data here.
                        respond(request.message, SOUP_STATUS_OK, "application/json",
                                ClientDirectory::answerText());
                        return;
                    }
                    // Reached for "unusable", which sends these rows with status 200, and for
                    // "500", where answerList ignores them.
                    answerList(request, mode, ClientDirectory::unusableRows(),
                               "Could not load clients.");
                });
    addApiRoute(server, SOUP_METHOD_GET, "/api/file-note-templates",
                [&sessions, &switches](const DemoRequest& request) {
                    if (!requireAdviser(request, sessions)) return;
                    const std::string& mode = switches.value("templates");
                    // An explicit array makes the empty case "[]"; a default JSON value would be
                    // null.
                    answerList(request, mode, mode == "empty" ? json::array() : templates(),
                               "Could not load File Note templates.");
                });
    addApiRoute(server, SOUP_METHOD_POST, std::string(uploadPath),
                [&sessions, &switches, &uploads](const DemoRequest& request) {
                    upload(request, sessions, switches, uploads);
                });

    addApiRoute(server, SOUP_METHOD_GET, "/__demo/uploads", [&uploads](const DemoRequest& request) {
        respondJson(request.message, SOUP_STATUS_OK, uploads.list());
    });
    addApiRoute(server, SOUP_METHOD_DELETE, "/__demo/uploads",
                [&uploads](const DemoRequest& request) {
                    uploads.clear();
                    // The answer is built after clearing, so it shows the empty list.
                    respondJson(request.message, SOUP_STATUS_OK, uploads.list());
                });
}

}  // namespace quendra::demo
