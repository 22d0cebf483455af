/*
 * Serves the update feed over GET on the app site. The manifest and the appcast pass through
 * answerUpdateFile, where the switches can turn them into a failure or delay them; the bundle and
 * the public key are answered directly, whatever the switches say. Handlers keep references, so
 * the server, feed and switches must outlive the routes.
 */
#include "update_routes.hpp"

#include <chrono>

namespace quendra::demo {

namespace {

void addGet(DemoServer& server, std::string path, DemoRouteHandler handle) {
    server.addRoute(DemoRoute{DemoSite::app, SOUP_METHOD_GET, std::move(path), std::move(handle)});
}

// An update file, or the failure the switch asks for; slow when a delay is set.
void answerUpdateFile(DemoServer& server, const DemoRequest& request, const DemoSwitches& switches,
                      std::string_view contentType, std::string body) {
    guint status = SOUP_STATUS_OK;
    // Replaces the feed text that the caller has already built, type included.
    if (switches.value("update") == "500") {
        status = SOUP_STATUS_INTERNAL_SERVER_ERROR;
        contentType = "text/plain";
        body = "Internal Server Error\n";
    }
    const std::chrono::milliseconds delay(switches.milliseconds("updateDelayMs"));
    // The delay applies to the 500 answer as well, since the status is passed along. A single
    // slice holds the body back as a whole.
    if (delay.count() > 0) {
        server.sendSlowly(request.message, contentType, std::move(body), 1, delay, status);
    } else {
        respond(request.message, status, contentType, body);
    }
}

}  // namespace

void addUpdateRoutes(DemoServer& server, const UpdateFeed& feed, const DemoSwitches& switches) {
    // Mode and origin are taken from each request, so the download address names the host of the
    // site that was asked.
    addGet(server, "/mac/version.json", [&server, &feed, &switches](const DemoRequest& request) {
        answerUpdateFile(
            server, request, switches, "application/json",
            feed.manifest(switches.value("update"), request.hosts.origin(request.site)));
    });
    addGet(server, "/mac/appcast.xml", [&server, &feed, &switches](const DemoRequest& request) {
        answerUpdateFile(
            server, request, switches, "application/rss+xml",
            feed.appcast(switches.value("update"), request.hosts.origin(request.site)));
    });
    addGet(server, std::string(UpdateFeed::bundlePath), [&feed](const DemoRequest& request) {
        respond(request.message, SOUP_STATUS_OK, "application/gzip", feed.bundle());
    });
    // With both values a test can verify the downloaded bundle itself, even when the key was made
    // for this run.
    addGet(server, "/__demo/update-public-key", [&feed](const DemoRequest& request) {
        respondJson(request.message, SOUP_STATUS_OK,
                    {{"publicKey", feed.publicKey()}, {"signature", feed.signature()}});
    });
}

}  // namespace quendra::demo
