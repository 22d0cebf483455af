#pragma once

#include "demo_server.hpp"

namespace quendra::demo {

// The answers that static pages cannot give and the client's navigation and download
// rules must meet: a redirect to the foreign site, an attachment, CSV exports, a slow
// page, and the hybrid-shell interceptor path the client must never load.
void addNavigationRoutes(DemoServer& server);

}  // namespace quendra::demo
