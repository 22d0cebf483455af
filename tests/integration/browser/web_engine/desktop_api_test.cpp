// The browser window's desktop API operations in the real engine, through the signed-in
// demo page and its bearer token: both lookups, an upload the demo records, and each way
// an upload can fail.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser/browser_window_controller.hpp"
#include "app/browser/browser_window_delegate.hpp"
#include "app/browser/web_view_configuration.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/configuration/key_value_store.hpp"
#include "core/meeting/desktop_api_client.hpp"
#include "core/meeting/web_vtt_formatter.hpp"
#include "support/demo_server_process.hpp"
#include "support/http_client.hpp"
#include "support/main_context.hpp"
#include "support/window_delegate_stub.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::DemoServerProcess;

}  // namespace

// Readable options in failure messages.
template <class Kind>
void PrintTo(const DesktopLookupOption<Kind>& option, std::ostream* out) {
    *out << option.id << " \"" << option.name << "\"";
}

namespace {

// The group id the upload case files its meeting under; the same text has to come back in the
// result and in the payload the demo recorded.
constexpr const char* secondClient = "5f0c0002-1e2d-4c3b-8a59-000000000002";

// The result says whether the condition was met, so callers check it before they read anything a
// callback was to fill in.
bool runUntil(const std::function<bool()>& done) {
    return test::runMainContextUntil(done);
}

// The application controller's part: what the page reported.
class PageReports : public test::WindowDelegateStub {
  public:
    void browserWindowDidReceiveAuthSnapshot(BrowserWindowController&,
                                             const WebAuthSnapshot& snapshot) override {
        // The whole history is kept, but the checks read only the last entry, as the page reports
        // again whenever it moves or signs in.
        snapshots.push_back(snapshot);
    }
    // Counted without being read: SetUp needs to know that a token has come, not what it says.
    void browserWindowDidReceiveAuthToken(BrowserWindowController&) override { ++tokens; }

    std::vector<WebAuthSnapshot> snapshots;
    int tokens = 0;
};

// One window on the demo's login page, signed in the way Quick Sign-In does it.
class DesktopApiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new DemoServerProcess();
        // The page bridge sends API requests to the configured origin: this server's, for
        // this suite only.
        configuredPort_ = AppConfig::adviserOrigin().port();
        // The port is known only once the server is constructed, and the former one has to be
        // saved before this call so that TearDownTestSuite can put it back.
        AppConfig::useDemoPort(server_->port());
    }
    static void TearDownTestSuite() {
        // Other suites in the same process would otherwise go on using the port of a server that
        // is about to be deleted.
        if (configuredPort_) AppConfig::useDemoPort(*configuredPort_);
        delete server_;
        server_ = nullptr;
    }

    // Brings each case to the same point: server switches and uploads cleared, a new window
    // showing the dashboard, a user signed in and a token reported. A failed ASSERT here keeps the
    // test body from running, though TearDown still runs.
    void SetUp() override {
        ASSERT_GT(server_->port(), 0) << server_->firstLine();
        // The server outlives the cases, so a mode such as clients=500 set by one of them would
        // still hold in the next.
        http_.fetch(server_->url(test::appHost, "/__demo/switch/reset"), "POST");
        // The cases count recorded uploads from zero: one expects exactly 1, another exactly as
        // many as it made.
        http_.fetch(server_->url(test::appHost, "/__demo/uploads"), "DELETE");
        reports_ = std::make_shared<PageReports>();
        // The fields go by position. The fourth marks a pop-up and the fifth gives its size, so
        // this is an ordinary window without a size of its own.
        BrowserWindowController::Options options{
            Url::parse(server_->url(test::appHost, "/dashboard")),
            std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            true,
            false,
            std::nullopt,
            false};
        window_ = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        // Set before the loop is run below, since the waits see nothing but what this delegate has
        // been told.
        window_->setDelegate(reports_);
        frame_.set_default_size(1000, 700);
        frame_.set_child(window_->rootWidget());
        frame_.present();
        ASSERT_TRUE(runUntil([&] { return !reports_->snapshots.empty(); })) << "no page state";
        // A session of an earlier case may still be signed in.
        if (!reports_->snapshots.back().isAuthenticated()) signIn();
        // The snapshot and the token are separate reports and may come in either order, so both
        // are awaited; the dashboard alone does not show that a token has arrived.
        ASSERT_TRUE(runUntil([&] { return reports_->tokens > 0 && onPage("/dashboard", true); }))
            << "not signed in";
    }

    // Goes through the login form and returns once the fill has been answered; the sign-in itself
    // finishes later, in SetUp's wait for the dashboard. A failed ASSERT leaves only this
    // function, and SetUp carries on to that wait.
    void signIn() {
        window_->navigateToAppPath("/login");
        ASSERT_TRUE(runUntil([&] { return onPage("/login", false); })) << "no login page";
        // Empty means no answer yet, false means the form could not be filled. The wait ends on
        // either answer, and the check after it tells them apart.
        std::optional<bool> filled;
        window_->executeQuickSignInFill("adviser@quendra.test", QUENDRA_DEMO_ADVISER_PASSWORD,
                                        [&](bool ok) { filled = ok; });
        ASSERT_TRUE(runUntil([&] { return filled.has_value(); }));
        ASSERT_TRUE(*filled);
    }

    // The frame lets go of the root widget first, so that it no longer shows a part of the
    // controller destroyed on the next line. Both calls also work when SetUp stopped before making
    // a window.
    void TearDown() override {
        frame_.unset_child();
        window_.reset();
    }

    // Judges by the latest snapshot only, and is false while there is none. Path and sign-in state
    // must match in the same snapshot, so a signed-out visit to /dashboard does not pass for the
    // signed-in one.
    bool onPage(const std::string& path, bool signedIn) const {
        return !reports_->snapshots.empty() && reports_->snapshots.back().path() == path &&
               reports_->snapshots.back().isAuthenticated() == signedIn;
    }

    // Name and value go into the query as they are, so they must be plain words. The mode holds
    // until it is set again or the next SetUp resets it.
    void setSwitch(const std::string& name, const std::string& value) {
        const auto answer = http_.fetch(
            server_->url(test::appHost, "/__demo/switch?" + name + "=" + value), "POST");
        ASSERT_EQ(answer.status, 200u) << answer.body;
    }

    // Both lookups have this shape and differ only in the row type, which lets the compiler work
    // out Option from the method passed to lookup().
    template <class Option>
    using Fetch = void (BrowserWindowController::*)(std::function<void(std::vector<Option>)>);

    // Runs a lookup and checks that its answer comes from the main loop, not inside the call.
    template <class Option>
    std::vector<Option> lookup(Fetch<Option> fetch) {
        // Kept optional because an empty list is a valid answer and must not look like no answer.
        std::optional<std::vector<Option>> answer;
        bool returned = false;
        ((*window_).*fetch)([&](std::vector<Option> options) {
            EXPECT_TRUE(returned) << "answered inside the call";
            answer = std::move(options);
        });
        // Turned true only once the call is over, so a callback run inside it still finds false
        // and fails the check.
        returned = true;
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        // A lookup that never answers also returns an empty list here, but the expectation above
        // has then already failed the case.
        return answer.value_or(std::vector<Option>{});
    }

    // Sends record_ and waits for the outcome, with the same check as lookup() that the answer
    // comes after the call has returned. A missing id can be passed as nullopt or as empty text.
    BrowserWindowController::UploadOutcome upload(const std::optional<std::string>& groupId,
                                                  const std::optional<std::string>& templateId,
                                                  bool consent) {
        std::optional<BrowserWindowController::UploadOutcome> outcome;
        bool returned = false;
        window_->uploadDesktopMeeting(record_, groupId, templateId, consent,
                                      [&](BrowserWindowController::UploadOutcome answer) {
                                          EXPECT_TRUE(returned) << "answered inside the call";
                                          outcome = std::move(answer);
                                      });
        returned = true;
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        // Stands in when no answer came. Its code, -99, is none of the codes the cases expect, so
        // it cannot pass for a real failure.
        return outcome.value_or(DesktopApiError(-99, "no answer"));
    }

    // Asks the server anew each time, so the list includes uploads made since the last call. A
    // body that is not JSON or lacks "uploads" throws, which fails the case.
    json recordedUploads() {
        return json::parse(http_.fetch(server_->url(test::appHost, "/__demo/uploads")).body)
            .at("uploads");
    }

    static DemoServerProcess* server_;
    static std::optional<int> configuredPort_;
    test::HttpClient http_;
    // Declared before settings_, which is built on it: members are initialised in this order and
    // destroyed in reverse.
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    Gtk::Window frame_;
    std::shared_ptr<PageReports> reports_;
    std::shared_ptr<BrowserWindowController> window_;
    // The values make conversions visible. The start, 1741079702250 ms, is 09:15:02.250 UTC on 4
    // March 2025, so lost milliseconds would show; the notes carry leading spaces and a line break
    // that the upload is expected to trim.
    const MeetingSessionRecord record_{
        Uuid::random(),
        "Annual review",
        MeetingCaptureMode::onlineMeeting,
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1741079702250)),
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1741080002500)),
        "  - Call back on Friday\n",
        {TranscriptCue(Uuid::random(), MeetingSpeaker::adviser, 1, 3, "Shall we start?"),
         TranscriptCue(Uuid::random(), MeetingSpeaker::client, 3.5, 6, "Yes, go ahead.")}};
};

DemoServerProcess* DesktopApiTest::server_ = nullptr;
std::optional<int> DesktopApiTest::configuredPort_;

TEST_F(DesktopApiTest, LookupsThroughThePageMatchTheServersFullAnswer) {
    const auto clients = lookup(&BrowserWindowController::fetchClientGroups);
    // The page hands over reduced rows; the server's own answer has the full ones.
    const auto token =
        json::parse(http_.fetch(server_->url(test::appHost, "/__demo/last-token")).body)
            .at("token")
            .get<std::string>();
    // The token the page last received is used again, so both answers are for the same sign-in.
    const auto full = http_.fetch(server_->url(test::appHost, "/api/clients/getAllClients"), "GET",
                                  {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(full.status, 200u);
    // If the server gave reduced rows here too, the comparison would only set the page's answer
    // against itself.
    ASSERT_NE(full.body.find("dataList"), std::string::npos) << "not the full row shape";
    const auto fromServer = DesktopApiClient::parseClientGroups(true, json::parse(full.body));
    // Keeps the comparison below from passing on two empty or cut-short lists.
    ASSERT_GT(clients.size(), 400u);
    // Two of the demo's deliberately awkward rows are read differently by the page's
    // compaction (a numeric group id taken as text; a reduced row's "name" not looked at);
    // every ordinary row comes through the same, in the same order.
    const auto awkward = [](const DesktopClientGroupOption& option) {
        return option.id == "4711" || option.id == "5f0cfffd-1e2d-4c3b-8a59-00000000fffd";
    };
    auto throughPage = clients;
    auto read = fromServer;
    // Taken out on both sides, as either reading may hold the row. Erasing keeps the remaining
    // order, so rows can be compared by index.
    std::erase_if(throughPage, awkward);
    std::erase_if(read, awkward);
    // Has to stop the case on a difference, because the loop indexes both lists by the length of
    // one.
    ASSERT_EQ(throughPage.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(throughPage[i], read[i]) << "row " << i;
    }

    const auto templates = lookup(&BrowserWindowController::fetchFileNoteTemplates);
    const std::vector<DesktopFileNoteTemplateOption> expected{
        {"tpl-annual-review", "Annual review"},
        {"tpl-first-meeting", "First meeting"},
        {"tpl-pension-transfer", "Pension transfer"},
        {"tpl-ad-hoc", "Ad-hoc call"}};
    EXPECT_EQ(templates, expected);
}

// The lookup callbacks carry a list and no error, so an empty list is all a caller sees of an
// answer it cannot use or a server failure.
TEST_F(DesktopApiTest, UnusableOrFailedLookupsGiveEmptyLists) {
    struct Case {
        const char* clients;
        const char* templates;
    };
    for (const Case& c : {Case{"unusable", "empty"}, Case{"500", "500"}}) {
        SCOPED_TRACE(c.clients);
        setSwitch("clients", c.clients);
        setSwitch("templates", c.templates);
        EXPECT_TRUE(lookup(&BrowserWindowController::fetchClientGroups).empty());
        EXPECT_TRUE(lookup(&BrowserWindowController::fetchFileNoteTemplates).empty());
    }
}

TEST_F(DesktopApiTest, AnUploadReachesTheServerAsTheMeetingsRecord) {
    const auto outcome = upload(std::string(secondClient), std::string("tpl-annual-review"), true);
    // The message after the check is evaluated only when it fails, which is when the variant holds
    // the error; at any other time this std::get would throw.
    ASSERT_TRUE(std::holds_alternative<DesktopMeetingUploadResult>(outcome))
        << std::get<DesktopApiError>(outcome).message;
    const auto& result = std::get<DesktopMeetingUploadResult>(outcome);
    EXPECT_EQ(result.groupId, secondClient);
    EXPECT_TRUE(result.promotedFileNoteId.has_value());
    EXPECT_EQ(result.status, "PROMOTED");
    EXPECT_TRUE(result.followUpEmailDraft.has_value());

    const json uploads = recordedUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["status"], 200);
    EXPECT_EQ(uploads[0]["authorized"], true);
    // Compared as a whole object, so a missing or an additional key fails as well as a wrong
    // value, while key order does not matter. The times are record_'s milliseconds written as UTC,
    // and the notes have lost their outer white space.
    const json expected{
        {"subject", "Annual review"},
        {"transcriptVtt", WebVTTFormatter::render(record_.cues(), 2.0)},
        {"startedAt", "2025-03-04T09:15:02.250Z"},
        {"endedAt", "2025-03-04T09:20:02.500Z"},
        {"consentConfirmed", true},
        {"adviserNotes", "- Call back on Friday"},
        {"groupId", secondClient},
        {"templateId", "tpl-annual-review"},
    };
    EXPECT_EQ(uploads[0]["payload"], expected);

    // Without a client the meeting goes to the Meetings Inbox, consent or not; empty ids
    // are left out.
    const auto inbox = upload(std::string(""), std::string(""), false);
    ASSERT_TRUE(std::holds_alternative<DesktopMeetingUploadResult>(inbox))
        << std::get<DesktopApiError>(inbox).message;
    const auto& filed = std::get<DesktopMeetingUploadResult>(inbox);
    EXPECT_FALSE(filed.promotedFileNoteId);
    EXPECT_EQ(filed.status, "UNALLOCATED");
    // The list now holds both uploads of this case; the last is the one without a client.
    const json inboxPayload = recordedUploads().back()["payload"];
    EXPECT_FALSE(inboxPayload.contains("groupId"));
    EXPECT_FALSE(inboxPayload.contains("templateId"));
    // Unlike the empty ids, a consent not given is still sent, as false.
    EXPECT_EQ(inboxPayload["consentConfirmed"], false);
}

TEST_F(DesktopApiTest, EachFailedUploadSaysWhy) {
    // The mode is the demo's "upload" switch value, and the message is text the error must
    // contain. The code is the answer's HTTP status, which is not always a failure: nonjson comes
    // with 200 and is an error because of its body.
    struct Case {
        const char* mode;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {"404", 404,
         "Quendra server needs the Phase 2 update deployed before 1-click upload is live. You "
         "can still use Copy All or Save .vtt / .md right now."},
        {"500", 500, "Meeting processing failed. Please try again."},
        // A maintenance page in front of the service: the page's own text is all there is.
        {"nonjson", 200, "Quendra is being updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setSwitch("upload", c.mode);
        const auto outcome = upload(std::nullopt, std::nullopt, true);
        ASSERT_TRUE(std::holds_alternative<DesktopApiError>(outcome));
        const auto& error = std::get<DesktopApiError>(outcome);
        EXPECT_EQ(error.domain, "Quendra");
        EXPECT_EQ(error.code, c.code);
        // Looked for inside the message rather than compared, since the error may say more around
        // it.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
    // Three modes must leave three records: fewer would mean an upload was refused before it was
    // sent, more that one was sent twice.
    EXPECT_EQ(recordedUploads().size(), cases.size()) << "every attempt reached the server";
}

}  // namespace
}  // namespace quendra
