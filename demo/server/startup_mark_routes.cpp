/*
 * Adds the probe script to a page when the startupMarks switch is on, and answers the probe's
 * reports with an empty 204.
 */
#include "startup_mark_routes.hpp"

namespace quendra::demo {

namespace {

constexpr std::string_view headTag = "<head>";
constexpr std::string_view probeTag = "\n  <script src=\"/static/startup-marks.js\"></script>";

}  // namespace

// First in the head, so the probe watches from the page's start.
std::string withStartupProbe(std::string page, const DemoSwitches& switches) {
    if (switches.value("startupMarks") != "on") return page;
    const auto head = page.find(headTag);
    // Only the exact text <head> matches; a page without it, or with attributes on that tag, comes
    // back unchanged.
    if (head != std::string::npos) page.insert(head + headTag.size(), probeTag);
    return page;
}

void addStartupMarkRoutes(DemoServer& server) {
    server.addRoute(DemoRoute{
        DemoSite::app, SOUP_METHOD_GET, "/__demo/startup-mark", [](const DemoRequest& request) {
            soup_server_message_set_status(request.message, SOUP_STATUS_NO_CONTENT, nullptr);
        }});
}

}  // namespace quendra::demo
