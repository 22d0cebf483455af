/*
 * Lets tests change, read and reset the demo's switches over HTTP. The three handlers share one
 * DemoSwitches by reference, so it must outlive the routes.
 */
#include "switch_routes.hpp"

namespace quendra::demo {

void addSwitchRoutes(DemoServer& server, DemoSwitches& switches) {
    server.addRoute(DemoRoute{
        DemoSite::app, SOUP_METHOD_POST, "/__demo/switch", [&switches](const DemoRequest& request) {
            // set() returns a value only when it refuses the query; that text goes out with a 400
            // in place of the state.
            if (const auto problem = switches.set(queryParameters(request.message))) {
                respondJson(request.message, SOUP_STATUS_BAD_REQUEST, {{"error", *problem}});
                return;
            }
            respondJson(request.message, SOUP_STATUS_OK, switches.state());
        }});
    server.addRoute(DemoRoute{DemoSite::app, SOUP_METHOD_GET, "/__demo/switch",
                              [&switches](const DemoRequest& request) {
                                  respondJson(request.message, SOUP_STATUS_OK, switches.state());
                              }});
    server.addRoute(DemoRoute{DemoSite::app, SOUP_METHOD_POST, "/__demo/switch/reset",
                              [&switches](const DemoRequest& request) {
                                  // Resetting comes before reading the state, so the answer
                                  // already shows the defaults.
                                  switches.reset();
                                  respondJson(request.message, SOUP_STATUS_OK, switches.state());
                              }});
}

}  // namespace quendra::demo
