#pragma once

#include "demo_server.hpp"
#include "demo_switches.hpp"

namespace quendra::demo {

// POST /__demo/switch?NAME=VALUE&... sets switches (all or none), GET reads them,
// POST /__demo/switch/reset restores the defaults. Each answers the switches' state.
void addSwitchRoutes(DemoServer& server, DemoSwitches& switches);

}  // namespace quendra::demo
