#pragma once

#include "demo_server.hpp"
#include "demo_switches.hpp"
#include "update_feed.hpp"

namespace quendra::demo {

// The downloads host's update files (the demo serves them on the web application's site):
// /mac/version.json and /mac/appcast.xml as the `update` switch says, both delayed by
// `updateDelayMs`; the bundle the appcast offers; and GET /__demo/update-public-key, the
// key that checks the bundle's signature.
void addUpdateRoutes(DemoServer& server, const UpdateFeed& feed, const DemoSwitches& switches);

}  // namespace quendra::demo
