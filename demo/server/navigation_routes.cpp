#include "navigation_routes.hpp"

namespace quendra::demo {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view clientsCsv =
    "Client,Adviser,Next review\r\n"
    "Harriet Okafor,Sam Lind,2025-03-14\r\n"
    "Tomas Brandt,Sam Lind,2025-04-02\r\n"
    "Mei Watanabe,Priya Shah,2025-05-20\r\n";

constexpr std::string_view statementText =
    "Quarterly statement (demo)\n"
    "Portfolio value: 412,380.00\n"
    "Fees this quarter: 1,031.00\n";

void addGet(DemoServer& server, std::string path, DemoRouteHandler handle) {
    server.addRoute(DemoRoute{DemoSite::app, SOUP_METHOD_GET, std::move(path), std::move(handle)});
}

}  // namespace

void addNavigationRoutes(DemoServer& server) {
    addGet(server, "/redirect-to-foreign", [](const DemoRequest& request) {
        const auto target =
            request.hosts.origin(DemoSite::foreign) + "/landed.html?via=server-redirect";
        soup_server_message_set_redirect(request.message, SOUP_STATUS_FOUND, target.c_str());
    });

    // A type the browser could show, so only the disposition makes it a download.
    addGet(server, "/download/statement", [](const DemoRequest& request) {
        soup_message_headers_replace(soup_server_message_get_response_headers(request.message),
                                     "Content-Disposition",
                                     "attachment; filename=\"statement.txt\"");
        respond(request.message, SOUP_STATUS_OK, "text/plain; charset=utf-8", statementText);
    });

    // No file extension in either path: only the type decides. With a charset parameter
    // the type no longer names a download and the table is shown.
    addGet(server, "/export/clients", [](const DemoRequest& request) {
        respond(request.message, SOUP_STATUS_OK, "text/csv", clientsCsv);
    });
    addGet(server, "/export/clients-inline", [](const DemoRequest& request) {
        respond(request.message, SOUP_STATUS_OK, "text/csv; charset=utf-8", clientsCsv);
    });

    addGet(server, "/slow", [&server](const DemoRequest& request) {
        server.sendSlowly(request.message, "text/html; charset=utf-8",
                          server.pageText(DemoSite::app, "/pages/slow.html").value_or(""), 6,
                          500ms);
    });

    // Served, so that a client that wrongly loads it shows so plainly (and the log has it).
    addGet(server, "/_capacitor_http_interceptor_/ping", [](const DemoRequest& request) {
        respond(request.message, SOUP_STATUS_OK, "text/html; charset=utf-8",
                "<!doctype html><title>Interceptor reached</title>"
                "<p id=\"interceptor-reached\">The interceptor path was loaded.</p>\n");
    });
}

}  // namespace quendra::demo
