// The demo's pages in the real browser engine with the client's real page bridge: what the
// bridge reads from them (sign-in store, client group, theme, bearer traffic) must be what
// the web application would give it. Needs a display (run under xvfb-run).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/browser/web_bridge_script.hpp"
#include "core/meeting/desktop_api_client.hpp"
#include "support/demo_server_process.hpp"
#include "support/http_client.hpp"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace quendra::test;
using quendra::WebBridgeScript;

// Both ids have to match what the demo serves: the first is the front row of its client list, the
// second is where the next-client button leads from the first.
constexpr const char* firstClient = "5f0c0001-1e2d-4c3b-8a59-000000000001";
constexpr const char* secondClient = "5f0c0002-1e2d-4c3b-8a59-000000000002";

// Gives text that the JSON parser can read for a missing value too: a null pointer, undefined, and
// a value with no JSON form such as a function come back as "null".
std::string jsonText(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value)) return "null";
    gchar* text = jsc_value_to_json(value, 0);
    std::string result = text ? text : "null";
    // The text belongs to the caller and comes from GLib's allocator, so it is copied into the
    // result and freed here.
    g_free(text);
    return result;
}

// Runs the main context until `done` holds or the time is up; false when it is up.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A steady tick, so that every wait re-checks its condition even when nothing happens.
    const guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Checked once before the loop, so a condition that already holds returns without running the
    // main context.
    bool met = done();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        // TRUE blocks until some source is dispatched. The 20 ms tick bounds that block; without
        // it a quiet page would keep the loop from reaching its deadline check.
        g_main_context_iteration(nullptr, TRUE);
        met = done();
    }
    // The tick's callback asks to continue for ever, so the source has to be removed whether the
    // condition was met or the time ran out.
    g_source_remove(tick);
    return met;
}

// One browser window as the client builds it: the two bridge scripts in the top frame, the
// relay and its message handler in the app's own script world, fresh website data. Every message the page posts is kept in order.
class BridgedPage {
public:
    // Keeps only a reference, so the server has to outlive the page.
    explicit BridgedPage(const DemoServerProcess& server) : server_(server) {
        // An ephemeral session keeps its website data in memory, so a sign-in or theme stored by
        // one page cannot leak into the next test's page.
        WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
        // The demo listens on loopback addresses, which a proxy taken from the environment could
        // not be relied on to reach.
        webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY,
                                                  nullptr);
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        // Built for each page because the application's URL depends on the running server.
        const WebBridgeScript::Configuration configuration{appHost, server.url(appHost, ""), ""};
        // The scripts are added before anything is loaded. This one runs at document start, ahead
        // of the page's own scripts; the main bridge below runs once the document has been parsed.
        addScript(content, WebBridgeScript::earlyBridgeSource(configuration),
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
        addScript(content, WebBridgeScript::bridgeSource(configuration),
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
        // Script worlds share a page's DOM but not its JavaScript globals, so the relay works
        // beside the page's scripts without them seeing its variables.
        const std::string world(WebBridgeScript::relayWorldName);
        addScript(content, WebBridgeScript::relaySource(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                  world.c_str());
        const std::string handler(WebBridgeScript::messageHandlerName);
        // The handler is registered in the relay's world and exists only there. In another world
        // the relay would find no handler to post to.
        webkit_user_content_manager_register_script_message_handler(content, handler.c_str(),
                                                                    world.c_str());
        // The signal's detail is the handler's name, which limits the callback to that handler.
        // The callback gets this object as a raw pointer, one reason why the class cannot be
        // copied.
        g_signal_connect(content, ("script-message-received::" + handler).c_str(),
                         G_CALLBACK(onMessage), this);
        // Both properties can be set only while the view is being constructed, so they are passed
        // to g_object_new.
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                             "user-content-manager", content, nullptr));
        // The view holds its own references by now; dropping these two leaves the view as their
        // owner.
        g_object_unref(content);
        g_object_unref(session);
        window_ = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window_, 900, 700);
        // A new widget carries a floating reference, which the window takes over here. The view
        // then lives as long as its window.
        gtk_window_set_child(window_, GTK_WIDGET(view_));
        gtk_window_present(window_);
    }

    // GTK itself holds a reference to a toplevel window, so it is ended by destroying it, not by
    // an unref. The view goes with it.
    ~BridgedPage() { gtk_window_destroy(window_); }
    BridgedPage(const BridgedPage&) = delete;
    BridgedPage& operator=(const BridgedPage&) = delete;

    // Returns before the page has loaded. Callers take mark() first and then wait for a snapshot
    // newer than that mark.
    void load(const std::string& path) {
        webkit_web_view_load_uri(view_, server_.url(appHost, path).c_str());
    }

    // The value of a script in the page, as JSON; a script error fails the test.
    json evaluate(const std::string& script) {
        // Carries the result from the asynchronous callback back to this call; done is set last,
        // after the text is complete.
        struct Pending {
            bool done = false;
            std::string text;
        } pending;
        // A null world name runs the script in the page's own world, where the globals of the page
        // and of the two bridge scripts are visible.
        webkit_web_view_evaluate_javascript(
            view_, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                             result, &error);
                // On an error the value is null, which jsonText turns into "null". The test is
                // marked as failed, but the wait still ends at once instead of running to its
                // timeout.
                if (error) {
                    ADD_FAILURE() << "script failed: " << error->message;
                    g_error_free(error);
                }
                pending->text = jsonText(value);
                if (value) g_object_unref(value);
                pending->done = true;
            },
            &pending);
        EXPECT_TRUE(runUntil([&] { return pending.done; })) << script;
        // Parses without exceptions: text that is not JSON, or the empty text left by a timeout,
        // gives a discarded value that is neither a string nor an object.
        return json::parse(pending.text, nullptr, false);
    }

    void click(const std::string& id) {
        // A missing element makes the script throw, which evaluate reports as a failure. The id is
        // pasted into the script unescaped, so it must not contain a quote.
        evaluate("document.getElementById('" + id + "').click(); true");
    }

    // The text of an element once `accept` takes it.
    std::string waitForText(const std::string& id,
                            const std::function<bool(const std::string&)>& accept) {
        // Lives outside the predicate so that the failure message can show what the element read
        // last.
        std::string text;
        const bool met = runUntil([&] {
            // Every check is a full script round trip, and evaluate runs the main context again
            // inside the outer wait. The outer deadline is therefore only looked at between
            // scripts.
            const json value = evaluate("(function () { const e = document.getElementById('" + id +
                                        "'); return e ? e.textContent : null; })()");
            // While the element does not exist, for instance during a navigation, accept is given
            // an empty string.
            text = value.is_string() ? value.get<std::string>() : "";
            return accept(text);
        });
        EXPECT_TRUE(met) << id << " still reads: " << text;
        return text;
    }

    // A position in the message list, to be taken before the action under test. With three
    // messages recorded it returns 3, and a search from there starts at the fourth. Positions stay
    // valid because messages are only appended.
    std::size_t mark() const { return messages_.size(); }

    // The first message since `from` of that type for which `accept` holds.
    std::optional<json> waitForMessage(
        const std::string& type, std::size_t from,
        const std::function<bool(const json&)>& accept = [](const json&) { return true; }) {
        std::optional<json> found;
        // The outcome is not checked here: after a timeout the optional is simply empty, and the
        // caller has to assert on it.
        runUntil([&] {
            // Starts again at the mark on every pass, so a message that arrived before the call is
            // found as well.
            for (std::size_t i = from; i < messages_.size(); ++i) {
                if (textField(messages_[i], "type") == type && accept(messages_[i])) {
                    // A copy, so the result does not depend on the vector, which may reallocate as
                    // more messages arrive.
                    found = messages_[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Counts what has arrived so far and does not wait. It proves an absence only after a later
    // event has been waited for.
    std::size_t count(const std::string& type, std::size_t from = 0) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < messages_.size(); ++i) {
            if (textField(messages_[i], "type") == type) ++n;
        }
        return n;
    }

    // A sign-in snapshot on `path` in the given state.
    std::optional<json> waitForAuthState(const std::string& path, bool authenticated,
                                         std::size_t from) {
        // The default for a missing isAuthenticated is the opposite of what is wanted, so a
        // snapshot without the field does not match: waiting for false, it reads as true.
        return waitForMessage("authState", from, [&](const json& message) {
            return message.value("path", "") == path &&
                   message.value("isAuthenticated", !authenticated) == authenticated;
        });
    }

    // Signs in the way Quick Sign-In does: the bridge fills the login form and submits it.
    void signInWithFill(const std::string& password = QUENDRA_DEMO_ADVISER_PASSWORD) {
        // One mark serves both waits below, since the path and the state tell the login snapshot
        // from the dashboard one. The assertions here leave only this helper, not the test that
        // called it.
        const auto from = mark();
        load("/login");
        // The bridge has to have reported the login page before the fill, or there might be no
        // form or bridge to act on.
        ASSERT_TRUE(waitForAuthState("/login", false, from));
        const json filled =
            evaluate(WebBridgeScript::fillLoginCall("adviser@quendra.test", password));
        ASSERT_EQ(filled.value("ok", false), true) << filled.dump();
        ASSERT_TRUE(waitForAuthState("/dashboard", true, from)) << "not signed in";
    }

    // The bridge's API transport, as native code calls it; the "apiResponse" it posts.
    std::optional<json> apiRequest(const std::string& requestId, const std::string& path,
                                   const std::string& method = "GET",
                                   std::optional<std::string> body = std::nullopt) {
        const auto from = mark();
        // The call is built as script text and may be absent, which is reported as a failure.
        const auto call = WebBridgeScript::apiRequestCall(requestId, method, path, body);
        EXPECT_TRUE(call.has_value());
        // The text is joined directly to "true", so it has to end its own statement. The plain
        // value keeps the script's result independent of what the call returns.
        evaluate(*call + " true");
        // The answer comes as a message, not as the script's value. Matching the request id keeps
        // a late answer to another request from being taken for this one.
        return waitForMessage("apiResponse", from, [&](const json& message) {
            return message.value("requestId", "") == requestId;
        });
    }

private:
    // Without a world the script goes into the page's own. The null lists mean that no URL is
    // singled out or left out.
    static void addScript(WebKitUserContentManager* content, const std::string& source,
                          WebKitUserScriptInjectionTime time, const char* world = nullptr) {
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source.c_str(),
                                                     WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, time,
                                                     world, nullptr, nullptr)
                  : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           time, nullptr, nullptr);
        // The manager takes its own reference, so the local one is released right after.
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    // The relay hands on each message inside an envelope with the page's origin.
    static void onMessage(WebKitUserContentManager*, JSCValue* value, gpointer self) {
        // Runs inside a signal callback from C, so parsing must not throw. A malformed envelope is
        // recorded as a null message and still takes its place in the order.
        const json envelope = json::parse(jsonText(value), nullptr, false);
        static_cast<BridgedPage*>(self)->messages_.push_back(
            envelope.is_object() ? envelope.value("message", json()) : json());
    }

    const DemoServerProcess& server_;
    WebKitWebView* view_ = nullptr;
    GtkWindow* window_ = nullptr;
    std::vector<json> messages_;
};

// The server is shared by the whole suite and its tokens outlive a single test. Each test
// therefore opens its own page and signs in again before it relies on a token.
class DemoPagesInWebKit : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // GTK has to be initialised before the first widget, and every BridgedPage creates one.
        gtk_init();
        server_ = new DemoServerProcess();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Asks the server rather than the page, which makes it an independent check on what the page
    // stored. It is the latest token of the whole server, so read it right after the sign-in or
    // refresh concerned.
    std::string lastIssuedToken() {
        const auto answer =
            json::parse(http_.fetch(server_->url(appHost, "/__demo/last-token")).body);
        return answer["token"].is_string() ? answer["token"].get<std::string>() : "";
    }

    // Goes through a separate HTTP client, so the answer depends on the token alone and not on the
    // page or the bridge.
    guint meStatus(const std::string& token) {
        return http_
            .fetch(server_->url(appHost, "/api/auth/me"), "GET",
                   {{"Authorization", "Bearer " + token}})
            .status;
    }

    static DemoServerProcess* server_;
    HttpClient http_;
};

DemoServerProcess* DemoPagesInWebKit::server_ = nullptr;

TEST_F(DemoPagesInWebKit, QuickSignInFillSignsTheAdviserInAndThePageReportsThem) {
    ASSERT_GT(server_->port(), 0);
    BridgedPage page(*server_);
    // Taken before the sign-in, so the count at the end covers the fill and the submission too.
    const auto before = page.mark();
    page.signInWithFill();

    // The helper has already waited for this snapshot; searching again from the older mark finds
    // the recorded one without a new wait.
    const auto snapshot = page.waitForAuthState("/dashboard", true, before);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)["userName"], "Sam Lind");
    EXPECT_EQ((*snapshot)["userEmail"], "adviser@quendra.test");
    EXPECT_TRUE((*snapshot)["logoutReason"].is_null());
    EXPECT_EQ((*snapshot)["isDark"], false);
    // The page keeps the token the server issued, where the bridge reads it.
    const json stored = page.evaluate("JSON.parse(localStorage.getItem('auth-storage')).state");
    EXPECT_EQ(stored["accessToken"], lastIssuedToken());
    EXPECT_EQ(stored["isAuthenticated"], true);
    // A programmatic fill is not a login typed by hand.
    EXPECT_EQ(page.count("loginFormSubmitted", before), 0u);
}

TEST_F(DemoPagesInWebKit, ALoginTypedByHandIsCapturedAndAWrongPasswordIsRefused) {
    BridgedPage page(*server_);
    const auto before = page.mark();
    page.load("/login");
    ASSERT_TRUE(page.waitForAuthState("/login", false, before));
    const json probe = page.evaluate("window.__qdDesktopFindLoginInputs()");
    // A braced list of pairs that each start with a string becomes a JSON object, so this compares
    // three named fields.
    EXPECT_EQ(probe, json({{"hasEmail", true}, {"hasPassword", true}, {"hasSubmit", true}}));

    // The values are set without input events, so the bridge has to read the fields when the form
    // is submitted. The e-mail is expected without its surrounding spaces, the password exactly as
    // typed.
    page.evaluate(
        "document.getElementById('login-email').value = '  adviser@quendra.test ';"
        "document.getElementById('login-password').value = 'not the password';"
        "document.getElementById('login-submit').click(); true");
    const auto submitted = page.waitForMessage("loginFormSubmitted", before);
    ASSERT_TRUE(submitted);
    EXPECT_EQ((*submitted)["email"], "adviser@quendra.test");
    EXPECT_EQ((*submitted)["password"], "not the password");
    page.waitForText("login-error", [](const std::string& text) {
        return text == "Incorrect e-mail or password.";
    });
    // A refusal must not navigate: the error is shown on the same login page.
    EXPECT_EQ(page.evaluate("location.pathname"), "/login");
}

TEST_F(DemoPagesInWebKit, PageTrafficHandsTheBridgeTheTokenAndARefreshKeepsItCurrent) {
    BridgedPage page(*server_);
    page.signInWithFill();
    // The dashboard's own first call hands the bridge the token.
    ASSERT_TRUE(page.waitForMessage("authTokenReady", 0));

    // The buttons write to the same element, so they are clicked one at a time. The expected texts
    // differ, so a result left by the previous button cannot end the next wait.
    const struct {
        const char* button;
        const char* result;
    } calls[] = {
        {"xhr-button", "xhr: 200"},
        {"fetch-button", "fetch: 200"},
        {"fetch-headers-button", "fetch-headers: 200"},
    };
    for (const auto& call : calls) {
        page.click(call.button);
        page.waitForText("api-result",
                         [&](const std::string& text) { return text == call.result; });
    }
    EXPECT_EQ(page.count("authTokenReady"), 1u) << "a held token is announced once";

    const auto first = page.apiRequest("first", "/api/auth/me");
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["status"], 200);
    EXPECT_EQ((*first)["body"]["data"]["email"], "adviser@quendra.test");

    // After the refresh the old token is refused by the server, so only a bridge that took
    // the new one from the event still gets through.
    const std::string oldToken = lastIssuedToken();
    // The old token is read before this click and the new one only after the page reports the
    // result; either read on the other side would compare a token with itself.
    page.click("refresh-token-button");
    page.waitForText("api-result", [](const std::string& text) { return text == "refresh: 200"; });
    const std::string newToken = lastIssuedToken();
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(meStatus(oldToken), SOUP_STATUS_UNAUTHORIZED);
    const auto refreshed = page.apiRequest("after-refresh", "/api/auth/me");
    ASSERT_TRUE(refreshed);
    EXPECT_EQ((*refreshed)["status"], 200);

    // A token the server never issued is answered 401, which drops it from the bridge.
    page.click("wrong-token-button");
    page.waitForText("api-result",
                     [](const std::string& text) { return text == "wrong-token: 401"; });
    // Kept to the end of the test, because from here on the bridge has no working token.
    const auto refused = page.apiRequest("wrong", "/api/auth/me");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["status"], 401);
    EXPECT_EQ((*refused)["ok"], false);
}

TEST_F(DemoPagesInWebKit, ClientPagesAndTheThemeReachTheSnapshot) {
    BridgedPage page(*server_);
    page.signInWithFill();
    // The mark is renewed before every step, otherwise an earlier snapshot could satisfy a later
    // wait.
    auto from = page.mark();
    const std::string overview = std::string("/client/") + firstClient + "/overview";
    page.load(overview);
    const auto onClient = page.waitForAuthState(overview, true, from);
    ASSERT_TRUE(onClient);
    EXPECT_EQ((*onClient)["storedClientGroupId"], firstClient);

    // An in-page route change, as the web application makes them.
    from = page.mark();
    page.click("next-client-button");
    const std::string next = std::string("/client/") + secondClient + "/overview";
    const auto moved = page.waitForAuthState(next, true, from);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["storedClientGroupId"], secondClient);

    from = page.mark();
    // No new document is loaded, so the bridge must send a new snapshot for the toggle itself. A
    // snapshot without isDark counts as light and does not match.
    page.click("theme-toggle");
    EXPECT_TRUE(page.waitForMessage(
        "authState", from, [](const json& message) { return message.value("isDark", false); }));
    // The client group is only reported on client routes.
    from = page.mark();
    page.load("/dashboard");
    const auto dashboard = page.waitForAuthState("/dashboard", true, from);
    ASSERT_TRUE(dashboard);
    EXPECT_TRUE((*dashboard)["storedClientGroupId"].is_null());
    EXPECT_EQ((*dashboard)["isDark"], true) << "the theme is kept across pages";
}

TEST_F(DemoPagesInWebKit, SigningOutReportsTheReasonAndEndsTheSession) {
    const struct {
        const char* button;
        const char* reason;
    } cases[] = {
        {"sign-out-button", "manual"},
        {"sign-out-expired-button", "session_expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new page for each reason brings fresh website data, so the second case cannot inherit
        // the first one's logout reason.
        BridgedPage page(*server_);
        page.signInWithFill();
        const std::string token = lastIssuedToken();
        const auto from = page.mark();
        page.click(c.button);
        const auto signedOut = page.waitForAuthState("/login", false, from);
        ASSERT_TRUE(signedOut);
        EXPECT_EQ((*signedOut)["logoutReason"], c.reason);
        EXPECT_TRUE((*signedOut)["userEmail"].is_null());
        // The sign-out has to reach the server: clearing only the page's own store would leave
        // this token working.
        EXPECT_EQ(meStatus(token), SOUP_STATUS_UNAUTHORIZED);
    }
}

TEST_F(DemoPagesInWebKit, ATokenTheServerNoLongerAcceptsEndsTheSessionOnTheNextPage) {
    BridgedPage page(*server_);
    page.signInWithFill();
    // Done behind the page's back: the page still stores the token and can learn of the refusal
    // only when it next asks the server.
    http_.fetch(server_->url(appHost, "/__demo/expire-tokens"), "POST");
    const auto from = page.mark();
    page.load("/meetings");
    const auto signedOut = page.waitForAuthState("/login", false, from);
    ASSERT_TRUE(signedOut);
    EXPECT_EQ((*signedOut)["logoutReason"], "session_expired");
}

TEST_F(DemoPagesInWebKit, MeetingLookupsAndUploadsWorkThroughThePage) {
    BridgedPage page(*server_);
    page.signInWithFill();
    // Native requests go out with the token the bridge holds, so the first one waits until the
    // bridge has announced it.
    ASSERT_TRUE(page.waitForMessage("authTokenReady", 0));

    const auto clients = page.apiRequest("clients", "/api/clients/getAllClients");
    ASSERT_TRUE(clients);
    EXPECT_EQ((*clients)["status"], 200);
    // The page keeps ids and names only: no embedded image crosses to native code.
    EXPECT_EQ(clients->dump().find("data:image"), std::string::npos);
    // The server's own answer is over 2,000,000 bytes, so a size below 40,000 shows that the page
    // cut it down before posting it.
    EXPECT_LT(clients->dump().size(), 40'000u);
    const auto groups = quendra::DesktopApiClient::parseClientGroups(true, (*clients)["body"]);
    ASSERT_GT(groups.size(), 400u);
    EXPECT_EQ(groups.front().id, firstClient);

    const auto templates = page.apiRequest("templates", "/api/file-note-templates");
    ASSERT_TRUE(templates);
    EXPECT_EQ(quendra::DesktopApiClient::parseFileNoteTemplates(true, (*templates)["body"]).size(),
              4u);

    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1741079702));
    const quendra::MeetingSessionRecord record(
        quendra::Uuid::random(), "Review", quendra::MeetingCaptureMode::onlineMeeting, start,
        start + std::chrono::minutes(5), "- Call back on Friday",
        {quendra::TranscriptCue(quendra::Uuid::random(), quendra::MeetingSpeaker::client, 1, 2,
                                "Hello")});
    // std::get throws when no body could be made, which fails the test here instead of sending
    // something else.
    const auto body = std::get<std::string>(quendra::DesktopApiClient::makeUploadBody(
        record, std::string(secondClient), "tpl-annual-review", true));
    const auto uploaded =
        page.apiRequest("upload", "/api/meeting-artifacts/desktop-upload", "POST", body);
    ASSERT_TRUE(uploaded);
    const auto outcome = quendra::DesktopApiClient::interpretUploadResponse(
        (*uploaded)["ok"], (*uploaded)["status"], (*uploaded)["body"], std::nullopt);
    ASSERT_TRUE(std::holds_alternative<quendra::DesktopMeetingUploadResult>(outcome));
    const auto& result = std::get<quendra::DesktopMeetingUploadResult>(outcome);
    EXPECT_EQ(result.groupId, secondClient);
    // The list marker is removed: the note "- Call back on Friday" yields "Call back on Friday".
    EXPECT_EQ(result.commitments, std::vector<std::string>{"Call back on Friday"});

    const auto uploads =
        json::parse(http_.fetch(server_->url(appHost, "/__demo/uploads")).body)["uploads"];
    ASSERT_FALSE(uploads.empty());
    // The suite shares one server, so the latest upload is the one to look at. Comparing parsed
    // values leaves key order and spacing out of it.
    EXPECT_EQ(uploads.back()["payload"], json::parse(body));
}

}  // namespace
