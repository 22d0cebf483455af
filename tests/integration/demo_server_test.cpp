// The demo server as the client and the end-to-end tests meet it: the real binary on a
// free port, asked over HTTP on each of its three loopback addresses.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/demo_server_process.hpp"

namespace {

using quendra::testing::DemoServerProcess;
using quendra::testing::TempDir;
using quendra::testing::textField;

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// A web origin is scheme, host and port, so three loopback addresses on one port count as three
// separate sites for a browser. The tests rely on this order of roles: the application, the
// identity provider, and a site foreign to both.
constexpr const char* appHost = "127.0.0.1";
constexpr const char* idpHost = "127.0.0.2";
constexpr const char* foreignHost = "127.0.0.3";


// g_ascii_strdown returns a newly allocated string, which has to be copied before g_free releases
// it. It folds ASCII letters alone, whatever the locale, which suits header names: "Content-Type"
// becomes "content-type".
std::string lowerCase(const char* text) {
    gchar* lower = g_ascii_strdown(text, -1);
    std::string result = lower;
    g_free(lower);
    return result;
}

// What came back from one fetch. A status of 0 means that no HTTP answer arrived, and the keys of
// headers are in lower case.
struct Response {
    guint status = 0;
    std::string body;
    std::map<std::string, std::string> headers;

    // Folds the asked name the way collectHeaders folds the stored ones, so the case the server
    // uses does not matter. A missing header gives an empty string, the same as a header with an
    // empty value.
    std::string header(const std::string& name) const {
        const auto found = headers.find(lowerCase(name.c_str()));
        return found == headers.end() ? "" : found->second;
    }
};

// A libsoup client that goes straight to loopback (no proxy) and follows no redirect.
class HttpClient {
public:
    HttpClient() {
        // With no default proxy and no ignore list this resolver answers with a direct connection,
        // so proxy settings of the machine cannot divert the requests. The session takes its own
        // reference, which is why the local one is released straight after.
        GProxyResolver* direct = g_simple_proxy_resolver_new(nullptr, nullptr);
        session_ = soup_session_new_with_options("proxy-resolver", direct, nullptr);
        g_object_unref(direct);
    }
    ~HttpClient() { g_object_unref(session_); }

    // Blocks until the whole body has been read. An invalid URL or a failed transfer records a
    // non-fatal test failure and returns a Response with status 0, so the calling test runs on and
    // its own status check fails too.
    Response fetch(const std::string& url, const char* method = "GET",
                   const std::map<std::string, std::string>& headers = {},
                   const std::string& body = "") {
        Response response;
        SoupMessage* message = soup_message_new(method, url.c_str());
        if (!message) {
            ADD_FAILURE() << "invalid URL " << url;
            return response;
        }
        // Without this flag libsoup would follow a 302 and report the status and headers of the
        // landing page, and the redirect test could not see the Location header.
        soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
        for (const auto& [name, value] : headers) {
            soup_message_headers_replace(soup_message_get_request_headers(message), name.c_str(),
                                         value.c_str());
        }
        // An empty body is not attached at all, so a test that needs a request with content must
        // pass at least one byte.
        if (!body.empty()) {
            GBytes* bytes = g_bytes_new(body.data(), body.size());
            soup_message_set_request_body_from_bytes(message, "text/plain", bytes);
            g_bytes_unref(bytes);
        }
        GError* error = nullptr;
        GBytes* received = soup_session_send_and_read(session_, message, nullptr, &error);
        // A null result means the exchange itself failed. An HTTP error such as 404 or 405 is an
        // ordinary answer with a body and takes this branch.
        if (received) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(received, &size));
            // GLib may give a null pointer for an empty body, and std::string must not be built
            // from null, so an empty literal stands in with size 0. Passing the size keeps zero
            // bytes in binary bodies such as the docx.
            response.body.assign(data ? data : "", size);
            g_bytes_unref(received);
            response.status = soup_message_get_status(message);
            collectHeaders(soup_message_get_response_headers(message), response.headers);
        } else {
            ADD_FAILURE() << url << ": " << error->message;
            g_error_free(error);
        }
        g_object_unref(message);
        return response;
    }

private:
    // Copies the names and values out, because the iterator hands back pointers into memory the
    // message owns and fetch releases the message before returning. When a header is repeated, the
    // last value replaces the earlier ones.
    static void collectHeaders(SoupMessageHeaders* headers,
                               std::map<std::string, std::string>& out) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) out[lowerCase(name)] = value;
    }

    SoupSession* session_;
};

using Connection = std::unique_ptr<GSocketConnection, decltype(&g_object_unref)>;

// Sends a request line exactly as written (an HTTP client would normalise the path).
Connection sendRawRequest(int port, const std::string& target) {
    GSocketClient* client = g_socket_client_new();
    GError* error = nullptr;
    // The deleter drops the reference when the Connection goes out of scope, which closes the
    // socket. A unique_ptr does not call its deleter on null, so a failed connection can be
    // returned as it is.
    Connection connection(g_socket_client_connect_to_host(
                              client, appHost, static_cast<guint16>(port), nullptr, &error),
                          g_object_unref);
    g_object_unref(client);
    if (!connection) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return connection;
    }
    // "Connection: close" asks the server to hang up after its answer, and rawRequest depends on
    // that to find the end. The Host header names the application's site, so raw requests are
    // aimed at that site's pages.
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: " + appHost + "\r\nConnection: close\r\n\r\n";
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection.get())),
                              request.data(), request.size(), nullptr, nullptr, nullptr);
    return connection;
}

// The whole answer to a raw request, status line included.
std::string rawRequest(int port, const std::string& target) {
    const auto connection = sendRawRequest(port, target);
    std::string answer;
    if (!connection) return answer;
    GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
    char buffer[4096];
    // A read of 0 bytes is the end of the stream and a negative one an error, and both end the
    // loop. The buffer has no terminating zero, so the count from the read decides how much is
    // appended.
    for (gssize n; (n = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// Starts one server for the whole suite and a new HTTP client for each test. The server's log
// therefore gathers the requests of all tests run so far, and a test that looks into it needs a
// path or query that no other test uses.
class DemoServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new DemoServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static DemoServerProcess* server_;
    HttpClient http_;
};

DemoServerProcess* DemoServerTest::server_ = nullptr;

// The port is checked first because the expected line is built from it. With an empty path, url
// gives the bare origins, which have to appear in the order application, identity provider,
// foreign site.
TEST_F(DemoServerTest, AnnouncesOneOriginPerSiteOnOnePort) {
    ASSERT_GT(server_->port(), 0) << server_->firstLine();
    EXPECT_EQ(server_->firstLine(), "listening on " + server_->url(appHost, "") + " " +
                                        server_->url(idpHost, "") + " " +
                                        server_->url(foreignHost, ""));
}

// The two static files are asked of different hosts, which shows that the shared folder is served
// beyond the application's site. The search for "{{" catches a template placeholder that reached
// the client unfilled.
TEST_F(DemoServerTest, EachAddressServesItsOwnSite) {
    struct Case {
        const char* host;
        const char* path;
        const char* expectedText;
        const char* contentType;
    };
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
        EXPECT_EQ(response.body.find("{{"), std::string::npos) << "an origin was left unexpanded";
    }
}

TEST_F(DemoServerTest, PagesNameTheOtherSitesOnTheServersPort) {
    const auto start = http_.fetch(server_->url(appHost, "/")).body;
    EXPECT_NE(start.find("href=\"" + server_->url(foreignHost, "/") + "\""), std::string::npos);
    // The return address is expected unescaped inside the query, so the identity provider's
    // origin, "/?return=" and the application's origin must follow one another directly in the
    // page.
    EXPECT_NE(start.find(server_->url(idpHost, "/?return=") + server_->url(appHost, "/")),
              std::string::npos);
    const auto frame = http_.fetch(server_->url(appHost, "/pages/frame.html")).body;
    EXPECT_NE(frame.find("src=\"" + server_->url(foreignHost, "/embed.html") + "\""),
              std::string::npos);
}

TEST_F(DemoServerTest, ServerRedirectGoesToTheForeignSite) {
    const auto response = http_.fetch(server_->url(appHost, "/redirect-to-foreign"));
    EXPECT_EQ(response.status, SOUP_STATUS_FOUND);
    EXPECT_EQ(response.header("Location"),
              server_->url(foreignHost, "/landed.html?via=server-redirect"));
}

// Covers three ways to a download: an attachment disposition, a bare text/csv type with no
// disposition, and a docx type. The inline export differs from the plain one in its charset
// parameter, so the types are compared whole and not by prefix.
TEST_F(DemoServerTest, DownloadsCarryTheTypeOrDispositionThatMakesThemDownloads) {
    const auto attachment = http_.fetch(server_->url(appHost, "/download/statement"));
    EXPECT_EQ(attachment.status, SOUP_STATUS_OK);
    EXPECT_EQ(attachment.header("Content-Disposition"), "attachment; filename=\"statement.txt\"");
    EXPECT_EQ(attachment.header("Content-Type"), "text/plain; charset=utf-8");

    const auto csv = http_.fetch(server_->url(appHost, "/export/clients"));
    EXPECT_EQ(csv.header("Content-Type"), "text/csv");
    EXPECT_TRUE(csv.body.starts_with("Client,Adviser,Next review\r\n"));
    EXPECT_EQ(csv.header("Content-Disposition"), "");
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/export/clients-inline")).header("Content-Type"),
              "text/csv; charset=utf-8");

    const auto docx = http_.fetch(server_->url(appHost, "/files/report.docx"));
    EXPECT_EQ(docx.header("Content-Type"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // A docx file is a zip archive, and zip entries begin with the letters PK.
    EXPECT_TRUE(docx.body.starts_with("PK")) << "not a zip container";
}

TEST_F(DemoServerTest, SlowPageAnnouncesItsLengthAndArrivesWhole) {
    const auto response = http_.fetch(server_->url(appHost, "/slow"));
    EXPECT_EQ(response.status, SOUP_STATUS_OK);
    // The announced length is compared with the bytes that really arrived, so a body cut short or
    // a wrong count shows up here. The closing tag checked below proves that the end of the page
    // came through.
    EXPECT_EQ(response.header("Content-Length"), std::to_string(response.body.size()));
    EXPECT_NE(response.body.find("The whole page has arrived."), std::string::npos);
    EXPECT_TRUE(response.body.ends_with("</html>\n"));
}

TEST_F(DemoServerTest, UnknownPathsAndOtherSitesRoutesAreNotFound) {
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/no/such/page")).status, SOUP_STATUS_NOT_FOUND);
    // Routes and pages belong to one site only.
    EXPECT_EQ(http_.fetch(server_->url(foreignHost, "/redirect-to-foreign")).status,
              SOUP_STATUS_NOT_FOUND);
    EXPECT_EQ(http_.fetch(server_->url(idpHost, "/pages/second.html")).status,
              SOUP_STATUS_NOT_FOUND);
    EXPECT_EQ(http_.fetch(server_->url(appHost, "/embed.html")).status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(DemoServerTest, PagesAreOnlyRead) {
    const auto response = http_.fetch(server_->url(appHost, "/pages/second.html"), "POST", {}, "x");
    EXPECT_EQ(response.status, SOUP_STATUS_METHOD_NOT_ALLOWED);
    EXPECT_EQ(response.header("Allow"), "GET, HEAD");
}

// Tries plain, percent-encoded and backslash forms of "..": %2e is a dot, %2f a slash and %5c a
// backslash. Each target must get an answer other than 200 that holds neither marker.
TEST_F(DemoServerTest, PathTraversalNeverLeavesTheSiteFolder) {
    // Markers of files outside the pages: the system's password file and the demo's own
    // build file, which sits right beside the pages' folder.
    const char* outsideMarkers[] = {"root:", "quendra-demo-server"};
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
        const auto answer = rawRequest(server_->port(), target);
        // An empty answer would pass the negative checks below without proving anything, so a real
        // status line is demanded first.
        ASSERT_TRUE(answer.starts_with("HTTP/1.1 ")) << answer;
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
    // These three requests cover a query with no credentials, an Authorization value with a
    // scheme, and one without a scheme beside a cookie. The log is read after all three have been
    // answered.
    http_.fetch(server_->url(idpHost, "/?autoclose=2000"), "GET",
                {{"Referer", "http://127.0.0.1/"}});
    http_.fetch(server_->url(appHost, "/log-check/bearer"), "POST",
                {{"Authorization", "Bearer tok-3f9a-secret"}}, "hello world");
    http_.fetch(server_->url(foreignHost, "/log-check/bare"), "GET",
                {{"Authorization", "bare-secret-value"}, {"Cookie", "session=cookie-secret"}});

    // Other tests ask for "/" too, so this entry is picked by host and query instead of by path.
    // With no match the lambda returns a null JSON value, which fails the is_object check and
    // prints the log.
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
    // "hello world" is 11 bytes, and the log holds this size. For the credentials it holds just
    // the scheme, "Bearer", while a value without a scheme is noted as "present".
    EXPECT_EQ((*bearer)["bodySize"], 11);
    EXPECT_EQ((*bearer)["authorization"], "Bearer");
    EXPECT_TRUE((*bearer)["query"].is_null());

    const auto bare = server_->logEntryFor("/log-check/bare");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ((*bare)["host"], foreignHost);
    EXPECT_EQ((*bare)["authorization"], "present");
    EXPECT_EQ((*bare)["hasCookie"], true);

    // Searches the raw text and not the parsed fields, so a secret is found wherever in the log it
    // might have ended up.
    const auto text = server_->logText();
    for (const char* secret : {"tok-3f9a-secret", "bare-secret-value", "cookie-secret"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    for (const auto& entry : server_->logEntries()) EXPECT_TRUE(entry.is_object());
}

// The answer itself is ignored here. The match is on a part of the path without escapes, so it
// holds whether the log keeps the path encoded or decoded.
TEST_F(DemoServerTest, RefusedRequestsAreLoggedToo) {
    rawRequest(server_->port(), "/..%2f..%2flog-check-refused");
    const auto entries = server_->logEntries();
    const bool logged = std::any_of(entries.begin(), entries.end(), [](const json& entry) {
        return textField(entry, "path").find("log-check-refused") != std::string::npos;
    });
    EXPECT_TRUE(logged) << server_->logText();
}

TEST(DemoServerSite, SymbolicLinksCountOnlyWhenTheyStayInside) {
    TempDir dir;
    const auto site = dir.path() / "site";
    fs::create_directories(site / "app");
    fs::create_directories(dir.path() / "outside");
    // The temporary streams close at the end of their statements, so the files are complete on
    // disk before the server starts.
    std::ofstream(site / "app" / "index.html") << "<!doctype html><title>Inside</title>\n";
    std::ofstream(dir.path() / "outside" / "secret.txt") << "outside-secret\n";
    // One link stays inside the application's folder and must be served. The other two lead out,
    // one through a linked directory and one straight to a file, and must look like missing pages.
    fs::create_symlink(site / "app" / "index.html", site / "app" / "alias.html");
    fs::create_symlink(dir.path() / "outside", site / "app" / "escape");
    fs::create_symlink(dir.path() / "outside" / "secret.txt", site / "app" / "secret.txt");

    DemoServerProcess server({"--site", site.string()});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    HttpClient http;
    const auto alias = http.fetch(server.url(appHost, "/alias.html"));
    EXPECT_EQ(alias.status, SOUP_STATUS_OK);
    EXPECT_NE(alias.body.find("Inside"), std::string::npos);
    for (const char* path : {"/escape/secret.txt", "/secret.txt", "/escape/"}) {
        SCOPED_TRACE(path);
        const auto response = http.fetch(server.url(appHost, path));
        EXPECT_EQ(response.status, SOUP_STATUS_NOT_FOUND);
        EXPECT_EQ(response.body.find("outside-secret"), std::string::npos);
    }
}

TEST(DemoServerLifecycle, StopsCleanlyOnSigtermAndSigintEvenMidResponse) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        DemoServerProcess server;
        ASSERT_GT(server.port(), 0) << server.firstLine();
        // Left unread: the server must stop cleanly with the response still going out.
        const auto pending = sendRawRequest(server.port(), "/slow");
        // Waits up to 100 times 20 ms, about two seconds, for the log to show the request.
        // Signalling earlier could stop the server before it had begun on the response.
        for (int i = 0; i < 100 && !server.logEntryFor("/slow"); ++i)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(server.logEntryFor("/slow").has_value());
        EXPECT_EQ(server.stop(signal), 0);
    }
}

TEST(DemoServerLifecycle, ReportsAnOccupiedPortAndExits) {
    DemoServerProcess first;
    ASSERT_GT(first.port(), 0);
    // The first server is still running and holds the port. The second must announce no port,
    // which reads as 0, and end with status 1, where a clean stop gives 0.
    DemoServerProcess second({"--port", std::to_string(first.port())});
    EXPECT_EQ(second.port(), 0);
    EXPECT_EQ(second.stop(SIGTERM), 1);
}

}  // namespace
