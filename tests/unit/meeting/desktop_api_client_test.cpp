/*
 * Feeds made-up server answers and meetings to DesktopApiClient's static functions, so no network
 * is involved. The first group reads lists of clients and templates, where an unusable answer
 * gives an empty list. The second builds the upload body and reads it back as JSON. The third
 * turns the answer to an upload into a result or an error, chosen by the transport flag, the
 * status and the body together. Small helpers fill in the parts a test does not care about.
 */
#include "core/meeting/desktop_api_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quendra {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

// The envelope the parsers expect around their data.
json successWith(json data) {
    return {{"success", true}, {"data", std::move(data)}};
}

// Fixes the transport flag to true, so that a test varies nothing but the rows.
std::vector<DesktopClientGroupOption> clientGroups(const json& data) {
    return DesktopApiClient::parseClientGroups(true, successWith(data));
}

TEST(DesktopApiClientTest, ReducedAndFullClientRowsGiveTheSameList) {
    const json reduced = json::parse(R"([
        {"id": "g-1", "name": "Ada Smith"},
        {"id": "g-2", "name": "Bo Jones"}])");
    // In the full form the record sits in "dataList" and may use other key names. The outer "id"
    // and "name" must not win over it.
    const json full = json::parse(R"([
        {"dataList": {"clientGroupId": "g-1", "clientGroupDisplayName": "Ada Smith", "members": [1, 2]},
         "id": "ignored", "name": "ignored"},
        {"dataList": {"idGroup": "g-2", "clientName": "Bo Jones"}}])");
    // ElementsAre compares the order too, and one matcher serves both forms.
    const auto expected = ElementsAre(DesktopClientGroupOption("g-1", "Ada Smith"),
                                      DesktopClientGroupOption("g-2", "Bo Jones"));
    EXPECT_THAT(clientGroups(reduced), expected);
    EXPECT_THAT(clientGroups(full), expected);
}

TEST(DesktopApiClientTest, ClientRowsAreTrimmedDeduplicatedAndNamed) {
    // The first id key present decides: a number or null in "clientGroupId" drops the row even
    // though "id" holds a usable text. Names follow the same rule but fall back to "Client", as
    // g-4 shows, where the 7 in "name" keeps "displayName" from being read. The order of the name
    // keys is "clientGroupDisplayName", "name", "displayName".
    const json rows = json::parse(R"([
        {"id": " g-1\n", "name": "\u00a0Ada Smith "},
        {"id": "g-1", "name": "Later duplicate"},
        {"id": "G-1", "name": "Other case is another id"},
        {"clientGroupId": 42, "id": "g-num", "name": "Numeric id does not fall back"},
        {"clientGroupId": null, "id": "g-null", "name": "Null id does not fall back"},
        {"id": "   ", "name": "Blank id"},
        {"name": "No id"},
        {"dataList": "not an object", "id": "g-2", "name": "Row itself"},
        {"dataList": {"id": "g-3"}, "id": "g-x", "name": "Only the record counts"},
        {"id": "g-4", "name": 7, "displayName": "Not reached"},
        {"id": "g-5", "name": " \n "},
        {"id": "g-6", "displayName": "Last of the name keys"},
        {"id": "g-7", "clientGroupDisplayName": "First name key", "name": "Second"}])");
    // Trimming comes before the comparison of ids: " g-1\n" becomes "g-1", so the next row is a
    // repeat and the first name stands. The no-break space around a name is trimmed as well.
    EXPECT_THAT(clientGroups(rows),
                ElementsAre(DesktopClientGroupOption("g-1", "Ada Smith"),
                            DesktopClientGroupOption("G-1", "Other case is another id"),
                            DesktopClientGroupOption("g-2", "Row itself"),
                            DesktopClientGroupOption("g-3", "Client"),
                            DesktopClientGroupOption("g-4", "Client"),
                            DesktopClientGroupOption("g-5", "Client"),
                            DesktopClientGroupOption("g-6", "Last of the name keys"),
                            DesktopClientGroupOption("g-7", "First name key")));
}

TEST(DesktopApiClientTest, LookupAnswersThatAreNoSuccessfulListGiveNothing) {
    // Valid both as a client and as a template, so one list of bad answers can serve both parsers.
    const json row = {{"id", "t-1"}, {"name", "Review"}};
    const json goodData = json::array({row});
    // "success" must be the JSON value true; the text "true" and the number 1 do not count. "data"
    // must be an array of objects, and a single text or null among them discards the whole list,
    // including its good row.
    const std::optional<json> bodies[] = {
        std::nullopt,
        json::object(),
        json::array({successWith(goodData)}),
        json{{"data", goodData}},
        json{{"success", false}, {"data", goodData}},
        json{{"success", "true"}, {"data", goodData}},
        json{{"success", 1}, {"data", goodData}},
        json{{"success", true}},
        json{{"success", true}, {"data", row}},
        json{{"success", true}, {"data", json::array({row, "t-2"})}},
        json{{"success", true}, {"data", json::array({row, nullptr})}},
    };
    for (const auto& body : bodies) {
        // An absent body has nothing to dump, so it gets a word of its own in the failure message.
        const std::string shown = body ? body->dump() : "none";
        EXPECT_THAT(DesktopApiClient::parseClientGroups(true, body), IsEmpty()) << shown;
        EXPECT_THAT(DesktopApiClient::parseFileNoteTemplates(true, body), IsEmpty()) << shown;
    }
    // A failed transport outweighs a body that reports success.
    EXPECT_THAT(DesktopApiClient::parseClientGroups(false, successWith(goodData)), IsEmpty());
    EXPECT_THAT(DesktopApiClient::parseFileNoteTemplates(false, successWith(goodData)), IsEmpty());
    // The counter-check: the same data is accepted in a proper envelope, so the empty lists above
    // come from the envelope and not from the row.
    EXPECT_THAT(DesktopApiClient::parseFileNoteTemplates(true, successWith(goodData)),
                ElementsAre(DesktopFileNoteTemplateOption("t-1", "Review")));
    // An empty list is a valid answer and looks the same to the caller as a failed one.
    EXPECT_THAT(DesktopApiClient::parseClientGroups(true, successWith(json::array())), IsEmpty());
}

TEST(DesktopApiClientTest, TemplateRowsNeedNonEmptyStringsAndKeepRepeats) {
    const json rows = json::parse(R"([
        {"id": "t-1", "name": " Annual review "},
        {"id": 2, "name": "Numeric id"},
        {"id": "t-3", "name": ""},
        {"id": "", "name": "Empty id"},
        {"id": "t-4"},
        {"dataList": {"id": "t-5", "name": "Nested rows are no templates"}},
        {"id": "t-1", "name": "Same id again"}])");
    EXPECT_THAT(DesktopApiClient::parseFileNoteTemplates(true, successWith(rows)),
                ElementsAre(DesktopFileNoteTemplateOption("t-1", " Annual review "),
                            DesktopFileNoteTemplateOption("t-1", "Same id again")));
}

TEST(DesktopApiClientTest, LargeClientAnswersKeepOrderAndDropRepeats) {
    json rows = json::array();
    for (int i = 0; i < 5000; ++i) {
        // The ids start over after 2000 rows while the names go on counting. Row 2000 is "g-0"
        // again, now called "Client 2000", and must lose to "Client 0".
        rows.push_back({{"dataList",
                         {{"clientGroupId", "g-" + std::to_string(i % 2000)},
                          {"clientGroupDisplayName", "Client " + std::to_string(i)}}}});
    }
    const auto groups = clientGroups(rows);
    // Stops the test on a wrong size, since front() and back() are undefined for an empty vector.
    ASSERT_EQ(groups.size(), 2000u);
    EXPECT_EQ(groups.front(), DesktopClientGroupOption("g-0", "Client 0"));
    EXPECT_EQ(groups.back(), DesktopClientGroupOption("g-1999", "Client 1999"));
}

using TimePoint = MeetingSessionRecord::TimePoint;

// 2025-03-04T09:15:02Z
constexpr TimePoint meetingStart{1741079702s};

// Start and end are in seconds from the start of the meeting. The random id plays no part in the
// expected bodies.
TranscriptCue cue(MeetingSpeaker speaker, double start, double end, std::string text) {
    return TranscriptCue(Uuid::random(), speaker, start, end, std::move(text));
}

// The default times carry 250 ms and 5 ms, so the expected texts show that milliseconds are kept
// and padded to three digits, as in ".005".
MeetingSessionRecord meeting(std::string title, std::string notes, std::vector<TranscriptCue> cues,
                             TimePoint start = meetingStart + 250ms,
                             TimePoint end = meetingStart + 1h + 5ms) {
    return MeetingSessionRecord(Uuid::random(), std::move(title), MeetingCaptureMode::onlineMeeting,
                                start, end, std::move(notes), std::move(cues));
}

// The posted text, read back; fails the test unless it is a payload of compact JSON.
json postedBody(const std::variant<std::string, DesktopApiError>& payload) {
    // The payload is either the text to send or an error, and get_if gives null for the latter.
    const std::string* text = std::get_if<std::string>(&payload);
    if (text == nullptr) {
        ADD_FAILURE() << "no payload: " << std::get<DesktopApiError>(payload).message;
        // ADD_FAILURE marks the test as failed without leaving this function, so a value still has
        // to be returned; the caller's comparison then goes on with a JSON null.
        return nullptr;
    }
    // The last argument turns exceptions off. Text that is no JSON gives a discarded value, whose
    // dump differs from the text and so fails the check below.
    const json body = json::parse(*text, nullptr, false);
    // dump() without arguments writes no spaces and sorts the keys by name, so the payload must
    // have that form to the byte.
    EXPECT_EQ(*text, body.dump()) << "not compact JSON";
    return body;
}

TEST(DesktopApiClientTest, UploadBodyCarriesTheWholeMeeting) {
    // The cues are given in the wrong order on purpose: the later one comes first, yet the
    // transcript has to read "Hello there." The notes lose the blanks at both ends but keep the
    // line break inside.
    const auto record = meeting("Annual review", "  Discussed ISA limits.\nCall back Friday.\n",
                                {cue(MeetingSpeaker::adviser, 2.5, 3.0, "there."),
                                 cue(MeetingSpeaker::adviser, 0.0, 1.0, "Hello")});
    // Compared as JSON, so the order of the fields here does not matter, but a missing or
    // additional field does.
    EXPECT_EQ(postedBody(DesktopApiClient::makeUploadBody(record, "g-1", "t-1", true)),
              json({{"subject", "Annual review"},
                    // Cues 1.5 s apart merge: the transcript uses the 2-second merge gap.
                    {"transcriptVtt",
                     "WEBVTT\n\n00:00:00.000 --> 00:00:03.000\n<v Adviser>Hello there.</v>\n"},
                    {"startedAt", "2025-03-04T09:15:02.250Z"},
                    {"endedAt", "2025-03-04T10:15:02.005Z"},
                    {"consentConfirmed", true},
                    {"adviserNotes", "Discussed ISA limits.\nCall back Friday."},
                    {"groupId", "g-1"},
                    {"templateId", "t-1"}}));
}

TEST(DesktopApiClientTest, UploadBodyLeavesOutBlankOptionalFields) {
    // Notes made of nothing but blanks, a no-break space among them, leave their key out
    // altogether. The empty title is still sent, and a meeting without cues gives the bare WEBVTT
    // header.
    const auto record = meeting("", "\u00a0 \n\t", {});
    // The two pairs swap the absent and the empty id, so each field is tried in both forms.
    for (const auto& [groupId, templateId] :
         {std::pair<std::optional<std::string>, std::optional<std::string>>{std::nullopt, ""},
          {"", std::nullopt}}) {
        // A consent of false is sent as such; leaving it out would hide the answer from the
        // server.
        EXPECT_EQ(postedBody(DesktopApiClient::makeUploadBody(record, groupId, templateId, false)),
                  json({{"subject", ""},
                        {"transcriptVtt", "WEBVTT\n"},
                        {"startedAt", "2025-03-04T09:15:02.250Z"},
                        {"endedAt", "2025-03-04T10:15:02.005Z"},
                        {"consentConfirmed", false}}));
    }
    // Ids go out as given; only an empty one is left out.
    EXPECT_EQ(
        postedBody(DesktopApiClient::makeUploadBody(record, " g ", std::nullopt, true))["groupId"],
        " g ");
}

TEST(DesktopApiClientTest, UploadTimesAreUtcMillisecondsRoundedDown) {
    // The last digit is cut, not rounded: 999,999 µs stay within second 02 as .999. Before 1970
    // this has to go towards the past, as cutting towards zero would turn -1 µs into 1970 exactly.
    // In the last case 80 * 365 days fall 20 leap days short of 2050, hence 12 December 2049.
    const std::pair<TimePoint, const char*> cases[] = {
        {TimePoint{}, "1970-01-01T00:00:00.000Z"},
        {meetingStart + 999999us, "2025-03-04T09:15:02.999Z"},
        {TimePoint{} - 1us, "1969-12-31T23:59:59.999Z"},
        {TimePoint{} + 24h * 365 * 80 + 23h + 59min + 59s + 7ms, "2049-12-12T23:59:59.007Z"},
    };
    for (const auto& [at, expected] : cases) {
        // Start and end are the same instant, so no case has a meeting that ends before it starts.
        EXPECT_EQ(postedBody(DesktopApiClient::makeUploadBody(meeting("t", "", {}, at, at),
                                                              std::nullopt, std::nullopt, true))
                      .value("startedAt", ""),
                  expected);
    }
}

TEST(DesktopApiClientTest, UploadBodyThatIsNotUtf8IsNotPrepared) {
    // 0xC3 opens a two-byte sequence that "(" cannot complete, and 0xFF does not occur in UTF-8 at
    // all. One record has the damage in the title, the other in the notes.
    for (const auto& record :
         {meeting("Review \xC3(", "", {}), meeting("Review", "notes \xFF", {})}) {
        // nlohmann::json throws by default when it dumps such bytes, but the caller is to get an
        // error value. Its code of -1 cannot be mistaken for an HTTP status.
        EXPECT_EQ(DesktopApiClient::makeUploadBody(record, "g-1", std::nullopt, true),
                  (std::variant<std::string, DesktopApiError>(
                      DesktopApiError(-1, "Could not prepare upload payload."))));
    }
}

// The optional message is what the transport says about a failure, apart from anything in the
// body.
std::variant<DesktopMeetingUploadResult, DesktopApiError> uploadAnswer(
    bool ok, int status, const std::optional<json>& body,
    const std::optional<std::string>& message = std::nullopt) {
    return DesktopApiClient::interpretUploadResponse(ok, status, body, message);
}

TEST(DesktopApiClientTest, ReadsASuccessfulUpload) {
    // The outer "summary" is an object whose own "summary" holds the text, with the commitments
    // and the e-mail draft beside it.
    const json body = json::parse(R"({"success": true, "data": {
        "artifactId": "a-1", "promotedFileNoteId": "fn-9", "groupId": "g-1", "status": "PROMOTED",
        "summary": {"summary": "Discussed pensions.", "commitments": ["Send forms", "Call back"],
                    "followUpEmailDraft": "Dear Ada"}}})");
    EXPECT_EQ(uploadAnswer(true, 200, body),
              (std::variant<DesktopMeetingUploadResult, DesktopApiError>(DesktopMeetingUploadResult(
                  "a-1", "fn-9", "g-1", "PROMOTED", "Discussed pensions.",
                  {"Send forms", "Call back"}, "Dear Ada"))));
}

TEST(DesktopApiClientTest, UploadFieldsOfTheWrongTypeAreAbsent) {
    // What remains when nothing but the artifact id is usable: the status falls back to
    // "UNALLOCATED", the commitments are empty and the rest is absent.
    const DesktopMeetingUploadResult inboxOnly("a-1", std::nullopt, std::nullopt, "UNALLOCATED",
                                               std::nullopt, {}, std::nullopt);
    // The artifact id alone makes an upload successful, and a mistyped field beside it is dropped
    // without an error. The commitments stand or fall as a whole: ["ok", 3] gives an empty list,
    // not ["ok"].
    for (const char* data : {
             R"({"artifactId": "a-1"})",
             R"({"artifactId": "a-1", "summary": "not an object", "status": null})",
             R"({"artifactId": "a-1", "promotedFileNoteId": 5, "groupId": ["g"], "status": 1,
                 "summary": {"summary": {}, "commitments": ["ok", 3], "followUpEmailDraft": false}})",
             R"({"artifactId": "a-1", "summary": {"commitments": "Send forms"}})",
         }) {
        // The status is 201 here and 200 in the test above; both count as success.
        EXPECT_EQ(uploadAnswer(true, 201, successWith(json::parse(data))),
                  (std::variant<DesktopMeetingUploadResult, DesktopApiError>(inboxOnly)))
            << data;
    }
}

TEST(DesktopApiClientTest, A404AlwaysMeansTheServerLacksTheEndpoint) {
    // This body would be a success under another status, so the test shows that 404 is decided
    // ahead of the body and the transport flag.
    const json success = successWith({{"artifactId", "a-1"}});
    for (bool ok : {true, false}) {
        // "Not Found" must not reach the user either: for a 404 the fixed text replaces the
        // transport's message.
        const auto answer = uploadAnswer(ok, 404, success, "Not Found");
        // Stops the test before std::get, which would throw if the answer were a result.
        ASSERT_TRUE(std::holds_alternative<DesktopApiError>(answer));
        const auto& error = std::get<DesktopApiError>(answer);
        EXPECT_EQ(error.domain, "Quendra");
        EXPECT_EQ(error.code, 404);
        EXPECT_EQ(error.message,
                  "Quendra server needs the Phase 2 update deployed before 1-click upload is live. "
                  "You can still use Copy All or Save .vtt / .md right now.");
    }
}

TEST(DesktopApiClientTest, FailedUploadsTellTheBestMessageThereIs) {
    // The fields are bound by position in the loop below, so their order here and the names there
    // have to change together.
    struct Case {
        bool ok;
        int status;
        std::optional<json> body;
        std::optional<std::string> transportMessage;
        DesktopApiError expected;
    };
    // An artifact id that is a number does not count, so a reported success without a usable id
    // becomes an error, even under status 200.
    const json noArtifact = successWith({{"artifactId", 12}});
    // The message is taken from the body first, then from the transport, and last from a general
    // text with the status in it. The body's message must be a text inside an object: with 5 in
    // its place "Server error" is used, and an array is not searched. Statuses such as 0 and -3 go
    // unchanged into both code and text.
    const Case cases[] = {
        {true, 200, noArtifact, std::nullopt, {200, "Could not upload meeting (HTTP 200)."}},
        {true, 200, successWith(json::array()), "raw text", {200, "raw text"}},
        {true,
         200,
         json{{"success", true}, {"data", {{"artifactId", 1}}}, {"message", "Bad id"}},
         "ignored",
         {200, "Bad id"}},
        {false,
         422,
         json{{"success", false}, {"message", "Consent required"}},
         "Unprocessable",
         {422, "Consent required"}},
        {false, 500, json{{"message", 5}}, "Server error", {500, "Server error"}},
        {false,
         500,
         json::array({{{"message", "in an array"}}}),
         std::nullopt,
         {500, "Could not upload meeting (HTTP 500)."}},
        {false, 0, std::nullopt, "Page script failed", {0, "Page script failed"}},
        {false, 0, std::nullopt, std::nullopt, {0, "Could not upload meeting (HTTP 0)."}},
        {false, -3, json::object(), std::nullopt, {-3, "Could not upload meeting (HTTP -3)."}},
        // A server success is not enough when the transport reports a failure.
        {false,
         200,
         successWith({{"artifactId", "a-1"}}),
         std::nullopt,
         {200, "Could not upload meeting (HTTP 200)."}},
    };
    for (const auto& [ok, status, body, transportMessage, expected] : cases) {
        // Comparing whole variants also catches an answer that holds a result where an error is
        // due.
        EXPECT_EQ(uploadAnswer(ok, status, body, transportMessage),
                  (std::variant<DesktopMeetingUploadResult, DesktopApiError>(expected)))
            << status << " " << (body ? body->dump() : "none");
    }
}

}  // namespace
}  // namespace quendra
