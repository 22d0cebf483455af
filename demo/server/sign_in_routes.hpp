#pragma once

#include "adviser_sessions.hpp"
#include "demo_server.hpp"
#include "demo_switches.hpp"

namespace quendra::demo {

// Signing in and out as the test adviser, the pages a signed-in adviser sees (dashboard,
// client pages, Meetings Inbox), token refresh and a check of the bearer token, and the
// test endpoints that read or expire the issued tokens. With the switch `start=signed-in` the
// start page signs the adviser in by itself.
void addSignInRoutes(DemoServer& server, AdviserSessions& sessions, const DemoSwitches& switches);

// True when the request carries a valid bearer token; otherwise answers 401 and is false.
bool requireAdviser(const DemoRequest& request, const AdviserSessions& sessions);

}  // namespace quendra::demo
