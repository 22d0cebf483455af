#include "startup_mark_routes.hpp"

namespace quendra::demo {

namespace {

constexpr std::string_view headTag = "<head>";
constexpr std::string_view probeTag = "\n  <script src=\"/static/startup-marks.js\"></script>";

// First in the head, so the probe watches from the page's start.
std::string withProbe(std::string page) {
    const auto head = page.find(headTag);
    if (head != std::string::npos) page.insert(head + headTag.size(), probeTag);
    return page;
}

}  // namespace

void addStartupMarkRoutes(DemoServer& server, const DemoSwitches& switches) {
    server.addRoute(DemoRoute{
        DemoSite::app, SOUP_METHOD_GET, "/", [&server, &switches](const DemoRequest& request) {
            std::string page = server.pageText(DemoSite::app, "/").value_or("");
            if (switches.value("startupMarks") == "on") page = withProbe(std::move(page));
            respond(request.message, SOUP_STATUS_OK, "text/html; charset=utf-8", page);
        }});
    server.addRoute(DemoRoute{
        DemoSite::app, SOUP_METHOD_GET, "/__demo/startup-mark", [](const DemoRequest& request) {
            soup_server_message_set_status(request.message, SOUP_STATUS_NO_CONTENT, nullptr);
        }});
}

}  // namespace quendra::demo
