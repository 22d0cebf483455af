// The demo server as the client and the end-to-end tests meet it: the real binary on a
// free port, asked over HTTP on each of its three loopback addresses.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sodium.h>
#include <nlohmann/json.hpp>

#include "core/configuration/app_config.hpp"
#include "core/meeting/desktop_api_client.hpp"
#include "core/updates/update_policy.hpp"
#include "support/demo_server_process.hpp"
#include "support/http_client.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using namespace quendra::test;

using Connection = std::unique_ptr<GSocketConnection, decltype(&g_object_unref)>;

// Sends a request line exactly as written (an HTTP client would normalise the path).
Connection sendRawRequest(int port, const std::string& target) {
    GSocketClient* client = g_socket_client_new();
    GError* error = nullptr;
    // The smart pointer releases the connection on every path, and a null one is never passed to
    // the deleter.
    Connection connection(g_socket_client_connect_to_host(
                              client, appHost, static_cast<guint16>(port), nullptr, &error),
                          g_object_unref);
    g_object_unref(client);
    // A failed connection sets the error, so its message can be read here. The caller gets the
    // null pointer and has to check it.
    if (!connection) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return connection;
    }
    // Asking the server to close the connection is what lets rawRequest read to the end of the
    // stream without parsing a length.
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: " + appHost + "\r\nConnection: close\r\n\r\n";
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection.get())),
                              request.data(), request.size(), nullptr, nullptr, nullptr);
    // Handed back without reading anything, so a caller can also keep a response pending on
    // purpose, as the shutdown test does.
    return connection;
}

// The whole answer to a raw request, status line included.
std::string rawRequest(int port, const std::string& target) {
    const auto connection = sendRawRequest(port, target);
    std::string answer;
    // After a failed connection the answer is empty, which no status-line check accepts.
    if (!connection) return answer;
    GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
    char buffer[4096];
    // Zero means the server closed the stream and a negative count means a read error. Both end
    // the loop, and what has arrived so far is returned.
    for (gssize n; (n = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// Signs in through the API as the login page does.
Response postSignIn(HttpClient& http, const DemoServerProcess& server, const std::string& email,
                    const std::string& password) {
    // Serialising through the JSON library escapes quotes and backslashes, so a password may
    // contain them. The whole response is returned because several tests are about refusals.
    const json body = {{"email", email}, {"password", password}};
    return http.fetch(server.url(appHost, "/api/auth/login"), "POST",
                      {{"Content-Type", "application/json"}}, body.dump());
}

// The test adviser's token, or "" when the sign-in is refused.
std::string signIn(HttpClient& http, const DemoServerProcess& server,
                   const std::string& password = QUENDRA_DEMO_ADVISER_PASSWORD) {
    // Parsed without exceptions, since the answer may be something other than JSON; that case and
    // a refusal both end as an empty token.
    const auto answer = json::parse(postSignIn(http, server, "adviser@quendra.test", password).body,
                                    nullptr, false);
    if (!answer.is_object() || answer.value("success", false) != true) return "";
    return answer["data"]["accessToken"].get<std::string>();
}

// Takes the token as it is, so tests can also build headers with a damaged or empty one.
std::map<std::string, std::string> bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

// A body that is not JSON gives a discarded value instead of an exception; is_object() and
// is_discarded() tell the cases apart.
json jsonOf(const Response& response) {
    return json::parse(response.body, nullptr, false);
}

// An answer as the page's transport hands it to native code: the body only when it is a
// JSON object, the raw text as the message when it is not JSON at all.
struct TransportAnswer {
    // Follows the HTTP status alone. A maintenance page sent with 200 is ok here and yet has no
    // body, a combination the client has to treat as an error.
    bool ok;
    int status;
    std::optional<json> body;
    std::optional<std::string> message;
};

TransportAnswer transportAnswer(const Response& response) {
    const json parsed = jsonOf(response);
    TransportAnswer answer{response.status >= 200 && response.status < 300,
                           static_cast<int>(response.status), std::nullopt, std::nullopt};
    // Three outcomes: an object fills body, text that is not JSON fills message, and JSON of
    // another kind, such as an array, fills neither.
    if (parsed.is_object()) answer.body = parsed;
    if (parsed.is_discarded()) answer.message = response.body;
    return answer;
}

// Builds the id the demo gives to a numbered client: 60 is 3c in hexadecimal, which gives
// 5f0c003c-1e2d-4c3b-8a59-00000000003c. That is 36 characters and a terminator, within the buffer;
// numbers above ffff would widen the first group.
std::string clientGroupId(int number) {
    char id[40];
    std::snprintf(id, sizeof id, "5f0c%04x-1e2d-4c3b-8a59-%012x", number, number);
    return id;
}

// Only the title and the notes vary. The two transcript cues are fixed, and a test below relies on
// their number in the server's summary. The ids are random, so two records are never the same
// meeting.
quendra::MeetingSessionRecord meetingRecord(std::string title, std::string notes) {
    using quendra::MeetingSpeaker;
    using quendra::TranscriptCue;
    using quendra::Uuid;
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1741079702));
    return quendra::MeetingSessionRecord(
        Uuid::random(), std::move(title), quendra::MeetingCaptureMode::inPerson, start,
        start + std::chrono::minutes(25), std::move(notes),
        {TranscriptCue(Uuid::random(), MeetingSpeaker::adviser, 0.5, 3.0, "Shall we begin?"),
         TranscriptCue(Uuid::random(), MeetingSpeaker::client, 3.5, 7.0, "Yes, the pension.")});
}

// One server process serves the whole suite, which avoids a start for every test. Issued tokens
// are not reset between tests, so a test that needs one signs in itself.
class DemoServerTest : public testing::Test {
protected:
    // Each case starts from the switches' defaults and no recorded uploads.
    void SetUp() override {
        // The reset goes over HTTP because the server is a separate process whose state the test
        // cannot reach in any other way.
        http_.fetch(server_->url(appHost, "/__demo/switch/reset"), "POST");
        // Tests that check the exact number of recorded uploads, or index into the list, depend on
        // this.
        http_.fetch(server_->url(appHost, "/__demo/uploads"), "DELETE");
    }

    // Runs before the first SetUp, which already sends requests to the server.
    static void SetUpTestSuite() { server_ = new DemoServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static DemoServerProcess* server_;
    HttpClient http_;
};

DemoServerProcess* DemoServerTest::server_ = nullptr;

TEST_F(DemoServerTest, AnnouncesOneOriginPerSiteOnOnePort) {
    ASSERT_GT(server_->port(), 0) << server_->firstLine();
    // The start line names the application, the identity provider and the foreign site in this
    // order, separated by single spaces. The comparison is exact, so a change of wording fails
    // here.
    EXPECT_EQ(server_->firstLine(), "listening on " + server_->url(appHost, "") + " " +
                                        server_->url(idpHost, "") + " " +
                                        server_->url(foreignHost, ""));
}

TEST_F(DemoServerTest, EachAddressServesItsOwnSite) {
    struct Case {
        const char* host;
        const char* path;
        const char* expectedText;
        const char* contentType;
    };
    // The start path gives a different page on each address, while the static files are expected
    // on the other two hosts as well.
    const Case cases[] = {
        {appHost, "/", "<title>Quendra demo</title>", "text/html; charset=utf-8"},
        {idpHost, "/", "<title>Demo identity provider</title>", "text/html; charset=utf-8"},
        {foreignHost, "/", "<title>A foreign site</title>", "text/html; charset=utf-8"},
        {foreignHost, "/embed.html", "id=\"embed-step\"", "text/html; charset=utf-8"},
        {idpHost, "/static/demo.css", ":root.dark", "text/css; charset=utf-8"},
        {foreignHost, "/static/demo.js", "demo-theme", "text/javascript; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + c.path);
        const auto response = http_.fetch(server_->url(c.host, c.path));
        EXPECT_EQ(response.status, SOUP_STATUS_OK);
        EXPECT_NE(response.body.find(c.expectedText), std::string::npos);
        EXPECT_EQ(response.header("Content-Type"), c.contentType);
        // Pages hold placeholders in double braces that the server replaces with its addresses;
        // one left over would become a broken link.
        EXPECT_EQ(response.body.find("{{"), std::string::npos) << "an origin was left unexpanded";
    }
}

TEST_F(DemoServerTest, PagesNameTheOtherSitesOnTheServersPort) {
    const auto start = http_.fetch(server_->url(appHost, "/")).body;
    EXPECT_NE(start.find("href=\"" + server_->url(foreignHost, "/") + "\""), std::string::npos);
    // The return address is expected unescaped in the query: the provider's address up to
    // "return=", followed directly by the application's start address.
    EXPECT_NE(start.find(server_->url(idpHost, "/?return=") + server_->url(appHost, "/")),
              std::string::npos);
    const auto frame = http_.fetch(server_->url(appHost, "/pages/frame.html")).body;
    EXPECT_NE(frame.find("src=\"" + server_->url(foreignHost, "/embed.html") + "\""),
              std::string::npos);
}

TEST_F(DemoServerTest, ServerRedirectGoesToTheForeignSite) {
    const auto response = http_.fetch(server_->url(appHost, "/redirect-to-foreign"));
    // The 302 itself is what gets checked here, so this client must not follow redirects on its
    // own.
    EXPECT_EQ(response.status, SOUP_STATUS_FOUND);
    // The target is on another host, so the location has to be an absolute URL with the server's
    // port.
    EXPECT_EQ(response.header("Location"),
              server_->url(foreignHost, "/landed.html?via=server-redirect"));
}

TEST_F(DemoServerTest, DownloadsCarryTheTypeOrDispositionThatMakesThemDownloads) {
    // Plain text is something a browser would display; here the attachment disposition is what
    // makes it a download.
    const auto attachment = http_.fetch(server_->url(appHost, "/download/statement"));
    EXPECT_EQ(attachment.status, SOUP_STATUS_OK);
    EXPECT_EQ(attachment.header("Content-Disposition"), "attachment; filename=\"statement.txt\"");
    EXPECT_EQ(attachment.header("Content-Type"), "text/plain; charset=utf-8");

    const auto csv = http_.fetch(server_->url(appHost, "/export/clients"));
    // The reverse case: there is no disposition, so the type is all a client has to go by. The
    // inline variant below differs by its charset parameter.
    EXPECT_EQ(csv.header("Content-Type"), "text/csv");
    EXPECT_TRUE(csv.body.starts_with("Client,Adviser,Next review\r\n"));
    EXPECT_EQ(csv.header("Content-Disposition"), "");
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/export/clients-inline")).header("Content-Type"),
              "text/csv; charset=utf-8");

    const auto docx = http_.fetch(server_->url(appHost, "/files/report.docx"));
    EXPECT_EQ(docx.header("Content-Type"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // A .docx file is a zip archive, and such an archive starts with the letters PK.
    EXPECT_TRUE(docx.body.starts_with("PK")) << "not a zip container";
}

TEST_F(DemoServerTest, SlowPageAnnouncesItsLengthAndArrivesWhole) {
    const auto response = http_.fetch(server_->url(appHost, "/slow"));
    EXPECT_EQ(response.status, SOUP_STATUS_OK);
    // The length is announced before the slow body has gone out, so it must agree with what
    // finally arrives. The closing tag checked below shows that the end was not cut off.
    EXPECT_EQ(response.header("Content-Length"), std::to_string(response.body.size()));
    EXPECT_NE(response.body.find("The whole page has arrived."), std::string::npos);
    EXPECT_TRUE(response.body.ends_with("</html>\n"));
}

TEST_F(DemoServerTest, UnknownPathsAndOtherSitesRoutesAreNotFound) {
    // An unknown path comes first; the requests after it use paths that exist, but each on a
    // different site.
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/no/such/page")).status, SOUP_STATUS_NOT_FOUND);
    // Routes and pages belong to one site only.
    EXPECT_EQ(http_.fetch(server_->url(foreignHost, "/redirect-to-foreign")).status,
              SOUP_STATUS_NOT_FOUND);
    EXPECT_EQ(http_.fetch(server_->url(idpHost, "/pages/second.html")).status,
              SOUP_STATUS_NOT_FOUND);
    // The same path is served with 200 on the foreign host, so this 404 is about the host and not
    // about a missing file.
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/embed.html")).status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(DemoServerTest, PagesAreOnlyRead) {
    // The path exists, so the answer has to be 405 and not 404. The Allow header names the methods
    // that would work.
    const auto response = http_.fetch(server_->url(appHost, "/pages/second.html"), "POST", {}, "x");
    EXPECT_EQ(response.status, SOUP_STATUS_METHOD_NOT_ALLOWED);
    EXPECT_EQ(response.header("Allow"), "GET, HEAD");
}

TEST_F(DemoServerTest, PathTraversalNeverLeavesTheSiteFolder) {
    // Markers of files outside the pages: the system's password file and the demo's own
    // build file, which sits right beside the pages' folder.
    const char* outsideMarkers[] = {"root:", "quendra-demo-server"};
    // The same climb is written in several ways: plain dots, percent-encoded dots (%2e), encoded
    // slashes (%2f), a double slash, backslashes and their encoding (%5c). For example
    // "/static/..%2f..%2fCMakeLists.txt" decodes to "/static/../../CMakeLists.txt".
    const char* targets[] = {
        "/../../etc/passwd",
        "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
        "/..%2f..%2f..%2fetc%2fpasswd",
        "//etc/passwd",
        "/../CMakeLists.txt",
        "/static/../../CMakeLists.txt",
        "/static/%2e%2e/%2e%2e/CMakeLists.txt",
        "/static/..%2f..%2fCMakeLists.txt",
        "/..\\..\\CMakeLists.txt",
        "/%2e%2e%5c%2e%2e%5cCMakeLists.txt",
        "/static/.%2e/CMakeLists.txt",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        // Sent through a raw socket, because an HTTP client would resolve the dots itself and the
        // server would never see them.
        const auto answer = rawRequest(server_->port(), target);
        // Makes sure that there was an answer at all. An empty one, from a failed connection or a
        // crashed server, would otherwise pass the checks below.
        ASSERT_TRUE(answer.starts_with("HTTP/1.1 ")) << answer;
        // The kind of refusal is left open. The search for markers covers the whole answer, so an
        // error page must not quote such a file either.
        EXPECT_FALSE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
        for (const char* marker : outsideMarkers) {
            EXPECT_EQ(answer.find(marker), std::string::npos) << marker;
        }
    }
    // The same file reached inside the folder is served.
    EXPECT_TRUE(
        rawRequest(server_->port(), "/pages/../static/demo.css").starts_with("HTTP/1.1 200"));
}

TEST_F(DemoServerTest, LogsEachRequestWithoutSecrets) {
    // The three requests differ in host, path or query, so their log entries can be told apart
    // from those of other tests on the same server.
    http_.fetch(server_->url(idpHost, "/?autoclose=2000"), "GET",
                {{"Referer", "http://127.0.0.1/"}});
    http_.fetch(server_->url(appHost, "/log-check/bearer"), "POST",
                {{"Authorization", "Bearer tok-3f9a-secret"}}, "hello world");
    http_.fetch(server_->url(foreignHost, "/log-check/bare"), "GET",
                {{"Authorization", "bare-secret-value"}, {"Cookie", "session=cookie-secret"}});

    // Searched by host and query, since other tests also ask for the path "/". When nothing
    // matches, the null value fails the assertion below, which then prints the log. Inside this
    // test the name hides the signIn helper.
    const auto signIn = [&] {
        for (const auto& entry : server_->logEntries()) {
            if (textField(entry, "host") == idpHost &&
                textField(entry, "query") == "autoclose=2000")
                return entry;
        }
        return json();
    }();
    ASSERT_TRUE(signIn.is_object()) << server_->logText();
    EXPECT_EQ(signIn["method"], "GET");
    EXPECT_EQ(signIn["headers"]["Referer"], "http://127.0.0.1/");
    EXPECT_TRUE(signIn["authorization"].is_null());
    EXPECT_TRUE(signIn["time"].is_string());

    const auto bearer = server_->logEntryFor("/log-check/bearer");
    ASSERT_TRUE(bearer.has_value());
    EXPECT_EQ((*bearer)["host"], appHost);
    EXPECT_EQ((*bearer)["method"], "POST");
    // "hello world" is 11 bytes long: the size is logged in place of the content.
    EXPECT_EQ((*bearer)["bodySize"], 11);
    // Only the scheme of the header is kept. The next request's header has no scheme, so naming
    // its first word would give the secret away; it is logged as "present".
    EXPECT_EQ((*bearer)["authorization"], "Bearer");
    EXPECT_TRUE((*bearer)["query"].is_null());

    const auto bare = server_->logEntryFor("/log-check/bare");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ((*bare)["host"], foreignHost);
    EXPECT_EQ((*bare)["authorization"], "present");
    EXPECT_EQ((*bare)["hasCookie"], true);

    // Searches the raw text of the whole log and not single fields, so a secret written in an
    // unexpected place is caught as well.
    const auto text = server_->logText();
    for (const char* secret : {"tok-3f9a-secret", "bare-secret-value", "cookie-secret"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // Every entry has to be a JSON object, including those written for earlier tests.
    for (const auto& entry : server_->logEntries()) EXPECT_TRUE(entry.is_object());
}

TEST_F(DemoServerTest, RefusedRequestsAreLoggedToo) {
    // The request is made to be refused. Its path carries a distinctive word that can be looked
    // for afterwards.
    rawRequest(server_->port(), "/..%2f..%2flog-check-refused");
    const auto entries = server_->logEntries();
    // Looks for part of the path, so the test does not depend on whether the log keeps the encoded
    // or the decoded form.
    const bool logged = std::any_of(entries.begin(), entries.end(), [](const json& entry) {
        return textField(entry, "path").find("log-check-refused") != std::string::npos;
    });
    EXPECT_TRUE(logged) << server_->logText();
}

TEST_F(DemoServerTest, TheAdviserSignsInAndTheApiAcceptsOnlyIssuedTokens) {
    // Spaces around the address and its letter case do not matter for signing in; the answer
    // carries the address in its plain form.
    const auto signedIn =
        postSignIn(http_, *server_, "  Adviser@Quendra.TEST ", QUENDRA_DEMO_ADVISER_PASSWORD);
    ASSERT_EQ(signedIn.status, SOUP_STATUS_OK) << signedIn.body;
    const auto answer = jsonOf(signedIn);
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["data"]["user"],
              json({{"name", "Sam Lind"}, {"email", "adviser@quendra.test"}}));
    const std::string token = answer["data"]["accessToken"];
    // This route is how the browser tests learn which token to expect, so it has to agree with the
    // token that was just handed out.
    EXPECT_EQ(jsonOf(http_.fetch(server_->url(appHost, "/__demo/last-token")))["token"], token);

    const auto me = http_.fetch(server_->url(appHost, "/api/auth/me"), "GET", bearer(token));
    EXPECT_EQ(me.status, SOUP_STATUS_OK);
    EXPECT_EQ(jsonOf(me)["data"]["email"], "adviser@quendra.test");
    // The scheme in lower case, a second space before the token and one after it are all accepted.
    EXPECT_EQ(http_
                  .fetch(server_->url(appHost, "/api/auth/me"), "GET",
                         {{"Authorization", "bearer  " + token + " "}})
                  .status,
              SOUP_STATUS_OK);

    // Near misses: no header, a token one character longer, one without its first character, the
    // token without a scheme, with another scheme, and a scheme without a token.
    const std::map<std::string, std::string> refused[] = {
        {},
        bearer(token + "x"),
        bearer(token.substr(1)),
        {{"Authorization", token}},
        {{"Authorization", "Basic " + token}},
        bearer(""),
    };
    for (const auto& headers : refused) {
        const auto response = http_.fetch(server_->url(appHost, "/api/auth/me"), "GET", headers);
        EXPECT_EQ(response.status, SOUP_STATUS_UNAUTHORIZED);
        EXPECT_EQ(jsonOf(response)["success"], false);
    }
}

TEST_F(DemoServerTest, WrongCredentialsAreRefusedWithoutIssuingAToken) {
    // A valid token is issued first, so the last line can show that none of the refused attempts
    // has replaced it.
    const std::string issued = signIn(http_, *server_);
    ASSERT_FALSE(issued.empty());
    struct Case {
        std::string email;
        std::string password;
    };
    const std::string password = QUENDRA_DEMO_ADVISER_PASSWORD;
    // One character more and one character less would each slip past a comparison that looks only
    // at a common prefix.
    const Case cases[] = {
        {"adviser@quendra.test", password + "x"},
        {"adviser@quendra.test", password.substr(0, password.size() - 1)},
        {"adviser@quendra.test", ""},
        {"other@quendra.test", password},
        {"", password},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.password);
        const auto response = postSignIn(http_, *server_, c.email, c.password);
        EXPECT_EQ(response.status, SOUP_STATUS_UNAUTHORIZED);
        // An unknown address and a wrong password get the same message, so the answer does not
        // tell which of the two was wrong.
        EXPECT_EQ(jsonOf(response)["message"], "Incorrect e-mail or password.");
    }
    // A body that cannot be read as a sign-in is a bad request and not a wrong password: empty,
    // not JSON, an array, and an e-mail that is a number.
    for (const char* body : {"", "not json", "[]", R"({"email": 1, "password": "x"})"}) {
        EXPECT_EQ(http_.fetch(server_->url(appHost, "/api/auth/login"), "POST", {}, body).status,
                  SOUP_STATUS_BAD_REQUEST)
            << body;
    }
    EXPECT_EQ(jsonOf(http_.fetch(server_->url(appHost, "/__demo/last-token")))["token"], issued);
}

// For displays where a test cannot type into the page (Wayland), the start page can sign the
// adviser in by itself; only while the switch asks for it.
TEST_F(DemoServerTest, TheStartSwitchSignsTheAdviserInWithoutTypingAndOnlyThen) {
    // Called once with the switch off and once with it on, so the two answers can differ only
    // because of the switch.
    const auto signInByItself = [&] {
        return http_.fetch(server_->url(appHost, "/__demo/sign-in-adviser"), "POST");
    };
    EXPECT_NE(http_.fetch(server_->url(appHost, "/")).body.find(R"(id="login-link")"),
              std::string::npos);
    // The route exists but is closed while the switch is off, hence 403 and not 404.
    EXPECT_EQ(signInByItself().status, SOUP_STATUS_FORBIDDEN);

    // Nothing in this test turns the switch off again; the reset in SetUp does that for the next
    // one.
    http_.fetch(server_->url(appHost, "/__demo/switch?start=signed-in"), "POST");
    const auto start = http_.fetch(server_->url(appHost, "/"));
    EXPECT_EQ(start.status, SOUP_STATUS_OK);
    EXPECT_NE(start.body.find("/__demo/sign-in-adviser"), std::string::npos) << start.body;
    const auto signedIn = signInByItself();
    ASSERT_EQ(signedIn.status, SOUP_STATUS_OK) << signedIn.body;
    const auto answer = jsonOf(signedIn);
    EXPECT_EQ(answer["data"]["user"],
              json({{"name", "Sam Lind"}, {"email", "adviser@quendra.test"}}));
    // The token obtained without typing has to work against the API exactly as one from the login
    // form does.
    const std::string token = answer["data"]["accessToken"];
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/api/auth/me"), "GET", bearer(token)).status,
              SOUP_STATUS_OK);
}

TEST_F(DemoServerTest, RefreshReplacesTheTokenAndSignOutEndsIt) {
    const std::string first = signIn(http_, *server_);
    // A refresh is authorised by the token it replaces, so no password is sent.
    const auto refreshed =
        http_.fetch(server_->url(appHost, "/api/auth/refresh"), "POST", bearer(first));
    ASSERT_EQ(refreshed.status, SOUP_STATUS_OK);
    const std::string second = jsonOf(refreshed)["data"]["accessToken"];
    EXPECT_NE(second, first);
    EXPECT_EQ(jsonOf(http_.fetch(server_->url(appHost, "/__demo/last-token")))["token"], second);

    // Asks with a given token, so the old and the new one can be compared through the same route.
    const auto me = [&](const std::string& token) {
        return http_.fetch(server_->url(appHost, "/api/auth/me"), "GET", bearer(token)).status;
    };
    EXPECT_EQ(me(first), SOUP_STATUS_UNAUTHORIZED);
    EXPECT_EQ(me(second), SOUP_STATUS_OK);
    // A replaced token cannot be used for another refresh either, otherwise an old token could
    // keep a session going.
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/api/auth/refresh"), "POST", bearer(first)).status,
              SOUP_STATUS_UNAUTHORIZED);

    EXPECT_EQ(http_.fetch(server_->url(appHost, "/api/auth/logout"), "POST", bearer(second)).status,
              SOUP_STATUS_OK);
    EXPECT_EQ(me(second), SOUP_STATUS_UNAUTHORIZED);

    // The sign-out ended only the second token, so a new sign-in is needed before the expiry is
    // tried. The check before expiring shows that the token did work.
    const std::string third = signIn(http_, *server_);
    EXPECT_EQ(me(third), SOUP_STATUS_OK);
    http_.fetch(server_->url(appHost, "/__demo/expire-tokens"), "POST");
    EXPECT_EQ(me(third), SOUP_STATUS_UNAUTHORIZED);
}

TEST_F(DemoServerTest, SignedInPagesAreServedAtTheWebApplicationsPaths) {
    struct Case {
        const char* path;
        const char* marker;
    };
    // A trailing slash and a capital letter still lead to the login page. The two client paths
    // carry the id in the middle and at the end, so the route must not depend on its position.
    const Case cases[] = {
        {"/login", R"(id="login-form")"},
        {"/login/", R"(id="login-form")"},
        {"/Login/", R"(id="login-form")"},
        {"/dashboard", R"(id="refresh-token-button")"},
        {"/meetings", R"(id="meetings-inbox")"},
        {"/client/5f0c0001-1e2d-4c3b-8a59-000000000001/overview", R"(id="client-group-id")"},
        {"/client/engage/notes/5f0c0002-1e2d-4c3b-8a59-000000000002", R"(id="client-group-id")"},
        {"/static/session.js", "auth-storage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = http_.fetch(server_->url(appHost, c.path));
        EXPECT_EQ(response.status, SOUP_STATUS_OK);
        EXPECT_NE(response.body.find(c.marker), std::string::npos);
    }
    // The web application's paths belong to its own site only.
    EXPECT_EQ(http_.fetch(server_->url(foreignHost, "/login")).status, SOUP_STATUS_NOT_FOUND);
    // Shares its first letters with the client routes, so a bare prefix match on "/client" would
    // let it through.
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/clients/x")).status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(DemoServerTest, TokensAndPasswordsNeverReachTheRequestLog) {
    // The sign-in carries the password in its body and the next request carries the token in a
    // header, so both had a chance to reach the log.
    const std::string token = signIn(http_, *server_);
    http_.fetch(server_->url(appHost, "/api/auth/me"), "GET", bearer(token));
    const auto text = server_->logText();
    EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(text.find(QUENDRA_DEMO_ADVISER_PASSWORD), std::string::npos);
}

TEST_F(DemoServerTest, SwitchesAreSetAllOrNothing) {
    // Builds addresses of the switch route from a query, or from "/reset"; an empty string asks
    // for the current state.
    const auto url = [&](const std::string& query) {
        return server_->url(appHost, "/__demo/switch" + query);
    };
    // A change is answered with the new state, so the result can be read without a second request.
    auto state = jsonOf(http_.fetch(url("/reset"), "POST"));
    EXPECT_EQ(state["upload"], "ok");
    EXPECT_EQ(state["update"], "uptodate");

    // The first switch of this query is valid and the second is not. Applying them one after the
    // other would leave the upload switch changed.
    const auto refused = http_.fetch(url("?upload=404&update=sometimes"), "POST");
    EXPECT_EQ(refused.status, SOUP_STATUS_BAD_REQUEST);
    EXPECT_NE(textField(jsonOf(refused), "error").find("update must be"), std::string::npos);
    // Read back to show that the valid half of the refused request was not applied.
    EXPECT_EQ(jsonOf(http_.fetch(url("")))["upload"], "ok");
    // An unknown name, a negative delay, a delay with a unit, and one that is too long.
    for (const char* query :
         {"?nosuch=1", "?updateDelayMs=-1", "?updateDelayMs=5s", "?updateDelayMs=999999"}) {
        EXPECT_EQ(http_.fetch(url(query), "POST").status, SOUP_STATUS_BAD_REQUEST) << query;
    }

    state = jsonOf(http_.fetch(url("?upload=404&update=mandatory&updateDelayMs=250"), "POST"));
    EXPECT_EQ(state["upload"], "404");
    EXPECT_EQ(state["update"], "mandatory");
    // Switch values are kept as text, so even the delay comes back as a string.
    EXPECT_EQ(state["updateDelayMs"], "250");
    EXPECT_EQ(jsonOf(http_.fetch(url("/reset"), "POST"))["upload"], "ok");
}

// Start-up benchmarks ask the start page to report when it painted and loaded; nothing
// else of the demo may change, so the probe comes only with its switch.
TEST_F(DemoServerTest, TheStartPageCarriesTheStartupProbeOnlyWhenSwitchedOn) {
    const std::string probeTag = "<script src=\"/static/startup-marks.js\"></script>";
    const auto startPage = [&] { return http_.fetch(server_->url(appHost, "/")); };
    // Measured after the reset in SetUp, so this is the page as it is with default switches.
    EXPECT_EQ(startPage().body.find("startup-marks"), std::string::npos);

    http_.fetch(server_->url(appHost, "/__demo/switch?startupMarks=on"), "POST");
    const auto page = startPage();
    EXPECT_EQ(page.status, SOUP_STATUS_OK);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    const auto probe = page.body.find(probeTag);
    ASSERT_NE(probe, std::string::npos) << page.body.substr(0, 400);
    // The script tag has to stand inside the head, where it runs before the body is parsed; placed
    // later it could miss the first paint.
    EXPECT_LT(probe, page.body.find("</head>"));
    EXPECT_NE(page.body.find("<title>Quendra demo</title>"), std::string::npos);
    // Inserting the tag must not bypass the step that fills in the addresses.
    EXPECT_EQ(page.body.find("{{"), std::string::npos);
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/pages/second.html")).body.find(probeTag),
              std::string::npos);

    const auto script = http_.fetch(server_->url(appHost, "/static/startup-marks.js"));
    EXPECT_EQ(script.status, SOUP_STATUS_OK);
    EXPECT_NE(script.body.find("/__demo/startup-mark"), std::string::npos);

    const auto mark = http_.fetch(server_->url(appHost, "/__demo/startup-mark?point=load&at=1.5"));
    // The answer has no content because the request itself is the report: its query is read from
    // the request log below.
    EXPECT_EQ(mark.status, SOUP_STATUS_NO_CONTENT);
    const auto logged = server_->logEntryFor("/__demo/startup-mark");
    ASSERT_TRUE(logged.has_value());
    EXPECT_EQ((*logged)["query"], "point=load&at=1.5");

    http_.fetch(server_->url(appHost, "/__demo/switch/reset"), "POST");
    // The switch is turned off again within the test to show that the probe really goes away and
    // not only that it can be added.
    EXPECT_EQ(startPage().body.find("startup-marks"), std::string::npos);
}

TEST_F(DemoServerTest, TheClientListHasTheFullShapeAndReadsAsTheClientReadsIt) {
    const auto url = server_->url(appHost, "/api/clients/getAllClients");
    EXPECT_EQ(http_.fetch(url).status, SOUP_STATUS_UNAUTHORIZED);
    const std::string token = signIn(http_, *server_);
    const auto response = http_.fetch(url, "GET", bearer(token));
    ASSERT_EQ(response.status, SOUP_STATUS_OK);
    const json body = jsonOf(response);
    ASSERT_TRUE(body["data"].is_array());
    EXPECT_GT(body["data"].size(), 400u);
    // Embedded images make the full list megabytes long.
    EXPECT_GT(response.body.size(), 2'000'000u);
    EXPECT_TRUE(body["data"][0]["dataList"]["groupImage"].get<std::string>().starts_with(
        "data:image/jpeg;base64,"));
    // Two requests have to give the same bytes, since the names and ids checked below are fixed in
    // this test.
    EXPECT_EQ(http_.fetch(url, "GET", bearer(token)).body, response.body) << "not deterministic";

    const auto groups = quendra::DesktopApiClient::parseClientGroups(true, body);
    // 420 rows less 7 with an id seen before, plus 2 extra rows, makes 415.
    ASSERT_EQ(groups.size(), 415u) << "420 generated, 7 repeated ids, 2 extra rows";
    EXPECT_EQ(groups.front().id, clientGroupId(1));
    EXPECT_EQ(groups.front().name, "Tomas & Ines Mensah");
    // Returns the name for an id, or nothing when the parser left out that row, so a dropped row
    // differs from one with an empty name.
    const auto named = [&](const std::string& id) -> std::optional<std::string> {
        for (const auto& group : groups) {
            if (group.id == id) return group.name;
        }
        return std::nullopt;
    };
    EXPECT_EQ(named(clientGroupId(60)), std::nullopt) << "row 60 repeats row 1's id";
    EXPECT_EQ(named(clientGroupId(1)), "Tomas & Ines Mensah") << "the first row of an id wins";
    // The index is one lower than the row number, so the fifth row is groups[4]. Its id arrives
    // with spaces around it and has to be trimmed before comparing.
    EXPECT_EQ(named(clientGroupId(5)), groups[4].name) << "a padded id is the same id";
    EXPECT_EQ(named("5f0cfffe-1e2d-4c3b-8a59-00000000fffe"), "Client");
    EXPECT_EQ(named("5f0cfffd-1e2d-4c3b-8a59-00000000fffd"), "Reduced row");
    EXPECT_EQ(named("5f0cffff-1e2d-4c3b-8a59-00000000ffff"), std::nullopt)
        << "a numeric clientGroupId does not fall back to id";
}

TEST_F(DemoServerTest, LookupSwitchesGiveUnusableEmptyOrFailingLists) {
    const std::string token = signIn(http_, *server_);
    // Requests with the token, because the lists refuse anyone who is not signed in.
    const auto get = [&](const char* path) {
        return http_.fetch(server_->url(appHost, path), "GET", bearer(token));
    };
    const auto templates = get("/api/file-note-templates");
    EXPECT_EQ(templates.status, SOUP_STATUS_OK);
    // Read with the client's own parser, so the test fails when the demo's shape and the client's
    // expectation drift apart.
    const auto options = quendra::DesktopApiClient::parseFileNoteTemplates(true, jsonOf(templates));
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].id, "tpl-annual-review");
    EXPECT_EQ(options[0].name, "Annual review");
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/api/file-note-templates")).status,
              SOUP_STATUS_UNAUTHORIZED);

    // Two switches in one request, one for each list, so both lookups change together.
    http_.fetch(server_->url(appHost, "/__demo/switch?clients=unusable&templates=empty"), "POST");
    const auto unusable = get("/api/clients/getAllClients");
    // Unusable differs from empty: there are rows, yet the client's parser can use none of them.
    // The template list below has no rows at all.
    EXPECT_FALSE(jsonOf(unusable)["data"].empty());
    EXPECT_TRUE(quendra::DesktopApiClient::parseClientGroups(true, jsonOf(unusable)).empty());
    EXPECT_EQ(jsonOf(get("/api/file-note-templates"))["data"], json::array());

    http_.fetch(server_->url(appHost, "/__demo/switch?clients=500&templates=500"), "POST");
    for (const char* path : {"/api/clients/getAllClients", "/api/file-note-templates"}) {
        const auto failed = get(path);
        EXPECT_EQ(failed.status, SOUP_STATUS_INTERNAL_SERVER_ERROR) << path;
        // Even a failure is answered as JSON with a success flag, so the client can parse it.
        EXPECT_EQ(jsonOf(failed)["success"], false) << path;
    }
}

TEST_F(DemoServerTest, AnUploadForAClientDraftsAFileNoteAndOneWithoutGoesToTheInbox) {
    const std::string token = signIn(http_, *server_);
    // Returns the plain response; transportAnswer then reshapes it the way the page would hand it
    // to native code.
    const auto send = [&](const std::string& body) {
        return http_.fetch(server_->url(appHost, "/api/meeting-artifacts/desktop-upload"), "POST",
                           bearer(token), body);
    };
    // The notes have three lines. The two that start with a list marker, "-" or "*", are expected
    // as commitments, and the plain line between them is not.
    const auto record = meetingRecord("Pension review",
                                      "- Send the pension forms\nMet at the office\n"
                                      "* Book the annual review\n");
    // The last argument is the client's consent; the upload without it is refused in the test
    // below.
    const auto body = std::get<std::string>(quendra::DesktopApiClient::makeUploadBody(
        record, clientGroupId(2), "tpl-annual-review", true));
    const auto answer = transportAnswer(send(body));
    const auto outcome = quendra::DesktopApiClient::interpretUploadResponse(
        answer.ok, answer.status, answer.body, answer.message);
    // The text after the assertion is evaluated only when it fails, and then the variant holds the
    // error, so the std::get is valid there.
    ASSERT_TRUE(std::holds_alternative<quendra::DesktopMeetingUploadResult>(outcome))
        << std::get<quendra::DesktopApiError>(outcome).message;
    const auto& draft = std::get<quendra::DesktopMeetingUploadResult>(outcome);
    ASSERT_TRUE(draft.promotedFileNoteId.has_value());
    EXPECT_EQ(draft.groupId, clientGroupId(2));
    EXPECT_EQ(draft.commitments,
              (std::vector<std::string>{"Send the pension forms", "Book the annual review"}));
    ASSERT_TRUE(draft.summaryText && draft.followUpEmailDraft);
    const std::string clientName = "Mei & Kofi Brandt";
    // The number comes from the two cues that meetingRecord adds, and the name is the one the
    // demo's list gives to client 2.
    EXPECT_NE(draft.summaryText->find("\"Pension review\" with " + clientName + ": 2 transcript"),
              std::string::npos)
        << *draft.summaryText;
    EXPECT_TRUE(draft.followUpEmailDraft->starts_with("Dear " + clientName + ","))
        << *draft.followUpEmailDraft;

    // No client and no template, with an empty title and empty notes: the least a client can send.
    // The upload is still accepted, but without a file note.
    const auto inboxBody = std::get<std::string>(quendra::DesktopApiClient::makeUploadBody(
        meetingRecord("", ""), std::nullopt, std::nullopt, true));
    const auto inboxAnswer = transportAnswer(send(inboxBody));
    const auto inbox = quendra::DesktopApiClient::interpretUploadResponse(
        inboxAnswer.ok, inboxAnswer.status, inboxAnswer.body, inboxAnswer.message);
    ASSERT_TRUE(std::holds_alternative<quendra::DesktopMeetingUploadResult>(inbox));
    const auto& entry = std::get<quendra::DesktopMeetingUploadResult>(inbox);
    EXPECT_FALSE(entry.promotedFileNoteId.has_value());
    EXPECT_EQ(entry.status, "UNALLOCATED");
    // Two uploads must not share an id, or the second would be taken for the first.
    EXPECT_NE(entry.artifactId, draft.artifactId);

    // What the client sent is readable as it was sent.
    const auto uploads = jsonOf(http_.fetch(server_->url(appHost, "/__demo/uploads")))["uploads"];
    // An exact count, possible because SetUp emptied the list. The order of the entries is the
    // order of the uploads.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0]["payload"], json::parse(body));
    EXPECT_EQ(uploads[0]["authorized"], true);
    EXPECT_EQ(uploads[0]["status"], 200);
    // Both sides are compared as parsed values, so only a change in content counts.
    EXPECT_EQ(uploads[1]["payload"], json::parse(inboxBody));
    // The notes are kept in the uploads list, where a test can read them, but must stay out of the
    // request log.
    EXPECT_EQ(server_->logText().find("Send the pension forms"), std::string::npos)
        << "note text reached the request log";
}

TEST_F(DemoServerTest, FailedUploadsReachTheClientAsErrorsAndAreRecorded) {
    const std::string token = signIn(http_, *server_);
    // One body with consent and one without, otherwise built from the same arguments, so the
    // refusal of the second can only be about consent.
    const auto body = std::get<std::string>(quendra::DesktopApiClient::makeUploadBody(
        meetingRecord("Review", "notes"), clientGroupId(3), std::nullopt, true));
    const auto unconsented = std::get<std::string>(quendra::DesktopApiClient::makeUploadBody(
        meetingRecord("Review", "notes"), clientGroupId(3), std::nullopt, false));
    struct Case {
        const char* switchQuery;
        std::string token;
        std::string body;
        int code;
        std::string messageStart;
    };
    // The order matters: the checks after the loop pick entries 3, 6 and 7 of the recorded uploads
    // by their position in this table.
    const Case cases[] = {
        {"upload=404", token, body, 404, "Quendra server needs the Phase 2 update"},
        {"upload=500", token, body, 500, "Meeting processing failed. Please try again."},
        {"upload=nonjson", token, body, 200, "<!doctype html><title>Maintenance</title>"},
        {"upload=ok", token + "x", body, 401, "Session expired. Please sign in again."},
        {"upload=ok", token, unconsented, 400, "Client consent must be confirmed"},
        {"upload=ok", token, "{\"subject\": 1}", 400, "Missing or invalid field: subject."},
        {"upload=ok", token, "not json", 400, "The upload must be a JSON object."},
        {"upload=ok", token, std::string(100000, '[') + std::string(100000, ']'), 400,
         "The upload must be a JSON object."},
    };
    for (const auto& c : cases) {
        // Shortened because the deepest body is 200,000 characters long.
        SCOPED_TRACE(std::string(c.switchQuery) + " " + c.body.substr(0, 20));
        // Every case sets the upload switch itself, so a failure mode from the case before does
        // not carry over.
        http_.fetch(server_->url(appHost, std::string("/__demo/switch?") + c.switchQuery), "POST");
        const auto answer = transportAnswer(
            http_.fetch(server_->url(appHost, "/api/meeting-artifacts/desktop-upload"), "POST",
                        bearer(c.token), c.body));
        // The failure is read the way the client reads it. With "nonjson" the status is 200 and ok
        // is true, and the raw page text still has to come out as an error.
        const auto outcome = quendra::DesktopApiClient::interpretUploadResponse(
            answer.ok, answer.status, answer.body, answer.message);
        ASSERT_TRUE(std::holds_alternative<quendra::DesktopApiError>(outcome));
        const auto& error = std::get<quendra::DesktopApiError>(outcome);
        EXPECT_EQ(error.code, c.code);
        EXPECT_TRUE(error.message.starts_with(c.messageStart)) << error.message;
    }
    const auto uploads = jsonOf(http_.fetch(server_->url(appHost, "/__demo/uploads")))["uploads"];
    // Refused uploads are recorded as well, so the list is as long as the table.
    ASSERT_EQ(uploads.size(), std::size(cases));
    EXPECT_EQ(uploads[3]["authorized"], false);
    EXPECT_EQ(uploads[3]["status"], 401);
    // A payload that cannot be parsed is kept as a string under its own key, which keeps the list
    // itself valid JSON.
    EXPECT_EQ(uploads[6]["payload"], json({{"unparsed", "not json"}}));
    // Kept as text: written out as a value it would nest too deep for the list's answer.
    EXPECT_EQ(uploads[7]["payload"]["unparsed"].get<std::string>().size(), 200000u);
}

TEST(DemoServerSite, SymbolicLinksCountOnlyWhenTheyStayInside) {
    // This test needs a site folder with links of its own, so it starts a separate server and does
    // not use the suite's.
    TempDir dir;
    const auto site = dir.path() / "site";
    fs::create_directories(site / "app");
    fs::create_directories(dir.path() / "outside");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the server starts.
    std::ofstream(site / "app" / "index.html") << "<!doctype html><title>Inside</title>\n";
    std::ofstream(dir.path() / "outside" / "secret.txt") << "outside-secret\n";
    // Both the link and its target lie inside the site, so this one has to be followed.
    fs::create_symlink(site / "app" / "index.html", site / "app" / "alias.html");
    // Two ways out: a link to a whole folder and, below, a link to a single file. A check of the
    // request path alone would miss both, as neither path contains dots.
    fs::create_symlink(dir.path() / "outside", site / "app" / "escape");
    fs::create_symlink(dir.path() / "outside" / "secret.txt", site / "app" / "secret.txt");

    DemoServerProcess server({"--site", site.string()});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    HttpClient http;
    const auto alias = http.fetch(server.url(appHost, "/alias.html"));
    EXPECT_EQ(alias.status, SOUP_STATUS_OK);
    EXPECT_NE(alias.body.find("Inside"), std::string::npos);
    // The third path asks for the linked folder itself, not for a file in it.
    for (const char* path : {"/escape/secret.txt", "/secret.txt", "/escape/"}) {
        SCOPED_TRACE(path);
        const auto response = http.fetch(server.url(appHost, path));
        // The answer is the same as for a missing file.
        EXPECT_EQ(response.status, SOUP_STATUS_NOT_FOUND);
        EXPECT_EQ(response.body.find("outside-secret"), std::string::npos);
    }
}

TEST(DemoServerOptions, ThePasswordAndSwitchesComeFromTheCommandLine) {
    TempDir dir;
    const auto passwordFile = dir.path() / "password";
    // Only the first line counts, without its line break, so a file written by an editor or by
    // echo works.
    std::ofstream(passwordFile) << "from-a-file-7731\nsecond line ignored\n";
    DemoServerProcess fromFile({"--adviser-password-file", passwordFile.string()});
    ASSERT_GT(fromFile.port(), 0) << fromFile.firstLine();
    HttpClient http;
    EXPECT_FALSE(signIn(http, fromFile, "from-a-file-7731").empty());
    // The given password takes the place of the default one and is not added to it.
    EXPECT_TRUE(signIn(http, fromFile).empty()) << "the default password still works";

    // The switch option may be repeated, once for each setting. The values show up in the state
    // that the server reports.
    DemoServerProcess given({"--adviser-password", "given-5521", "--switch", "upload=500",
                             "--switch", "update=optional"});
    ASSERT_GT(given.port(), 0) << given.firstLine();
    EXPECT_FALSE(signIn(http, given, "given-5521").empty());
    const auto state = json::parse(http.fetch(given.url(appHost, "/__demo/switch")).body);
    EXPECT_EQ(state["upload"], "500");
    EXPECT_EQ(state["update"], "optional");
}

TEST(DemoServerOptions, RefusesToStartOnBadOptions) {
    TempDir dir;
    // A value that does not exist, a switch without a value, an empty password, a password file
    // that is missing, and that same missing file next to a password on the command line.
    const std::vector<std::string> bad[] = {
        {"--switch", "upload=sometimes"},
        {"--switch", "upload"},
        {"--adviser-password", ""},
        {"--adviser-password-file", (dir.path() / "missing").string()},
        {"--adviser-password", "a", "--adviser-password-file", (dir.path() / "missing").string()},
    };
    for (const auto& args : bad) {
        // The last argument is enough to name the case, since it differs between most of them or
        // stands beside the option at fault.
        SCOPED_TRACE(args.back());
        DemoServerProcess server(args);
        // A server that never announces its addresses has port 0, which is how these tests
        // recognise a refused start.
        EXPECT_EQ(server.port(), 0);
        // The process has already ended by itself and the signal changes nothing about its exit
        // code: 2 stands for bad options, while an occupied port gives 1.
        EXPECT_EQ(server.stop(SIGTERM), 2);
    }
}

TEST_F(DemoServerTest, ByDefaultTheUpdateFilesSpeakToThisBuildOfTheClient) {
    using Kind = quendra::UpdateDecision::Kind;
    // Three modes are run against the version and build compiled into the client, without telling
    // the server what is installed.
    for (const auto& [mode, kind] :
         {std::pair{"uptodate", Kind::upToDate}, std::pair{"optional", Kind::optionalUpdate},
          std::pair{"mandatory", Kind::mandatoryUpdate}}) {
        SCOPED_TRACE(mode);
        http_.fetch(server_->url(appHost, std::string("/__demo/switch?update=") + mode), "POST");
        const auto manifest = quendra::DesktopUpdateManifest::decode(
            http_.fetch(server_->url(appHost, "/mac/version.json")).body);
        ASSERT_TRUE(manifest);
        // Passes only while the server's default installed version agrees with the client's, so a
        // version raised in just one of them is noticed here.
        EXPECT_EQ(quendra::UpdatePolicy::evaluate(quendra::AppConfig::version(),
                                                  quendra::AppConfig::buildNumber(), *manifest)
                      .kind(),
                  kind);
    }
}

// The attributes of the appcast's enclosures, read with GLib's XML parser; none when the
// feed is not well-formed.
std::optional<std::vector<std::map<std::string, std::string>>> appcastEnclosures(
    const std::string& xml) {
    // Handed to the parser as user data, because a callback converted to a C function pointer
    // cannot capture anything.
    std::vector<std::map<std::string, std::string>> enclosures;
    // Zero-initialised, so the callbacks that are not set stay null and the parser skips them.
    GMarkupParser parser{};
    parser.start_element = [](GMarkupParseContext*, const gchar* element, const gchar** names,
                              const gchar** values, gpointer found, GError**) {
        // This parser does not resolve namespaces. Names are compared as written, which is why the
        // tests look up keys with their prefix, such as "qd:version".
        if (std::string_view(element) != "enclosure") return;
        std::map<std::string, std::string> attributes;
        // Names and values are parallel arrays ended by a null pointer, so one index serves both.
        for (int i = 0; names[i]; ++i) attributes[names[i]] = values[i];
        static_cast<std::vector<std::map<std::string, std::string>>*>(found)->push_back(attributes);
    };
    GMarkupParseContext* context = g_markup_parse_context_new(
        &parser, static_cast<GMarkupParseFlags>(0), &enclosures, nullptr);
    // The first call finds errors inside the text, the second a document that stops early, such as
    // one with an unclosed element. It is skipped when the first has failed.
    const bool parsed = g_markup_parse_context_parse(context, xml.data(),
                                                     static_cast<gssize>(xml.size()), nullptr) &&
                        g_markup_parse_context_end_parse(context, nullptr);
    g_markup_parse_context_free(context);
    // Enclosures found before an error are thrown away. A well-formed feed without any gives an
    // empty list, which is not the same as no value.
    if (!parsed) return std::nullopt;
    return enclosures;
}

std::string decodeBase64(const std::string& text) {
    gsize size = 0;
    // The decoded bytes may contain zeros, so the length has to come from GLib and not from the
    // text.
    guchar* bytes = g_base64_decode(text.c_str(), &size);
    std::string result(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return result;
}

bool signatureHolds(const std::string& data, const std::string& signatureBase64,
                    const std::string& publicKey) {
    const std::string signature = decodeBase64(signatureBase64);
    // The verification takes no lengths for the signature or the key and reads 64 and 32 bytes, so
    // shorter input must be turned away before the call.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    // libsodium returns 0 for a valid signature and -1 otherwise, hence the comparison.
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
               reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

// A server whose update files speak to an installed 2.3.9 (build 41).
class DemoUpdateFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fixed installed version lets the expected next release, 2.4.0 with build 42, be
        // written into the tests whatever version the client has.
        server_ =
            new DemoServerProcess({"--installed-version", "2.3.9", "--installed-build", "41"});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_GT(server_->port(), 0) << server_->firstLine();
        // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
        // failure. It runs before every test here, so 1 is a normal answer.
        ASSERT_EQ(sodium_init() >= 0, true);
        http_.fetch(server_->url(appHost, "/__demo/switch/reset"), "POST");
    }

    // Takes the raw query, so one call can change several switches at once, for example the mode
    // together with a delay.
    void setUpdate(const std::string& query) {
        http_.fetch(server_->url(appHost, "/__demo/switch?" + query), "POST");
    }

    static DemoServerProcess* server_;
    HttpClient http_;
};

DemoServerProcess* DemoUpdateFiles::server_ = nullptr;

TEST_F(DemoUpdateFiles, EachManifestModeDecidesAsTheClientDecides) {
    using Kind = quendra::UpdateDecision::Kind;
    struct Case {
        const char* mode;
        Kind kind;
        const char* latestVersion;
        bool mandatory;
    };
    // The installed 2.3.9 (41) is compared with the offered release: the same version is up to
    // date, and 2.4.0 is optional or compulsory depending on the rest of the manifest.
    const Case cases[] = {
        {"uptodate", Kind::upToDate, "2.3.9", false},
        {"optional", Kind::optionalUpdate, "2.4.0", false},
        {"mandatory", Kind::mandatoryUpdate, "2.4.0", true},
        // Below the minimum, the update is compulsory though the manifest does not say so.
        {"below-minimum", Kind::mandatoryUpdate, "2.4.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setUpdate(std::string("update=") + c.mode);
        const auto response = http_.fetch(server_->url(appHost, "/mac/version.json"));
        EXPECT_EQ(response.status, SOUP_STATUS_OK);
        EXPECT_EQ(response.header("Content-Type"), "application/json");
        const auto manifest = quendra::DesktopUpdateManifest::decode(response.body);
        ASSERT_TRUE(manifest.has_value()) << response.body;
        EXPECT_EQ(manifest->latestVersion, c.latestVersion);
        // Checks the flag apart from the decision, because "below-minimum" leads to a compulsory
        // update with the flag off.
        EXPECT_EQ(manifest->mandatory, c.mandatory);
        EXPECT_EQ(manifest->downloadUrl,
                  server_->url(appHost, "/mac/downloads/Quendra-update.tar.gz"));
        EXPECT_EQ(quendra::UpdatePolicy::evaluate("2.3.9", "41", *manifest).kind(), c.kind);
    }
    setUpdate("update=optional");
    const auto optional = quendra::DesktopUpdateManifest::decode(
        http_.fetch(server_->url(appHost, "/mac/version.json")).body);
    ASSERT_TRUE(optional);
    EXPECT_EQ(optional->latestBuild, "42");

    // The status is still 200, so the client cannot rely on it and has to notice that the content
    // does not decode.
    setUpdate("update=malformed");
    const auto malformed = http_.fetch(server_->url(appHost, "/mac/version.json"));
    EXPECT_EQ(malformed.status, SOUP_STATUS_OK);
    EXPECT_FALSE(quendra::DesktopUpdateManifest::decode(malformed.body).has_value());

    setUpdate("update=500");
    // This mode breaks the manifest and the feed alike, so a client cannot get round the failure
    // by asking for the other file.
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/mac/version.json")).status,
              SOUP_STATUS_INTERNAL_SERVER_ERROR);
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/mac/appcast.xml")).status,
              SOUP_STATUS_INTERNAL_SERVER_ERROR);
}

TEST_F(DemoUpdateFiles, TheAppcastOffersTheManifestsReleaseAsASignedBundle) {
    // The key is fetched once for the three modes, so all their bundles have to be signed with the
    // same key.
    const std::string publicKey = decodeBase64(json::parse(
        http_.fetch(server_->url(appHost, "/__demo/update-public-key")).body)["publicKey"]);
    // Even "uptodate" has an entry in the feed: it describes the installed release, and the
    // decision not to update is left to the client.
    for (const char* mode : {"uptodate", "optional", "mandatory"}) {
        SCOPED_TRACE(mode);
        setUpdate(std::string("update=") + mode);
        const auto manifest = quendra::DesktopUpdateManifest::decode(
            http_.fetch(server_->url(appHost, "/mac/version.json")).body);
        ASSERT_TRUE(manifest);
        const auto feed = http_.fetch(server_->url(appHost, "/mac/appcast.xml"));
        EXPECT_EQ(feed.header("Content-Type"), "application/rss+xml");
        const auto enclosures = appcastEnclosures(feed.body);
        ASSERT_TRUE(enclosures.has_value()) << feed.body;
        ASSERT_EQ(enclosures->size(), 1u);
        // A copy that is not const, because looking up a map with square brackets needs one; a
        // missing attribute then reads as empty and fails its check.
        auto enclosure = enclosures->front();
        EXPECT_EQ(enclosure["qd:version"], manifest->latestVersion);
        EXPECT_EQ(enclosure["qd:build"], manifest->latestBuild);

        // Follows the address from the feed instead of building one, so a wrong link is found too.
        const auto bundle = http_.fetch(enclosure["url"]);
        EXPECT_EQ(bundle.status, SOUP_STATUS_OK);
        EXPECT_EQ(enclosure["length"], std::to_string(bundle.body.size()));
        EXPECT_TRUE(signatureHolds(bundle.body, enclosure["qd:ed25519Signature"], publicKey));
        // One extra byte has to break the signature. This shows that the check above covers the
        // content and does not simply accept everything.
        EXPECT_FALSE(
            signatureHolds(bundle.body + "x", enclosure["qd:ed25519Signature"], publicKey));
    }
    setUpdate("update=malformed");
    // No value at all is expected here, meaning that the XML itself is broken, not merely that the
    // feed is empty.
    EXPECT_FALSE(appcastEnclosures(http_.fetch(server_->url(appHost, "/mac/appcast.xml")).body));
}

TEST_F(DemoUpdateFiles, ASlowAnswerArrivesWholeButOnlyAfterItsDelay) {
    setUpdate("update=mandatory&updateDelayMs=3000");
    // A client of its own, so its short limit does not affect the patient request that follows.
    HttpClient impatient;
    impatient.setTimeout(1);
    // tryFetch returns the timeout as an error text, so giving up can be the expected result. One
    // second is well below the three-second delay.
    const auto gaveUp = impatient.tryFetch(server_->url(appHost, "/mac/version.json"));
    EXPECT_FALSE(gaveUp.error.empty()) << "answered within a second: " << gaveUp.body;

    // The usual client has to allow more than three seconds, or this request would give up as
    // well.
    const auto patient = http_.fetch(server_->url(appHost, "/mac/version.json"));
    EXPECT_EQ(patient.status, SOUP_STATUS_OK);
    const auto manifest = quendra::DesktopUpdateManifest::decode(patient.body);
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->mandatory);
}

TEST(DemoServerOptions, TheUpdateBundleAndItsSigningKeyComeFromFiles) {
    ASSERT_GE(sodium_init(), 0);
    TempDir dir;
    // The length is given because a plain C string would end at the NUL after 26 bytes: 2 + 24 + 1
    // + 7 makes 34.
    std::string bundle("\x1f\x8b demo bundle with a NUL \0 inside", 34);
    std::ofstream(dir.path() / "bundle.tar.gz", std::ios::binary) << bundle;
    // A new random seed each time, so the server cannot pass by signing with a key built into it.
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // A seed determines its key pair. The server is given just the seed, and the public key kept
    // here is enough to check what it signs.
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    gchar* seedText = g_base64_encode(seed, sizeof seed);
    // The file ends with a line break after the base64 text, which the server has to accept.
    std::ofstream(dir.path() / "key") << seedText << "\n";
    g_free(seedText);

    DemoServerProcess server({"--update-bundle", (dir.path() / "bundle.tar.gz").string(),
                              "--update-signing-key", (dir.path() / "key").string(), "--switch",
                              "update=optional"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    HttpClient http;
    const auto enclosures =
        appcastEnclosures(http.fetch(server.url(appHost, "/mac/appcast.xml")).body);
    ASSERT_TRUE(enclosures && enclosures->size() == 1);
    auto enclosure = enclosures->front();
    const auto served = http.fetch(enclosure["url"]).body;
    // Compares all the bytes, including the zero in the middle, so text handling that cuts or
    // changes the bundle would show.
    EXPECT_EQ(served, bundle);
    EXPECT_EQ(enclosure["length"], std::to_string(bundle.size()));
    // The key is turned into a string together with its size, as it may contain a zero byte.
    EXPECT_TRUE(
        signatureHolds(served, enclosure["qd:ed25519Signature"],
                       std::string(reinterpret_cast<const char*>(publicKey), sizeof publicKey)));

    // Eight base64 characters stand for at most six bytes, so this file cannot hold a whole
    // 32-byte seed.
    std::ofstream(dir.path() / "bad-key") << "c2hvcnQ=\n";
    // Bad files are refused at the start, with the same exit code as other bad options, and not at
    // the first download.
    for (const auto& args :
         {std::vector<std::string>{"--update-signing-key", (dir.path() / "bad-key").string()},
          std::vector<std::string>{"--update-bundle", (dir.path() / "missing").string()}}) {
        DemoServerProcess refused(args);
        EXPECT_EQ(refused.port(), 0);
        EXPECT_EQ(refused.stop(SIGTERM), 2);
    }
}

TEST(DemoServerOptions, TheNewerReleaseIsNewerThanAnyInstalledOne) {
    struct Case {
        const char* version;
        const char* build;
        const char* nextVersion;
        const char* nextBuild;
    };
    const Case cases[] = {
        {"2.3.9", "41", "2.4.0", "42"},       {"7", "1a", "7.1.0", "1a.1"},
        {"1.9.9.9", "009", "1.10.0.0", "10"}, {"1.0<&\"", "1", "1.1.0", "2"},
        {"2..1", "1", "2.2.0", "2"},          {"-3.beta", "x", "0.1.0", "x.1"},
    };
    HttpClient http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The options are read at the start, so each version needs a server of its own.
        DemoServerProcess server({"--installed-version", c.version, "--installed-build", c.build,
                                  "--switch", "update=optional"});
        ASSERT_GT(server.port(), 0) << server.firstLine();
        const auto manifest = quendra::DesktopUpdateManifest::decode(
            http.fetch(server.url(appHost, "/mac/version.json")).body);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->latestVersion, c.nextVersion);
        EXPECT_EQ(manifest->latestBuild, c.nextBuild);
        // The minimum is the installed version itself; a higher one would make the update
        // compulsory and not optional.
        EXPECT_EQ(manifest->minimumVersion, c.version);
        EXPECT_EQ(quendra::UpdatePolicy::evaluate(c.version, c.build, *manifest).kind(),
                  quendra::UpdateDecision::Kind::optionalUpdate);

        // In this mode the feed carries the installed version as it was given. One case contains
        // "<", "&" and a quote, which would break the XML if they were not escaped.
        http.fetch(server.url(appHost, "/__demo/switch?update=uptodate"), "POST");
        const auto feed =
            appcastEnclosures(http.fetch(server.url(appHost, "/mac/appcast.xml")).body);
        ASSERT_TRUE(feed.has_value()) << "the installed version broke the feed";
        // The parser has already undone the escaping, so the value has to equal the original text.
        EXPECT_EQ(feed->front().at("qd:version"), c.version);
    }
}

TEST(DemoServerLifecycle, StopsCleanlyOnSigtermAndSigintEvenMidResponse) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        DemoServerProcess server;
        ASSERT_GT(server.port(), 0) << server.firstLine();
        // Left unread: the server must stop cleanly with the response still going out.
        const auto pending = sendRawRequest(server.port(), "/slow");
        // Waits up to 100 times 20 ms, two seconds, until the request is in the log. A signal sent
        // sooner could reach the server before it had started on the response.
        for (int i = 0; i < 100 && !server.logEntryFor("/slow"); ++i)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(server.logEntryFor("/slow").has_value());
        // The unread connection stays open until the end of this round, so the server cannot count
        // on the client to close it first.
        EXPECT_EQ(server.stop(signal), 0);
    }
}

TEST(DemoServerLifecycle, ReportsAnOccupiedPortAndExits) {
    // Keeps running to the end of the test and so holds the port that the second server is told to
    // use.
    DemoServerProcess first;
    ASSERT_GT(first.port(), 0);
    DemoServerProcess second({"--port", std::to_string(first.port())});
    EXPECT_EQ(second.port(), 0);
    // Exit code 1 tells an occupied port from bad options, which end with 2.
    EXPECT_EQ(second.stop(SIGTERM), 1);
}

}  // namespace
